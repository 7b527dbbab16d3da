#pragma once

#include "engine/math/Color.h"
#include "engine/math/Math.h"
#include "engine/math/Ray.h"
#include "engine/math/Rect.h"
#include "engine/object/Component.h"
#include "engine/object/LayerMask.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

namespace engine
{

class RenderSystem;
class RenderTexture;
class Shader;
template <typename T>
class FieldTable;

enum class CameraClearFlags : std::uint8_t
{
    Skybox, // the render settings' skybox, or the background colour without one
    SolidColor, // the background colour
    DepthOnly, // keeps what cameras of lower depth drew, only the depth is cleared
    Nothing,
};

enum class RenderingPath : std::uint8_t
{
    Forward,
    VertexLit, // per-vertex lighting and no shadows: the cheap pass of an auxiliary camera
};

/// A view into the world: where it looks from (its object's world position and rotation; scale plays no part), how
/// it projects (perspective with a vertical field of view, or orthographic with a half height) and what it draws
/// (the layers of its culling mask, in the order of its depth among the other cameras). Enabled cameras render every
/// frame, lowest depth first; a disabled one renders only when asked (Render, RenderWithShader).
///
/// Its pixels are those of its target texture, or of the screen without one, cut to its viewport rectangle.
/// Viewport points run 0..1 across that rectangle from its bottom-left corner, screen points are pixels from the
/// bottom-left of the target, and the third coordinate of both is the distance in front of the camera along its
/// forward axis (world units). A point behind the camera gives a negative distance and mirrored x and y.
class Camera final : public Component
{
    ENGINE_TYPE(Camera)

public:
    static constexpr std::string_view MainCameraTag = "MainCamera";

    float fieldOfView = 60.0f; // vertical, degrees, 1..179
    float nearClipPlane = 0.3f; // world units, above 0
    float farClipPlane = 1000.0f; // world units, beyond the near plane
    bool orthographic = false;
    float orthographicSize = 5.0f; // half the view's height in world units
    float depth = 0.0f; // lower depths render first
    LayerMask cullingMask = AllLayers; // the layers it draws
    LayerMask eventMask = AllLayers; // the layers its pointer events reach
    CameraClearFlags clearFlags = CameraClearFlags::Skybox;
    Color backgroundColor{0.19f, 0.30f, 0.47f, 0.0f};
    Vector4 rect{0.0f, 0.0f, 1.0f, 1.0f}; // the viewport rectangle as x, y, width, height in 0..1 of the target
    RenderingPath renderingPath = RenderingPath::Forward;
    bool stereoEnabled = false; // renders for two eyes (set by the device; settable for tests)
    bool forceIntoRenderTexture = false; // draws into a texture of its own even without image effects

    static void DeclareFields(FieldTable<Camera>& fields);

    void OnEnabled() override;
    void OnDisabled() override;

    // Null draws to the screen. The camera shares the texture with whoever made it.
    void SetTargetTexture(std::shared_ptr<RenderTexture> texture);
    [[nodiscard]] const std::shared_ptr<RenderTexture>& TargetTexture() const { return m_TargetTexture; }

    // Width over height of its pixel rectangle, unless set; Reset goes back to following the rectangle.
    [[nodiscard]] float Aspect() const;
    void SetAspect(float aspect);
    void ResetAspect() { m_Aspect.reset(); }

    // The viewport rectangle in pixels of the target.
    [[nodiscard]] Rect PixelRect() const;
    // The pixel size of the target: its texture's, or the screen's.
    [[nodiscard]] Vector2 TargetSize() const;

    // Every setting above and the target texture, plus the other camera's world pose and its object's layer, so
    // that this one sees exactly what the other sees; an auxiliary camera does this before rendering for another.
    void CopyFrom(const Camera& other);

    // World to view space: +Z ahead, +Y up, +X right, scale left out.
    [[nodiscard]] Matrix4 WorldToCameraMatrix() const;
    // View space to clip space, depth -1 at the near plane and +1 at the far one.
    [[nodiscard]] Matrix4 ProjectionMatrix() const;

    [[nodiscard]] Vector3 WorldToViewportPoint(const Vector3& world) const;
    [[nodiscard]] Vector3 ViewportToWorldPoint(const Vector3& viewport) const;
    [[nodiscard]] Vector3 WorldToScreenPoint(const Vector3& world) const;
    [[nodiscard]] Vector3 ScreenToWorldPoint(const Vector3& screen) const;
    [[nodiscard]] Vector3 ViewportToScreenPoint(const Vector3& viewport) const;
    [[nodiscard]] Vector3 ScreenToViewportPoint(const Vector3& screen) const;
    // From the near plane through the point: away from the camera's position in perspective, along its forward
    // axis when orthographic.
    [[nodiscard]] Ray ViewportPointToRay(const Vector3& viewport) const;
    [[nodiscard]] Ray ScreenPointToRay(const Vector3& screen) const;

    // Renders this camera now, whether enabled or not, with its before- and after-render callbacks; false without
    // a render system (a camera of a world that has none).
    bool Render();
    // The same drawing only the renderers whose material's shader has the same value for the tag as the
    // replacement shader has (a "RenderType" of "Glow" draws the glow-marked objects and nothing else).
    bool RenderWithShader(const Shader& replacement, std::string_view replacementTag);

    // The render system of its world; null for a world without one.
    [[nodiscard]] RenderSystem* System() const;

private:
    // The half extents of the view at one unit of distance (perspective) or at any distance (orthographic).
    [[nodiscard]] Vector2 HalfExtents() const;

    std::shared_ptr<RenderTexture> m_TargetTexture;
    std::optional<float> m_Aspect;
};

} // namespace engine
