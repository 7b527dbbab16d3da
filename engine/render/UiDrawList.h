#pragma once

#include "engine/math/Color.h"
#include "engine/math/Math.h"
#include "engine/math/Rect.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace engine
{

class Camera;
class GlyphAtlas;
class Texture;

/// One corner of the interface as the renderer draws it: screen pixels (origin at the bottom-left of the drawable
/// or of the camera's target), its colour with every alpha above it applied, and its texture point.
struct UiDrawVertex
{
    Vector2 position{0.0f};
    Color32 color;
    Vector2 uv{0.0f};
};

/// What an interface batch samples: a texture of the content (a sprite atlas), the glyphs of a font, or neither
/// (plain white, so the vertex colour shows as it is).
struct UiTexture
{
    const Texture* texture = nullptr;
    const GlyphAtlas* glyphs = nullptr;

    [[nodiscard]] bool operator==(const UiTexture&) const = default;
};

/// How a batch's pixels are coloured: the texture times the vertex colour, or that turned to its grey.
enum class UiMaterialKind : std::uint8_t
{
    Default,
    Greyscale,
};

/// A run of triangles drawn with one texture, one material and one clip: one draw call.
struct UiDrawBatch
{
    UiTexture texture;
    UiMaterialKind material = UiMaterialKind::Default;
    std::optional<Rect> clip; // screen pixels the batch is cut to (a rect mask above it); none: uncut
    std::uint32_t firstIndex = 0;
    std::uint32_t indexCount = 0;
};

/// The interface of one frame's pass (the overlay canvases, or the canvases one camera draws), in the order it must
/// be drawn. The UI system fills it; the renderer draws it and keeps nothing of it.
struct UiDrawList
{
    std::vector<UiDrawVertex> vertices;
    std::vector<std::uint32_t> indices; // three per triangle, into vertices
    std::vector<UiDrawBatch> batches;

    void Clear();
    [[nodiscard]] bool Empty() const { return batches.empty(); }
};

/// Where the render system gets the interface from: the UI system of its world. Called during the render step.
class IUiDrawSource
{
public:
    virtual ~IUiDrawSource() = default;

    // The canvases drawn through camera (screen space with that camera), into a list cleared first; null: the
    // overlay canvases (and those with a camera mode but no camera), drawn over every camera. screenSize is the
    // drawable's (or the camera target's) size in pixels.
    virtual void CollectUi(const Camera* camera, Vector2 screenSize, UiDrawList& list) = 0;
};

} // namespace engine
