/*
 * Turns a JSON recipe of layered shapes into one packed sprite picture and the JSON document that
 * describes it. ReadColorPresets comes first, since the recipe's layers may name its colours;
 * ReadAtlasRecipe then checks everything and gives either a full recipe or one message. BuildAtlas
 * lays the sprites out on shelves, paints each on its own canvas and copies it to its place.
 * Painting works in premultiplied floats, with y growing towards the top, and goes back to
 * straight bytes only at that copy.
 */
#include "tools/gen_art/ArtRecipe.h"

#include "engine/base/Text.h"
#include "engine/render/Font.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <set>

namespace tools
{

namespace
{

using Json = nlohmann::json;

// Each pixel is tested at 4 x 4 points, so an edge has 17 possible coverages from 0 to 1 in steps
// of 1/16.
constexpr int Samples = 4; // per pixel and axis
constexpr int Padding = 2; // pixels between sprites, so filtering never reads a neighbour
// This bounds a single sprite together with its padding, so the longest side a recipe may ask for
// is 4096 - 2 * 2 = 4092 pixels.
constexpr int LargestEdge = 4096;

// Carries a refusal from any depth of the recipe's reading up to the catch in ReadAtlasRecipe,
// which turns it into the returned message.
struct Fault
{
    std::string message;
};

// Being noreturn, it lets callers use a value right after the check that would have refused it,
// with no else branch.
[[noreturn]] void Fail(const std::string& where, const std::string& what)
{
    throw Fault{where + ": " + what};
}

// Only a missing key gives the fallback. A key that is there with another type, null included, is
// refused, so a mistyped value can't pass for the default.
float NumberAt(const Json& object, const char* key, const std::string& where, float fallback)
{
    const auto found = object.find(key);
    if (found == object.end())
        return fallback;
    if (!found->is_number())
        Fail(where, std::string("\"") + key + "\" is not a number");
    return found->get<float>();
}

engine::Color ColorOf(const Json& value, const std::map<std::string, engine::Color32>& presets, const std::string& where)
{
    if (value.is_string())
    {
        const auto found = presets.find(value.get<std::string>());
        if (found == presets.end())
            Fail(where, "no colour preset is named \"" + value.get<std::string>() + "\"");
        return engine::ToColor(found->second);
    }
    // With three channels the loop below leaves bytes.a as Color32 sets it up; only a fourth
    // element writes it.
    if (!value.is_array() || (value.size() != 3 && value.size() != 4))
        Fail(where, "a colour is a preset's name or [r, g, b] or [r, g, b, a] in bytes");
    engine::Color32 bytes;
    std::uint8_t* channels[4] = {&bytes.r, &bytes.g, &bytes.b, &bytes.a};
    for (std::size_t i = 0; i < value.size(); ++i)
    {
        // The range is checked on the double, before the narrowing, so a value such as 256 is
        // refused and can't wrap round to 0. A fraction passes and is cut: 127.9 becomes 127.
        if (!value[i].is_number() || value[i].get<double>() < 0.0 || value[i].get<double>() > 255.0)
            Fail(where, "a colour's channels are bytes, 0 to 255");
        *channels[i] = static_cast<std::uint8_t>(value[i].get<int>());
    }
    return engine::ToColor(bytes);
}

// Builds one layer from its JSON. The sprite's width and height must already be set, because they
// make the default box. The order inside matters too: inset works on the final box, and alpha on
// colours already read.
ArtShape ShapeOf(const Json& layer, const ArtSprite& sprite, const std::map<std::string, engine::Color32>& presets,
                 const std::string& where)
{
    if (!layer.is_object())
        Fail(where, "a layer is an object");
    ArtShape shape;
    const std::string kind = layer.value("shape", std::string());
    if (kind == "rect")
        shape.kind = ShapeKind::Rect;
    else if (kind == "circle")
        shape.kind = ShapeKind::Circle;
    else if (kind == "polygon")
        shape.kind = ShapeKind::Polygon;
    else if (kind == "text")
        shape.kind = ShapeKind::Text;
    else
        Fail(where, "\"shape\" is one of rect, circle, polygon, text, not \"" + kind + "\"");
    shape.box = engine::Rect{0.0f, 0.0f, static_cast<float>(sprite.width), static_cast<float>(sprite.height)};
    if (const auto box = layer.find("box"); box != layer.end())
    {
        if (!box->is_array() || box->size() != 4 || !std::all_of(box->begin(), box->end(), [](const Json& v) {
                return v.is_number();
            }))
            Fail(where, "\"box\" is [x, y, width, height] in pixels");
        shape.box = engine::Rect{(*box)[0].get<float>(), (*box)[1].get<float>(), (*box)[2].get<float>(),
                                 (*box)[3].get<float>()};
    }
    // The inset moves all four sides inwards by the same amount: a box of [0, 0, 20, 10] with an
    // inset of 2 becomes [2, 2, 16, 6]. A negative one grows the box.
    const float inset = NumberAt(layer, "inset", where, 0.0f);
    shape.box = engine::Rect{shape.box.x + inset, shape.box.y + inset, shape.box.width - 2.0f * inset,
                             shape.box.height - 2.0f * inset};
    if (const auto color = layer.find("color"); color != layer.end())
        shape.color = ColorOf(*color, presets, where + ".color");
    if (const auto top = layer.find("colorTop"); top != layer.end())
        shape.colorTop = ColorOf(*top, presets, where + ".colorTop");
    // This comes after both colours so that it replaces the alpha of each, whether that came from
    // a preset or a fourth channel. A layer can thus reuse a preset at another strength, for
    // instance 51 for 0.2.
    if (layer.contains("alpha"))
    {
        const float alpha = NumberAt(layer, "alpha", where, 255.0f);
        if (alpha < 0.0f || alpha > 255.0f)
            Fail(where, "\"alpha\" is a byte, 0 to 255");
        shape.color.a = alpha / 255.0f;
        if (shape.colorTop)
            shape.colorTop->a = alpha / 255.0f;
    }
    // Negative sizes become 0, which means square corners for the radius and a filled shape for
    // the outline. A sweep of 360, the default, is a whole circle.
    shape.radius = std::max(NumberAt(layer, "radius", where, 0.0f), 0.0f);
    shape.outline = std::max(NumberAt(layer, "outline", where, 0.0f), 0.0f);
    shape.sweep = std::clamp(NumberAt(layer, "sweep", where, 360.0f), 0.0f, 360.0f);
    shape.soft = layer.value("soft", false);
    shape.vignette = layer.value("vignette", false);
    shape.erase = layer.value("erase", false);
    if (shape.kind == ShapeKind::Polygon)
    {
        const auto points = layer.find("points");
        if (points == layer.end() || !points->is_array() || points->size() < 3)
            Fail(where, "a polygon has \"points\": three [x, y] or more, in 0..1 of its box");
        // The points stay as fractions of the box here, and Paint scales them. They are not held
        // to 0..1, but whatever lies beyond the box's pixels is not drawn, as Paint visits only
        // those.
        for (const Json& point : *points)
        {
            if (!point.is_array() || point.size() != 2 || !point[0].is_number() || !point[1].is_number())
                Fail(where, "a polygon's point is [x, y]");
            shape.points.emplace_back(point[0].get<float>(), point[1].get<float>());
        }
    }
    if (shape.kind == ShapeKind::Text)
    {
        shape.text = layer.value("text", std::string());
        if (shape.text.empty())
            Fail(where, "a text layer has a \"text\"");
        // A size of 0, also the default, leaves the choice to PaintText, which derives it from the
        // box's height.
        shape.textSize = NumberAt(layer, "size", where, 0.0f);
    }
    return shape;
}

// Straight colour over what is there, in premultiplied floats.
void Over(engine::Color& into, const engine::Color& color, float coverage)
{
    // The incoming colour is multiplied by its alpha here, while the stored one already was.
    // Opaque red at coverage 0.5 over an empty pixel gives r = 0.5 and a = 0.5; a second such
    // layer gives 0.5 + 0.5 * 0.5 = 0.75 for both.
    const float a = color.a * coverage;
    into.r = color.r * a + into.r * (1.0f - a);
    into.g = color.g * a + into.g * (1.0f - a);
    into.b = color.b * a + into.b * (1.0f - a);
    into.a = a + into.a * (1.0f - a);
}

// Signed distance to the box's edge: negative inside, 0 on the edge, positive outside. The box is
// shrunk by the radius, measured, and grown back by taking the radius off. For a 10 x 10 box with
// radius 2, the centre gives q = (-3, -3) and so -3 - 2 = -5, while the square corner gives q =
// (2, 2) and about 2.83 - 2 = 0.83, outside the rounding.
float RoundedBoxDistance(const engine::Vector2& p, const engine::Rect& box, float radius)
{
    const engine::Vector2 half = box.Size() * 0.5f;
    // The radius can't exceed half the shorter side, or the shrunk box would have a negative size.
    // A large radius therefore gives a pill: a 10 x 4 box with radius 5 uses 2.
    const float r = std::min({radius, half.x, half.y});
    const engine::Vector2 q = glm::abs(p - box.Center()) - (half - engine::Vector2(r));
    return glm::length(glm::max(q, engine::Vector2(0.0f))) + std::min(std::max(q.x, q.y), 0.0f) - r;
}

// How much of the sample point the shape holds (0 or 1, or the soft falloff).
float Holds(const ArtShape& shape, const engine::Vector2& p, const std::vector<engine::Vector2>& polygon)
{
    switch (shape.kind)
    {
    case ShapeKind::Rect:
    {
        const float d = RoundedBoxDistance(p, shape.box, shape.radius);
        // An outline keeps only the band just inside the edge, so it never widens the shape: with
        // an outline of 2, the distances above -2 and up to 0 are held.
        return d <= 0.0f && (shape.outline <= 0.0f || d > -shape.outline) ? 1.0f : 0.0f;
    }
    case ShapeKind::Circle:
    {
        const engine::Vector2 c = shape.box.Center();
        // The circle takes the shorter side as its diameter, so in an oblong box it stays round
        // and centred rather than becoming an ellipse.
        const float r = std::min(shape.box.width, shape.box.height) * 0.5f;
        const float d = glm::length(p - c);
        // A vignette grows from 0 at the centre to 1 at the radius. It returns before the radius
        // test so that the box's corners, beyond the circle, are filled at 1; outline, sweep and
        // soft have no effect on it.
        if (shape.vignette)
            return std::clamp(d / std::max(r, 1e-3f), 0.0f, 1.0f);
        if (d > r || (shape.outline > 0.0f && d < r - shape.outline))
            return 0.0f;
        if (shape.sweep < 360.0f)
        {
            // The arguments are x first, then y, so 0 degrees points to larger y, which is the top
            // here, and angles grow towards larger x. A point straight to the left gives -90,
            // which becomes 270 below, so a sweep of 90 leaves it out.
            float degrees = std::atan2(p.x - c.x, p.y - c.y) * engine::Rad2Deg; // clockwise from the top
            if (degrees < 0.0f)
                degrees += 360.0f;
            if (degrees > shape.sweep)
                return 0.0f;
        }
        return shape.soft ? std::clamp(1.0f - d / std::max(r, 1e-3f), 0.0f, 1.0f) : 1.0f;
    }
    case ShapeKind::Polygon:
    {
        bool inside = false;
        // Even-odd test: each edge crossed on the way from the point towards larger x flips the
        // answer. j trails i and starts at the last point, which closes the outline; where a
        // polygon overlaps itself twice, the overlap is a hole.
        for (std::size_t i = 0, j = polygon.size() - 1; i < polygon.size(); j = i++)
        {
            const engine::Vector2& a = polygon[i];
            const engine::Vector2& b = polygon[j];
            // Comparing both ends with the same strict test counts a corner shared by two edges
            // once when the outline passes through it. It also rules out level edges before the
            // division, so b.y - a.y is never 0 there.
            if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x)
                inside = !inside;
        }
        return inside ? 1.0f : 0.0f;
    }
    // Paint sends text layers to PaintText, so they don't reach this sampling.
    case ShapeKind::Text:
        break;
    }
    return 0.0f;
}

// Lays the text out on one line, then blends the font's glyph pictures into the canvas. It uses
// only the layer's colour; colorTop and erase play no part. Letters are cut at the sprite's edges
// but may run over the layer's box.
void PaintText(const ArtShape& shape, engine::Font& font, int width, int height, std::vector<engine::Color>& pixels)
{
    // Without a size of its own the text takes 0.6 of the box's height, so a box 40 high gives 24.
    // The result is a whole number of pixels, at least 1.
    const int size = std::max(1, static_cast<int>(std::lround(shape.textSize > 0.0f ? shape.textSize
                                                                                        : shape.box.height * 0.6f)));
    std::u32string text;
    for (std::size_t at = 0; at < shape.text.size();)
    {
        const engine::Utf8Character character = engine::DecodeUtf8(shape.text, at);
        text.push_back(character.codePoint);
        at += character.length;
    }
    // The ink's extent, so the letters are centred on what shows rather than on their advances.
    struct Placed
    {
        const engine::Font::Glyph* glyph;
        float x;
    };
    std::vector<Placed> placed;
    float pen = 0.0f;
    engine::Vector2 low(1e9f);
    engine::Vector2 high(-1e9f);
    for (std::size_t i = 0; i < text.size(); ++i)
    {
        if (i > 0)
            pen += font.Kerning(text[i - 1], text[i], static_cast<float>(size), true);
        const engine::Font::Glyph* glyph = font.Picture(text[i], size, true);
        // A character without visible ink, such as a space, is not placed and doesn't stretch the
        // extent, but the pen still advances past it below.
        if (glyph != nullptr && glyph->size.x > 0.0f)
        {
            placed.push_back({glyph, pen});
            low = glm::min(low, engine::Vector2(pen, 0.0f) + glyph->offset);
            high = glm::max(high, engine::Vector2(pen, 0.0f) + glyph->offset + glyph->size);
        }
        pen += font.Advance(text[i], static_cast<float>(size), true);
    }
    if (placed.empty())
        return;
    // Rounding the shift to whole pixels keeps the centring from adding a fraction of its own to
    // the glyphs' positions.
    const engine::Vector2 shift = glm::round(shape.box.Center() - (low + high) * 0.5f);
    const engine::GlyphAtlas& atlas = font.Atlas();
    for (const Placed& each : placed)
    {
        // Turns the glyph's texture fraction back into a texel of the atlas; rounding takes out
        // the float error that a plain cast could turn into one texel less. For example, 0.25 of a
        // 512 wide atlas is texel 128.
        const int ax = static_cast<int>(std::lround(each.glyph->uv.x * static_cast<float>(atlas.Width())));
        const int ay = static_cast<int>(std::lround(each.glyph->uv.y * static_cast<float>(atlas.Height())));
        const int x0 = static_cast<int>(shift.x + each.x + each.glyph->offset.x);
        const int y0 = static_cast<int>(shift.y + each.glyph->offset.y);
        for (int gy = 0; gy < static_cast<int>(each.glyph->size.y); ++gy)
        {
            for (int gx = 0; gx < static_cast<int>(each.glyph->size.x); ++gx)
            {
                const int x = x0 + gx;
                const int y = y0 + gy;
                if (x < 0 || y < 0 || x >= width || y >= height)
                    continue;
                const std::uint8_t ink = atlas.Coverage()[static_cast<std::size_t>((ay + gy) * atlas.Width() + ax + gx)];
                Over(pixels[static_cast<std::size_t>(y * width + x)], shape.color, static_cast<float>(ink) / 255.0f);
            }
        }
    }
}

// Paints one sprite on a transparent canvas of its own size. Layers go down in the recipe's order,
// so a later one covers or erases what came before it, and never what comes after.
std::vector<engine::Color> Paint(const ArtSprite& sprite, engine::Font* font)
{
    std::vector<engine::Color> pixels(static_cast<std::size_t>(sprite.width) * static_cast<std::size_t>(sprite.height),
                                      engine::Color{0.0f, 0.0f, 0.0f, 0.0f});
    std::vector<engine::Vector2> polygon;
    for (const ArtShape& shape : sprite.shapes)
    {
        if (shape.kind == ShapeKind::Text)
        {
            // Without a font, text layers are left out and the rest of the sprite is still
            // painted.
            if (font != nullptr)
                PaintText(shape, *font, sprite.width, sprite.height, pixels);
            continue;
        }
        polygon.clear();
        for (const engine::Vector2& point : shape.points)
            polygon.push_back(shape.box.Min() + point * shape.box.Size());
        // The box is widened to whole pixels, so partly covered ones are visited, and cut to the
        // canvas, which keeps the pixel index below in range.
        const int x0 = std::max(0, static_cast<int>(std::floor(shape.box.XMin())));
        const int y0 = std::max(0, static_cast<int>(std::floor(shape.box.YMin())));
        const int x1 = std::min(sprite.width, static_cast<int>(std::ceil(shape.box.XMax())));
        const int y1 = std::min(sprite.height, static_cast<int>(std::ceil(shape.box.YMax())));
        for (int y = y0; y < y1; ++y)
        {
            for (int x = x0; x < x1; ++x)
            {
                float held = 0.0f;
                for (int sy = 0; sy < Samples; ++sy)
                {
                    for (int sx = 0; sx < Samples; ++sx)
                    {
                        // The samples sit at the middles of a 4 x 4 grid, at 0.125, 0.375, 0.625
                        // and 0.875 of the pixel, so none falls on the pixel's own border.
                        const engine::Vector2 p(static_cast<float>(x) + (static_cast<float>(sx) + 0.5f) / Samples,
                                                static_cast<float>(y) + (static_cast<float>(sy) + 0.5f) / Samples);
                        held += Holds(shape, p, polygon);
                    }
                }
                if (held <= 0.0f)
                    continue;
                engine::Color color = shape.color;
                if (shape.colorTop && shape.box.height > 0.0f)
                {
                    // The gradient is taken once per pixel, at its middle row: from color at the
                    // box's smallest y to colorTop at its largest. In a box 4 high starting at y =
                    // 0, the rows get t = 0.125, 0.375, 0.625 and 0.875.
                    const float t = std::clamp((static_cast<float>(y) + 0.5f - shape.box.y) / shape.box.height, 0.0f,
                                               1.0f);
                    color = engine::Color{color.r + (shape.colorTop->r - color.r) * t,
                                          color.g + (shape.colorTop->g - color.g) * t,
                                          color.b + (shape.colorTop->b - color.b) * t,
                                          color.a + (shape.colorTop->a - color.a) * t};
                }
                engine::Color& pixel = pixels[static_cast<std::size_t>(y * sprite.width + x)];
                const float coverage = held / static_cast<float>(Samples * Samples);
                if (shape.erase)
                {
                    // Erasing scales all four channels alike, as premultiplied colour needs to
                    // keep its hue. Only the layer's alpha counts, not its red, green or blue:
                    // full coverage at alpha 0.25 keeps 0.75 of what is there.
                    const float keep = 1.0f - coverage * color.a;
                    pixel = engine::Color{pixel.r * keep, pixel.g * keep, pixel.b * keep, pixel.a * keep};
                }
                else
                    Over(pixel, color, coverage);
            }
        }
    }
    return pixels;
}

// Starts at 64, so that is the smallest edge of a picture: 64 stays 64, and 65 gives 128.
int PowerOfTwoAtLeast(int value)
{
    int result = 64;
    while (result < value)
        result *= 2;
    return result;
}

} // namespace

