#include "engine/ui/Image.h"

#include "engine/base/Log.h"
#include "engine/content/SpriteAtlas.h"
#include "engine/object/GameObject.h"
#include "engine/object/RectTransform.h"
#include "engine/serial/FieldTable.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace engine
{

namespace
{

// The sprite's outer texture rectangle; the whole texture without a sprite.
Rect OuterUv(const Sprite* sprite)
{
    return sprite != nullptr ? sprite->uv : Rect{0.0f, 0.0f, 1.0f, 1.0f};
}

// Maps points of the unit square onto the drawing rectangle and the texture rectangle alike.
struct UnitMapping
{
    Rect rect;
    Rect uv;
    Color32 color;

    [[nodiscard]] UIVertex At(const Vector2& unit) const
    {
        return UIVertex{Vector3(rect.x + rect.width * unit.x, rect.y + rect.height * unit.y, 0.0f), color,
                        Vector2(uv.x + uv.width * unit.x, uv.y + uv.height * unit.y)};
    }

    void Quad(VertexHelper& mesh, const Vector2& min, const Vector2& max) const
    {
        mesh.AddQuad({At(min), At(Vector2(min.x, max.y)), At(max), At(Vector2(max.x, min.y))});
    }
};

[[nodiscard]] float Cross(const Vector2& a, const Vector2& b)
{
    return a.x * b.y - a.y * b.x;
}

// Keeps the part of a convex polygon where side(point) >= 0 (a half-plane), cutting the edges that cross it.
template <typename Side>
void ClipPolygon(std::vector<Vector2>& polygon, std::vector<Vector2>& scratch, const Side& side)
{
    scratch.clear();
    const std::size_t count = polygon.size();
    for (std::size_t i = 0; i < count; ++i)
    {
        const Vector2& a = polygon[i];
        const Vector2& b = polygon[(i + 1) % count];
        const float sa = side(a);
        const float sb = side(b);
        if (sa >= 0.0f)
            scratch.push_back(a);
        if ((sa >= 0.0f) != (sb >= 0.0f))
            scratch.push_back(a + (b - a) * (sa / (sa - sb)));
    }
    polygon.swap(scratch);
}

// The part of the unit square inside the sector that turns counter-clockwise from fromDegrees by sweepDegrees
// (at most 180) around centre, as a fan of triangles.
void AddSector(VertexHelper& mesh, const UnitMapping& mapping, const Vector2& centre, float fromDegrees,
               float sweepDegrees)
{
    if (sweepDegrees <= 0.0f)
        return;
    const float from = fromDegrees * Deg2Rad;
    const float to = (fromDegrees + sweepDegrees) * Deg2Rad;
    const Vector2 start(std::cos(from), std::sin(from));
    const Vector2 end(std::cos(to), std::sin(to));
    std::vector<Vector2> polygon{Vector2(0.0f, 0.0f), Vector2(1.0f, 0.0f), Vector2(1.0f, 1.0f), Vector2(0.0f, 1.0f)};
    std::vector<Vector2> scratch;
    ClipPolygon(polygon, scratch, [&](const Vector2& p) { return Cross(start, p - centre); });
    ClipPolygon(polygon, scratch, [&](const Vector2& p) { return Cross(p - centre, end); });
    if (polygon.size() < 3)
        return;
    const auto first = static_cast<std::uint32_t>(mesh.VertexCount());
    for (const Vector2& point : polygon)
        mesh.AddVertex(mapping.At(point));
    // The polygon runs counter-clockwise; interface triangles turn clockwise, as a quad's do.
    for (std::uint32_t i = 1; i + 1 < polygon.size(); ++i)
        mesh.AddTriangle(first, first + i + 1, first + i);
}

} // namespace

void Image::DeclareFields(FieldTable<Image>& fields)
{
    fields.AddBase<Graphic>();
    fields.Add("atlas", &Image::atlas);
    fields.Add("sprite", &Image::spriteName);
    fields.Add("type", &Image::type);
    fields.Add("fillMethod", &Image::fillMethod);
    fields.Add("fillOrigin", &Image::fillOrigin).Range(0, 3);
    fields.Add("fillAmount", &Image::fillAmount).Range(0.0f, 1.0f);
    fields.Add("fillClockwise", &Image::fillClockwise);
    fields.Add("fillCenter", &Image::fillCenter);
}

void Image::SetSprite(std::shared_ptr<SpriteAtlas> spriteAtlas, std::string_view name)
{
    atlas = std::move(spriteAtlas);
    spriteName = std::string(name);
    SetVerticesDirty();
}

void Image::SetSprite(std::string_view name)
{
    spriteName = std::string(name);
    SetVerticesDirty();
}

void Image::ClearSprite()
{
    spriteName.clear();
    SetVerticesDirty();
}

void Image::SetType(ImageType imageType)
{
    type = imageType;
    SetVerticesDirty();
}

void Image::SetFillAmount(float amount)
{
    fillAmount = std::isnan(amount) ? 0.0f : Clamp01(amount);
    SetVerticesDirty();
}

void Image::SetFill(FillMethod method, int origin, bool clockwise)
{
    fillMethod = method;
    fillOrigin = origin;
    fillClockwise = clockwise;
    SetVerticesDirty();
}

void Image::Resolve()
{
    if (m_Resolved && m_ResolvedAtlas == atlas && m_ResolvedName == spriteName)
        return;
    m_Resolved = true;
    m_ResolvedAtlas = atlas;
    m_ResolvedName = spriteName;
    m_Sprite = nullptr;
    m_Missing = false;
    if (spriteName.empty())
        return;
    if (!atlas)
    {
        ENGINE_LOG_ERROR("Image '", Owner().Name(), "' names the sprite '", spriteName,
                         "' but has no atlas to take it from; it draws nothing");
        m_Missing = true;
        return;
    }
    // Find logs the name the atlas lacks, once here for each name given.
    m_Sprite = atlas->Find(spriteName);
    m_Missing = m_Sprite == nullptr;
}

UiTexture Image::MainTexture()
{
    Resolve();
    if (m_Sprite == nullptr || !m_ResolvedAtlas)
        return {};
    return UiTexture{m_ResolvedAtlas->GetTexture().get(), nullptr};
}

const Sprite* Image::GetSprite()
{
    Resolve();
    return m_Sprite;
}

bool Image::IsSpriteMissing()
{
    Resolve();
    return m_Missing;
}

void Image::SetNativeSize()
{
    const Sprite* sprite = GetSprite();
    RectTransform* rect = Rect();
    if (sprite == nullptr || rect == nullptr)
        return;
    rect->SetAnchorMax(rect->AnchorMin());
    rect->SetSizeDelta(sprite->NativeSize());
}

Image::MeshInputs Image::CurrentInputs()
{
    Resolve();
    return MeshInputs{m_Sprite, type, fillMethod, fillOrigin, fillAmount, fillClockwise, fillCenter, m_Missing};
}

bool Image::MeshInputsChanged()
{
    return CurrentInputs() != m_BuiltFrom;
}

void Image::OnPopulateMesh(VertexHelper& mesh)
{
    m_BuiltFrom = CurrentInputs();
    if (m_Missing)
        return;
    switch (type)
    {
    case ImageType::Simple:
        PopulateSimple(mesh, m_Sprite);
        return;
    case ImageType::Sliced:
        if (m_Sprite != nullptr && m_Sprite->border != Vector4(0.0f))
            PopulateSliced(mesh, *m_Sprite);
        else
            PopulateSimple(mesh, m_Sprite);
        return;
    case ImageType::Filled:
        PopulateFilled(mesh, m_Sprite);
        return;
    }
}

void Image::PopulateSimple(VertexHelper& mesh, const Sprite* sprite) const
{
    const UnitMapping mapping{PixelAdjustedRect(), OuterUv(sprite), ToColor32(GetColor())};
    mapping.Quad(mesh, Vector2(0.0f), Vector2(1.0f));
}

void Image::PopulateSliced(VertexHelper& mesh, const Sprite& sprite) const
{
    const engine::Rect rect = PixelAdjustedRect();
    const engine::Rect uv = sprite.uv;
    const Color32 color = ToColor32(GetColor());
    // The border in the rect's units (one unit a sprite pixel), shrunk alike on an axis the rect is too small for.
    float left = sprite.border.x;
    float bottom = sprite.border.y;
    float right = sprite.border.z;
    float top = sprite.border.w;
    if (left + right > rect.width && left + right > 0.0f)
    {
        const float shrink = rect.width / (left + right);
        left *= shrink;
        right *= shrink;
    }
    if (bottom + top > rect.height && bottom + top > 0.0f)
    {
        const float shrink = rect.height / (bottom + top);
        bottom *= shrink;
        top *= shrink;
    }
    const std::array<float, 4> xs{rect.x, rect.x + left, rect.x + rect.width - right, rect.x + rect.width};
    const std::array<float, 4> ys{rect.y, rect.y + bottom, rect.y + rect.height - top, rect.y + rect.height};
    const float uPerPixel = uv.width / sprite.rect.width;
    const float vPerPixel = uv.height / sprite.rect.height;
    const std::array<float, 4> us{uv.x, uv.x + sprite.border.x * uPerPixel, uv.x + uv.width - sprite.border.z * uPerPixel,
                                  uv.x + uv.width};
    const std::array<float, 4> vs{uv.y, uv.y + sprite.border.y * vPerPixel,
                                  uv.y + uv.height - sprite.border.w * vPerPixel, uv.y + uv.height};
    for (int row = 0; row < 3; ++row)
    {
        for (int column = 0; column < 3; ++column)
        {
            if (row == 1 && column == 1 && !fillCenter)
                continue;
            if (xs[column + 1] <= xs[column] || ys[row + 1] <= ys[row])
                continue;
            const auto corner = [&](int c, int r) {
                return UIVertex{Vector3(xs[c], ys[r], 0.0f), color, Vector2(us[c], vs[r])};
            };
            mesh.AddQuad({corner(column, row), corner(column, row + 1), corner(column + 1, row + 1),
                          corner(column + 1, row)});
        }
    }
}

void Image::PopulateFilled(VertexHelper& mesh, const Sprite* sprite) const
{
    const float amount = std::isnan(fillAmount) ? 0.0f : Clamp01(fillAmount);
    if (amount <= 0.0f)
        return;
    const UnitMapping mapping{PixelAdjustedRect(), OuterUv(sprite), ToColor32(GetColor())};
    if (amount >= 1.0f)
    {
        mapping.Quad(mesh, Vector2(0.0f), Vector2(1.0f));
        return;
    }
    const int origin = Clamp(fillOrigin, 0, 3);
    switch (fillMethod)
    {
    case FillMethod::Horizontal:
        if (origin % 2 == 0)
            mapping.Quad(mesh, Vector2(0.0f), Vector2(amount, 1.0f));
        else
            mapping.Quad(mesh, Vector2(1.0f - amount, 0.0f), Vector2(1.0f));
        return;
    case FillMethod::Vertical:
        if (origin % 2 == 0)
            mapping.Quad(mesh, Vector2(0.0f), Vector2(1.0f, amount));
        else
            mapping.Quad(mesh, Vector2(0.0f, 1.0f - amount), Vector2(1.0f));
        return;
    case FillMethod::Radial90:
    case FillMethod::Radial180:
    case FillMethod::Radial360:
        break;
    }

    // Where the turn is centred and the direction it starts from when it runs clockwise (angles counter-clockwise
    // from +x, as the screen shows them with y up). Counter-clockwise, it starts where the clockwise turn would end.
    Vector2 centre(0.5f);
    float clockwiseStart = 0.0f;
    float total = 360.0f;
    const auto o = static_cast<float>(origin);
    if (fillMethod == FillMethod::Radial90)
    {
        static constexpr std::array<Vector2, 4> corners{Vector2(0.0f, 0.0f), Vector2(0.0f, 1.0f), Vector2(1.0f, 1.0f),
                                                        Vector2(1.0f, 0.0f)};
        centre = corners[static_cast<std::size_t>(origin)];
        clockwiseStart = 90.0f - 90.0f * o; // bottom-left starts up the left edge and turns to the bottom edge
        total = 90.0f;
    }
    else if (fillMethod == FillMethod::Radial180)
    {
        static constexpr std::array<Vector2, 4> edges{Vector2(0.5f, 0.0f), Vector2(0.0f, 0.5f), Vector2(0.5f, 1.0f),
                                                      Vector2(1.0f, 0.5f)};
        centre = edges[static_cast<std::size_t>(origin)];
        clockwiseStart = 180.0f - 90.0f * o; // from the bottom's middle: starts left, turns over the top to the right
        total = 180.0f;
    }
    else
    {
        clockwiseStart = -90.0f + 90.0f * o; // bottom, right, top, left
    }
    const float sweep = total * amount;
    // As a counter-clockwise sector: a clockwise fill covers the sweep that ends at its start; a counter-clockwise
    // one starts at the far end of the whole turn (the same direction again for a full circle).
    const float ccwFrom = fillClockwise ? clockwiseStart - sweep : clockwiseStart - total;
    // A turn of more than half a circle is not convex: two halves.
    const float first = std::min(sweep, 180.0f);
    AddSector(mesh, mapping, centre, ccwFrom, first);
    AddSector(mesh, mapping, centre, ccwFrom + first, sweep - first);
}

} // namespace engine
