/*
 * Converts points between world, viewport and screen space, makes picking rays and view matrices,
 * and hands the drawing itself to the RenderSystem the camera is registered with while enabled.
 * PixelRect, worked out from rect and the size of the target, is the base of the screen
 * conversions and of the default aspect. World and viewport conversions use HalfExtents instead of
 * inverting the projection matrix. In viewport and screen points z is the distance in front of the
 * camera in world units, not a normalised depth.
 */
#include "engine/render/Camera.h"

#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/RenderTexture.h"
#include "engine/serial/FieldTable.h"

#include <glm/gtc/matrix_transform.hpp>

#include <cmath>

namespace engine
{

template <>
struct EnumNames<CameraClearFlags>
{
    static constexpr EnumName<CameraClearFlags> entries[] = {{CameraClearFlags::Skybox, "Skybox"},
                                                             {CameraClearFlags::SolidColor, "SolidColor"},
                                                             {CameraClearFlags::DepthOnly, "DepthOnly"},
                                                             {CameraClearFlags::Nothing, "Nothing"}};
};

template <>
struct EnumNames<RenderingPath>
{
    static constexpr EnumName<RenderingPath> entries[] = {{RenderingPath::Forward, "Forward"},
                                                          {RenderingPath::VertexLit, "VertexLit"}};
};

namespace
{

// Keeps a projection finite for a point on the camera's own plane.
constexpr float MinimumDepth = 1e-6f;

// Keeps the sign, so a point just behind the camera stays behind it: -1e-9 becomes -1e-6, and 0
// becomes +1e-6.
float SafeDepth(float depth)
{
    if (std::abs(depth) >= MinimumDepth)
        return depth;
    return depth < 0.0f ? -MinimumDepth : MinimumDepth;
}

} // namespace

void Camera::DeclareFields(FieldTable<Camera>& fields)
{
    // HalfExtents and the perspective matrix take the tangent of half this angle, which has no
    // finite value at 180 degrees.
    fields.Add("fieldOfView", &Camera::fieldOfView).Range(1.0f, 179.0f);
    fields.Add("nearClipPlane", &Camera::nearClipPlane).AtLeast(0.0001f);
    fields.Add("farClipPlane", &Camera::farClipPlane).AtLeast(0.0002f);
    fields.Add("orthographic", &Camera::orthographic);
    fields.Add("orthographicSize", &Camera::orthographicSize).AtLeast(0.0001f);
    fields.Add("depth", &Camera::depth);
    fields.Add("cullingMask", &Camera::cullingMask);
    fields.Add("eventMask", &Camera::eventMask);
    fields.Add("clearFlags", &Camera::clearFlags);
    fields.Add("backgroundColor", &Camera::backgroundColor);
    fields.Add("rect", &Camera::rect);
    fields.Add("renderingPath", &Camera::renderingPath);
    fields.Add("forceIntoRenderTexture", &Camera::forceIntoRenderTexture);
}

void Camera::OnEnabled()
{
    if (RenderSystem* system = System())
        system->AddCamera(*this);
}

void Camera::OnDisabled()
{
    if (RenderSystem* system = System())
        system->RemoveCamera(*this);
}

RenderSystem* Camera::System() const
{
    return RenderSystem::Of(*this);
}

void Camera::SetTargetTexture(std::shared_ptr<RenderTexture> texture)
{
    // A null texture sends the camera back to the screen, as TargetSize then falls through to the
    // screen size.
    m_TargetTexture = std::move(texture);
}

float Camera::Aspect() const
{
    // An aspect given to SetAspect wins over the pixel rectangle and stays in force when the
    // target or rect changes. Without one, 1920 by 1080 pixels give about 1.78, and a rectangle of
    // no height gives 1 instead of a division by zero.
    if (m_Aspect)
        return *m_Aspect;
    const Rect pixels = PixelRect();
    return pixels.height > 0.0f ? pixels.width / pixels.height : 1.0f;
}

void Camera::SetAspect(float aspect)
{
    // Zero, negative, infinite and NaN values are ignored and the earlier aspect stays, as
    // HalfExtents multiplies by it and WorldToViewportPoint divides by the result.
    if (aspect > 0.0f && std::isfinite(aspect))
        m_Aspect = aspect;
}

Vector2 Camera::TargetSize() const
{
    if (m_TargetTexture)
        return Vector2(static_cast<float>(m_TargetTexture->Width()), static_cast<float>(m_TargetTexture->Height()));
    const RenderSystem* system = System();
    return system != nullptr ? system->ScreenSize() : RenderSystem::DefaultScreenSize;
}

Rect Camera::PixelRect() const
{
    const Vector2 size = TargetSize();
    // The rectangle is clipped to the target, as the device can draw nothing outside it.
    const float x0 = Clamp01(rect.x);
    const float y0 = Clamp01(rect.y);
    // rect holds its width in z and its height in w. The edges are clamped, not the size: x -0.25
    // with width 1 leaves 0 to 0.75, which is 600 pixels of an 800 pixel target.
    const float x1 = Clamp01(rect.x + rect.z);
    const float y1 = Clamp01(rect.y + rect.w);
    return Rect{x0 * size.x, y0 * size.y, std::max(0.0f, x1 - x0) * size.x, std::max(0.0f, y1 - y0) * size.y};
}

void Camera::CopyFrom(const Camera& other)
{
    if (&other == this)
        return;
    fieldOfView = other.fieldOfView;
    nearClipPlane = other.nearClipPlane;
    farClipPlane = other.farClipPlane;
    orthographic = other.orthographic;
    orthographicSize = other.orthographicSize;
    depth = other.depth;
    cullingMask = other.cullingMask;
    eventMask = other.eventMask;
    clearFlags = other.clearFlags;
    backgroundColor = other.backgroundColor;
    rect = other.rect;
    renderingPath = other.renderingPath;
    stereoEnabled = other.stereoEnabled;
    forceIntoRenderTexture = other.forceIntoRenderTexture;
    // The texture is shared, not duplicated, so both cameras then have the same target.
    m_TargetTexture = other.m_TargetTexture;
    m_Aspect = other.m_Aspect;
    // Position and rotation are taken over, but not scale, which the camera's matrices do not use.
    Transform& transform = GetTransform();
    transform.SetPosition(other.GetTransform().Position());
    transform.SetRotation(other.GetTransform().Rotation());
    (void)Owner().SetLayer(other.Owner().Layer());
}

Matrix4 Camera::WorldToCameraMatrix() const
{
    // Built from position and rotation alone, so a scaled object does not stretch the view, and
    // the result agrees with ViewportToWorldPoint.
    const Transform& transform = GetTransform();
    const Matrix4 cameraToWorld = glm::translate(Matrix4(1.0f), transform.Position()) * glm::mat4_cast(transform.Rotation());
    return glm::inverse(cameraToWorld);
}

Matrix4 Camera::ProjectionMatrix() const
{
    const float aspect = Aspect();
    if (orthographic)
    {
        // orthographicSize is half the visible height: size 5 at aspect 2 shows an area 20 wide
        // and 10 high.
        const float halfHeight = orthographicSize;
        const float halfWidth = halfHeight * aspect;
        return glm::orthoLH_NO(-halfWidth, halfWidth, -halfHeight, halfHeight, nearClipPlane, farClipPlane);
    }
    // Left-handed with z forward, and a clip depth from -1 to 1, as in the orthographic case.
    return glm::perspectiveLH_NO(fieldOfView * Deg2Rad, aspect, nearClipPlane, farClipPlane);
}

// Half the visible width and height: at any depth when orthographic, at distance 1 in perspective,
// where the callers scale by depth. A field of view of 90 degrees gives a half height of 1.
Vector2 Camera::HalfExtents() const
{
    const float aspect = Aspect();
    if (orthographic)
        return Vector2(orthographicSize * aspect, orthographicSize);
    const float halfHeight = std::tan(fieldOfView * 0.5f * Deg2Rad);
    return Vector2(halfHeight * aspect, halfHeight);
}

Vector3 Camera::WorldToViewportPoint(const Vector3& world) const
{
    // With 90 degrees and aspect 1, a point at (1, 0, 2) in camera space becomes (0.5, 0) after
    // the division by depth and (0.75, 0.5, 2) as the result. Behind the camera z is negative and
    // x and y come out mirrored, so check z before using them.
    const Vector3 view = Vector3(WorldToCameraMatrix() * Vector4(world, 1.0f));
    const Vector2 half = HalfExtents();
    Vector2 ndc = Vector2(view.x, view.y) / half;
    if (!orthographic)
        ndc /= SafeDepth(view.z);
    return Vector3((ndc + 1.0f) * 0.5f, view.z);
}

Vector3 Camera::ViewportToWorldPoint(const Vector3& viewport) const
{
    // Undoes WorldToViewportPoint: (0.75, 0.5, 2) goes back to (1, 0, 2) in camera space. In
    // perspective a z of 0 gives the camera's own position whatever x and y are.
    const Vector2 ndc = Vector2(viewport.x, viewport.y) * 2.0f - 1.0f;
    Vector2 planar = ndc * HalfExtents();
    if (!orthographic)
        planar *= viewport.z;
    const Transform& transform = GetTransform();
    return transform.Position() + transform.Rotation() * Vector3(planar, viewport.z);
}

Vector3 Camera::ViewportToScreenPoint(const Vector3& viewport) const
{
    const Rect pixels = PixelRect();
    return Vector3(pixels.x + viewport.x * pixels.width, pixels.y + viewport.y * pixels.height, viewport.z);
}

Vector3 Camera::ScreenToViewportPoint(const Vector3& screen) const
{
    const Rect pixels = PixelRect();
    // A rectangle with no width or height gives 0 on that axis instead of dividing by zero.
    const float x = pixels.width > 0.0f ? (screen.x - pixels.x) / pixels.width : 0.0f;
    const float y = pixels.height > 0.0f ? (screen.y - pixels.y) / pixels.height : 0.0f;
    return Vector3(x, y, screen.z);
}

Vector3 Camera::WorldToScreenPoint(const Vector3& world) const
{
    return ViewportToScreenPoint(WorldToViewportPoint(world));
}

Vector3 Camera::ScreenToWorldPoint(const Vector3& screen) const
{
    return ViewportToWorldPoint(ScreenToViewportPoint(screen));
}

Ray Camera::ViewportPointToRay(const Vector3& viewport) const
{
    // The z passed in is ignored, since the ray starts on the near plane. Orthographic rays all
    // run along the camera's forward; perspective ones lead away from its position, so
    // nearClipPlane must not be 0 or the direction would have no length.
    const Vector3 onNearPlane = ViewportToWorldPoint(Vector3(viewport.x, viewport.y, nearClipPlane));
    if (orthographic)
        return Ray::Make(onNearPlane, GetTransform().Forward());
    return Ray::Make(onNearPlane, onNearPlane - GetTransform().Position());
}

Ray Camera::ScreenPointToRay(const Vector3& screen) const
{
    return ViewportPointToRay(ScreenToViewportPoint(screen));
}

bool Camera::Render()
{
    RenderSystem* system = System();
    // False without a RenderSystem; otherwise the answer is that of RenderCamera, called here with
    // no replacement shader.
    return system != nullptr && system->RenderCamera(*this, nullptr, {});
}

bool Camera::RenderWithShader(const Shader& replacement, std::string_view replacementTag)
{
    RenderSystem* system = System();
    return system != nullptr && system->RenderCamera(*this, &replacement, replacementTag);
}

} // namespace engine
