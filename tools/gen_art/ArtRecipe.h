#pragma once

#include "engine/content/Texture.h"
#include "engine/math/Color.h"
#include "engine/math/Math.h"
#include "engine/math/Rect.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace engine
{
class Font;
}

namespace tools
{

enum class ShapeKind
{
    Rect, // a rectangle, rounded by radius, filled or only its outline
    Circle, // a disc or, with an outline, a ring; with a sweep below 360 an arc of it
    Polygon, // points in 0..1 of the box, filled (even-odd)
    Text, // letters in DejaVu Sans Bold, centred in the box
};

/// One layer of a sprite, drawn over the layers before it.
struct ArtShape
{
    ShapeKind kind = ShapeKind::Rect;
    engine::Rect box; // pixels of the sprite from its bottom-left; the whole sprite unless given
    engine::Color color = engine::Color::White();
    std::optional<engine::Color> colorTop; // a vertical gradient from color at the bottom to this at the top
    float radius = 0.0f; // rect: corner radius in pixels
    float outline = 0.0f; // pixels; 0 fills
    float sweep = 360.0f; // circle: degrees clockwise from the top
    bool soft = false; // circle: alpha falling off from the centre to the edge
    bool vignette = false; // circle: alpha rising from the centre to the edge, and whole beyond it in the box
    bool erase = false; // takes away what the layers before painted, as much as it covers
    std::vector<engine::Vector2> points; // polygon
    std::string text;
    float textSize = 0.0f; // pixels; 0: 60% of the box's height
};

/// A sprite of an atlas: its size, its 9-slice border and pivot, and the layers it is painted from.
struct ArtSprite
{
    std::string name;
    int width = 0;
    int height = 0;
    engine::Vector4 border{0.0f}; // left, bottom, right, top
    engine::Vector2 pivot{0.5f};
    std::vector<ArtShape> shapes;
};

/// One atlas's recipe: its name (the JSON written is <name>.json, the picture <name>Texture.png) and its sprites.
struct AtlasRecipe
{
    std::string name;
    std::string texturePath; // the picture's content path, as the atlas names it
    std::vector<ArtSprite> sprites;
};

/// Reads an atlas recipe. Colours are [r, g, b, a] bytes or a name of the colour presets given; alpha, when given,
/// replaces the colour's. Any fault (a missing member, a bad value, an unknown colour or shape, a repeated sprite
/// name) gives a message naming the sprite and the member instead.
struct RecipeRead
{
    std::optional<AtlasRecipe> recipe;
    std::string error;
};
[[nodiscard]] RecipeRead ReadAtlasRecipe(const std::string& json, const std::map<std::string, engine::Color32>& presets);
// The colour presets document ({"assetType": "Colors", "<name>": [r, g, b, a], ...}); empty when it does not read.
[[nodiscard]] std::map<std::string, engine::Color32> ReadColorPresets(const std::string& json);

/// The atlas made of a recipe: the packed picture and the atlas document the game reads (SpriteAtlas).
struct BuiltAtlas
{
    engine::Texture texture{0, 0, {}};
    std::string document;
};
// Paints every sprite (each pixel sampled 4 x 4 times) and packs them by height, then name, into the smallest square
// or 2:1 power-of-two picture they fit; the same recipe gives the same bytes. font draws the text layers (null: text
// layers are left out).
[[nodiscard]] BuiltAtlas BuildAtlas(const AtlasRecipe& recipe, engine::Font* font);

} // namespace tools