// Reads leniently: text that is not a JSON object gives an empty map, and an entry that is not
// four whole numbers is passed over. A preset dropped here shows up later, when ColorOf refuses a
// layer that names it.
std::map<std::string, engine::Color32> ReadColorPresets(const std::string& json)
{
    std::map<std::string, engine::Color32> presets;
    const Json document = Json::parse(json, nullptr, false);
    if (!document.is_object())
        return presets;
    for (const auto& [name, value] : document.items())
    {
        if (!value.is_array() || value.size() != 4)
            continue;
        engine::Color32 color;
        std::uint8_t* channels[4] = {&color.r, &color.g, &color.b, &color.a};
        bool bytes = true;
        for (std::size_t i = 0; i < 4; ++i)
        {
            // Once one channel fails, bytes stays false and the later ones are no longer read, so
            // a half-filled colour is never added.
            bytes = bytes && value[i].is_number_integer() && value[i].get<int>() >= 0 && value[i].get<int>() <= 255;
            if (bytes)
                *channels[i] = static_cast<std::uint8_t>(value[i].get<int>());
        }
        if (bytes)
            presets.emplace(name, color);
    }
    return presets;
}

// Stops at the first fault and returns its message without a recipe; on success the message is
// empty.
RecipeRead ReadAtlasRecipe(const std::string& json, const std::map<std::string, engine::Color32>& presets)
{
    const Json document = Json::parse(json, nullptr, false);
    if (document.is_discarded() || !document.is_object())
        return {std::nullopt, "the recipe is not a JSON object"};
    try
    {
        AtlasRecipe recipe;
        recipe.name = document.value("name", std::string());
        recipe.texturePath = document.value("texture", std::string());
        if (recipe.name.empty() || recipe.texturePath.empty())
            Fail("the recipe", "it has a \"name\" and a \"texture\"");
        const auto sprites = document.find("sprites");
        if (sprites == document.end() || !sprites->is_array() || sprites->empty())
            Fail(recipe.name, "\"sprites\" is a list of sprites");
        std::set<std::string> names;
        for (std::size_t i = 0; i < sprites->size(); ++i)
        {
            const Json& entry = (*sprites)[i];
            std::string where = recipe.name + ".sprites[" + std::to_string(i) + "]";
            if (!entry.is_object())
                Fail(where, "a sprite is an object");
            ArtSprite sprite;
            sprite.name = entry.value("name", std::string());
            if (sprite.name.empty())
                Fail(where, "a sprite has a \"name\"");
            where = recipe.name + "." + sprite.name;
            // Names must be unique because they identify the sprites in the written document, and
            // because BuildAtlas uses them to settle the order of sprites of equal height.
            if (!names.insert(sprite.name).second)
                Fail(where, "a second sprite of that name");
            const auto size = entry.find("size");
            if (size == entry.end() || !size->is_array() || size->size() != 2 || !(*size)[0].is_number_integer() ||
                !(*size)[1].is_number_integer())
                Fail(where, "\"size\" is [width, height] in whole pixels");
            sprite.width = (*size)[0].get<int>();
            sprite.height = (*size)[1].get<int>();
            if (sprite.width < 1 || sprite.height < 1 || sprite.width > LargestEdge - 2 * Padding ||
                sprite.height > LargestEdge - 2 * Padding)
                Fail(where, "\"size\" is 1 to " + std::to_string(LargestEdge - 2 * Padding) + " pixels a side");
            const float border = NumberAt(entry, "border", where, 0.0f);
            // Two opposite borders may meet but not overlap: a 10 x 8 sprite takes at most 4. The
            // one number is used for all four sides.
            if (border < 0.0f || 2.0f * border > static_cast<float>(std::min(sprite.width, sprite.height)))
                Fail(where, "\"border\" is 0 to half the sprite's smaller side");
            sprite.border = engine::Vector4(border);
            const auto layers = entry.find("layers");
            if (layers == entry.end() || !layers->is_array())
                Fail(where, "\"layers\" is a list of shapes");
            for (std::size_t l = 0; l < layers->size(); ++l)
                sprite.shapes.push_back(
                    ShapeOf((*layers)[l], sprite, presets, where + ".layers[" + std::to_string(l) + "]"));
            recipe.sprites.push_back(std::move(sprite));
        }
        return {std::move(recipe), {}};
    }
    catch (const Fault& fault)
    {
        return {std::nullopt, fault.message};
    }
}

