#pragma once

#include "engine/object/Component.h"
#include "engine/object/Handle.h"
#include "engine/serial/EnumNames.h"

#include <cstdint>

namespace engine
{

class Camera;
class Screen;
class UISystem;
template <typename T>
class FieldTable;

enum class CanvasRenderMode : std::uint8_t
{
    // Drawn over everything, in screen pixels: the root rect covers the screen and world space is pixel space.
    ScreenSpaceOverlay,
    // Drawn by a camera: the root rect covers the camera's view on a plane planeDistance in front of it.
    ScreenSpaceCamera,
};

template <>
struct EnumNames<CanvasRenderMode>
{
    static constexpr EnumName<CanvasRenderMode> entries[] = {
        {CanvasRenderMode::ScreenSpaceOverlay, "ScreenSpaceOverlay"},
        {CanvasRenderMode::ScreenSpaceCamera, "ScreenSpaceCamera"}};
};

/// A surface the interface below it is drawn on and hit on. A root canvas (one with no canvas above it) sizes its
/// object's rect to the screen, divided by its scale factor (its canvas scaler's, when the object has an enabled
/// one, else the authored scaleFactor), and scales the object back up, so its children lay out in reference units.
/// A canvas below another one is part of it: it draws with it unless it overrides the sorting.
///
/// Disabling a canvas hides what it holds and takes it out of the pointer's reach, while the objects stay active
/// (a dialog far down the stack stops rendering that way). Registered with its world's UI system while enabled.
class Canvas final : public Component
{
    ENGINE_TYPE(Canvas)

public:
    CanvasRenderMode renderMode = CanvasRenderMode::ScreenSpaceOverlay;
    Handle<Camera> worldCamera; // screen space with a camera: the camera; without one it draws as an overlay
    float planeDistance = 100.0f; // world units in front of the camera, screen space with a camera only
    int sortOrder = 0; // higher is drawn later, so on top
    bool overrideSorting = false; // a nested canvas with its own sortOrder
    float scaleFactor = 1.0f; // above 0; a canvas scaler on the object sets it

    static void DeclareFields(FieldTable<Canvas>& fields);

    void OnEnabled() override;
    void OnDisabled() override;

    // No canvas above it, enabled or not.
    [[nodiscard]] bool IsRoot() const;
    // The outermost canvas of its tree, itself for a root.
    [[nodiscard]] Canvas* RootCanvas() const;
    // Its own sortOrder when it is a root or overrides; otherwise the one of the canvas it draws with.
    [[nodiscard]] int EffectiveSortOrder() const;
    // This canvas and every one above it enabled: what it holds is drawn and can be hit.
    [[nodiscard]] bool IsShown() const;

    // Sizes and places the object's rect for the screen and the current scale factor (root canvases only; the UI
    // system does it at every layout step in which the screen or the scale factor changed, and when the canvas is
    // enabled). Adds a rect to the object if it has none.
    void FitToScreen(const Screen& screen);
    // FitToScreen when the screen or the scale factor differ from the last fit.
    void FollowScreen(const Screen& screen);

    // The canvas nearest above or on the object (inactive objects included): the one its graphics draw on.
    [[nodiscard]] static Canvas* Of(const GameObject& object);

private:
    UISystem* m_System = nullptr; // while registered
    std::uint64_t m_FittedScreen = 0; // the screen's version at the last fit; 0 before any
    float m_FittedScale = 0.0f;
};

} // namespace engine
