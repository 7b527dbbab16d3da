/*
 * Sizes and places a root canvas's rect for the screen or a camera's view, and answers which
 * canvas an object draws with, in what order and whether it shows. OnEnabled registers with the UI
 * system and makes the first fit; FollowScreen later refits when the recorded screen version or
 * scale no longer matches, or whenever a camera drives the canvas. The sorting and visibility
 * queries keep no state: they climb the parents on each call.
 */
#include "engine/ui/Canvas.h"

#include "engine/object/GameObject.h"
#include "engine/object/RectTransform.h"
#include "engine/object/Transform.h"
#include "engine/render/Camera.h"
#include "engine/serial/FieldTable.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Screen.h"
#include "engine/ui/UISystem.h"

#include <cmath>

namespace engine
{

namespace
{

// A scale factor that cannot be divided by is taken as 1.
float UsableScale(float scale)
{
    // Zero, negative, infinite and NaN factors all give 1. The declared minimum belongs to the
    // field table, while code can assign scaleFactor directly.
    return std::isfinite(scale) && scale > 0.0f ? scale : 1.0f;
}

} // namespace

void Canvas::DeclareFields(FieldTable<Canvas>& fields)
{
    fields.Add("renderMode", &Canvas::renderMode);
    fields.Add("worldCamera", &Canvas::worldCamera);
    fields.Add("planeDistance", &Canvas::planeDistance).AtLeast(0.0f);
    fields.Add("sortOrder", &Canvas::sortOrder);
    fields.Add("overrideSorting", &Canvas::overrideSorting);
    fields.Add("scaleFactor", &Canvas::scaleFactor).AtLeast(0.0001f);
}

void Canvas::OnEnabled()
{
    m_System = UISystem::Of(*this);
    if (m_System == nullptr)
        return;
    m_System->AddCanvas(*this);
    if (IsRoot())
    {
        // The scaler's factor must be stored before the fit, which reads scaleFactor. It replaces
        // the authored value.
        if (auto* scaler = Owner().GetComponent<CanvasScaler>(); scaler != nullptr && scaler->Enabled())
            scaleFactor = scaler->ScaleFor(m_System->GetScreen().Size());
        FitToScreen(m_System->GetScreen());
    }
}

void Canvas::OnDisabled()
{
    // The pointer is null here when OnEnabled found no UI system, so nothing was registered.
    if (m_System != nullptr)
        m_System->RemoveCanvas(*this);
    m_System = nullptr;
}

bool Canvas::IsRoot() const
{
    const GameObject* parent = Owner().Parent();
    return parent == nullptr || parent->GetComponentInParent<Canvas>(true) == nullptr;
}

// Climbs to the very top without stopping at the first canvas, so the last one found, the
// outermost, wins.
Canvas* Canvas::RootCanvas() const
{
    Canvas* root = const_cast<Canvas*>(this);
    for (const GameObject* at = Owner().Parent(); at != nullptr; at = at->Parent())
    {
        if (auto* canvas = at->GetComponent<Canvas>())
            root = canvas;
    }
    return root;
}

int Canvas::EffectiveSortOrder() const
{
    if (overrideSorting)
        return sortOrder;
    // The nearest overriding canvas above decides. With a root at 1, an overriding canvas at 5
    // below it and a plain one at 9 inside that, the plain one gets 5.
    for (const GameObject* at = Owner().Parent(); at != nullptr; at = at->Parent())
    {
        if (auto* canvas = at->GetComponent<Canvas>(); canvas != nullptr && canvas->overrideSorting)
            return canvas->sortOrder;
    }
    return RootCanvas()->sortOrder;
}

bool Canvas::IsShown() const
{
    if (!IsActiveAndEnabled())
        return false;
    for (const GameObject* at = Owner().Parent(); at != nullptr; at = at->Parent())
    {
        if (auto* canvas = at->GetComponent<Canvas>(); canvas != nullptr && !canvas->Enabled())
            return false;
    }
    return true;
}

void Canvas::FitToScreen(const Screen& screen)
{
    GameObject& owner = Owner();
    RectTransform* rect = owner.GetTransform().Rect();
    if (rect == nullptr)
        rect = &owner.AddComponent<RectTransform>();
    const float scale = UsableScale(scaleFactor);
    // The usable scale is recorded, not the raw field: a NaN factor would never equal itself and
    // FollowScreen would refit on every call.
    m_FittedScreen = screen.Version();
    m_FittedScale = scale;

    Transform& transform = owner.GetTransform();
    const Camera* camera = renderMode == CanvasRenderMode::ScreenSpaceCamera ? worldCamera.Get() : nullptr;
    if (camera == nullptr)
    {
        // Overlay: world space is screen pixels, so the rect covers (0, 0) to the screen's size.
        const Vector2 pixels = screen.Size();
        rect->SetAnchors(Vector2(0.0f), Vector2(0.0f));
        // On a 1920x1080 screen at scale 2 the rect is 960x540 units, scaled back up by 2. With a
        // pivot of (0.5, 0.5) it is placed at (960, 540).
        rect->SetSizeDelta(pixels / scale);
        transform.SetRotation(Identity());
        transform.SetLocalScale(Vector3(scale));
        transform.SetPosition(Vector3(pixels * rect->Pivot(), 0.0f));
        return;
    }

    // Through a camera: the rect covers the camera's view at planeDistance, facing it.
    const Rect pixels = camera->PixelRect();
    // Sides below one pixel count as 1, which keeps size.y above zero for the division below.
    const Vector2 size = Vector2(std::max(pixels.width, 1.0f), std::max(pixels.height, 1.0f)) / scale;
    const float distance = planeDistance;
    const Vector3 bottom = camera->ViewportToWorldPoint(Vector3(0.5f, 0.0f, distance));
    const Vector3 top = camera->ViewportToWorldPoint(Vector3(0.5f, 1.0f, distance));
    // World height of the view at that distance, shared over the rect's units: 10.8 world units
    // over 540 give a scale of 0.02.
    const float worldPerUnit = glm::length(top - bottom) / size.y;
    rect->SetAnchors(Vector2(0.0f), Vector2(0.0f));
    rect->SetSizeDelta(size);
    transform.SetRotation(camera->GetTransform().Rotation());
    transform.SetLocalScale(Vector3(worldPerUnit));
    const Vector2 pivot = rect->Pivot();
    const Vector3 origin =
        camera->ViewportToWorldPoint(Vector3(pivot.x, pivot.y, distance)); // the pivot lands on its viewport point
    transform.SetPosition(origin);
}

void Canvas::FollowScreen(const Screen& screen)
{
    const bool cameraDriven = renderMode == CanvasRenderMode::ScreenSpaceCamera && worldCamera.Get() != nullptr;
    // A camera moves on its own, so a canvas that follows one refits every time.
    if (!cameraDriven && m_FittedScreen == screen.Version() && m_FittedScale == UsableScale(scaleFactor))
        return;
    FitToScreen(screen);
}

Canvas* Canvas::Of(const GameObject& object)
{
    return object.GetComponentInParent<Canvas>(true);
}

} // namespace engine