BuiltAtlas BuildAtlas(const AtlasRecipe& recipe, engine::Font* font)
{
    // Tallest first, then by name, on shelves across the picture.
    std::vector<const ArtSprite*> order;
    for (const ArtSprite& sprite : recipe.sprites)
        order.push_back(&sprite);
    // Since heights only fall along this order, the first sprite on a shelf sets its height. The
    // name settles ties, so the layout doesn't depend on the order in the recipe.
    std::ranges::sort(order, [](const ArtSprite* a, const ArtSprite* b) {
        return a->height != b->height ? a->height > b->height : a->name < b->name;
    });
    int widest = 0;
    long long area = 0;
    for (const ArtSprite* sprite : order)
    {
        widest = std::max(widest, sprite->width + 2 * Padding);
        area += static_cast<long long>(sprite->width + 2 * Padding) * (sprite->height + 2 * Padding);
    }
    // The width aims at a square picture, but is never less than the widest sprite with its
    // padding, so each sprite fits on a shelf by itself. A widest of 104 and an area of 20000 give
    // max(104, 142), so 256.
    const int width = PowerOfTwoAtLeast(std::max(widest, static_cast<int>(std::ceil(std::sqrt(static_cast<double>(area))))));
    std::vector<glm::ivec2> places(order.size());
    int penX = Padding;
    int shelfY = Padding;
    int shelfHeight = 0;
    for (std::size_t i = 0; i < order.size(); ++i)
    {
        // Opens a new shelf when the sprite and its right padding don't fit. In a width of 64, a
        // sprite 40 wide leaves the pen at 2 + 40 + 2 = 44; one 30 wide would need 76, so it
        // starts the next shelf at x = 2.
        if (penX + order[i]->width + Padding > width)
        {
            shelfY += shelfHeight + Padding;
            penX = Padding;
            shelfHeight = 0;
        }
        places[i] = {penX, shelfY};
        penX += order[i]->width + Padding;
        shelfHeight = std::max(shelfHeight, order[i]->height);
    }
    const int height = PowerOfTwoAtLeast(shelfY + shelfHeight + Padding);

    // Everything starts as transparent black, and only the sprites' own pixels are written, so the
    // padding stays empty.
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4, 0);
    Json sprites = Json::array();
    std::vector<std::pair<std::string, Json>> entries;
    for (std::size_t i = 0; i < order.size(); ++i)
    {
        const ArtSprite& sprite = *order[i];
        const std::vector<engine::Color> pixels = Paint(sprite, font);
        for (int y = 0; y < sprite.height; ++y)
        {
            for (int x = 0; x < sprite.width; ++x)
            {
                const engine::Color& p = pixels[static_cast<std::size_t>(y * sprite.width + x)];
                // Back from premultiplied to straight colour.
                const engine::Color straight =
                    p.a > 0.0f ? engine::Color{p.r / p.a, p.g / p.a, p.b / p.a, p.a} : engine::Color{0, 0, 0, 0};
                const engine::Color32 c = engine::ToColor32(straight);
                std::uint8_t* out = &bytes[(static_cast<std::size_t>(places[i].y + y) * static_cast<std::size_t>(width) +
                                            static_cast<std::size_t>(places[i].x + x)) *
                                           4];
                out[0] = c.r;
                out[1] = c.g;
                out[2] = c.b;
                out[3] = c.a;
            }
        }
        // places runs parallel to order, so the same index gives the sprite and its corner. The
        // recipe reader sets no pivot, so a sprite from it has ArtSprite's default here.
        Json entry = {{"name", sprite.name},
                      {"x", places[i].x},
                      {"y", places[i].y},
                      {"w", sprite.width},
                      {"h", sprite.height},
                      {"pivot", {sprite.pivot.x, sprite.pivot.y}},
                      {"border", {sprite.border.x, sprite.border.y, sprite.border.z, sprite.border.w}}};
        entries.emplace_back(sprite.name, std::move(entry));
    }
    // The document lists sprites by name rather than by place, so a change of size that reshuffles
    // the shelves doesn't reorder the entries.
    std::ranges::sort(entries, [](const auto& a, const auto& b) { return a.first < b.first; });
    for (auto& [name, entry] : entries)
        sprites.push_back(std::move(entry));
    const Json document = {{"assetType", "SpriteAtlas"}, {"texture", recipe.texturePath}, {"sprites", sprites}};
    return BuiltAtlas{engine::Texture(static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height),
                                      std::move(bytes)),
                      document.dump(1) + "\n"};
}

} // namespace tools
