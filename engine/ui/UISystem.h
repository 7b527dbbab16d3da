#pragma once

#include "engine/math/Math.h"
#include "engine/object/WorldSystem.h"
#include "engine/render/UiDrawList.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/ImmediateGui.h"
#include "engine/ui/Screen.h"
#include "engine/ui/TextMetrics.h"
#include "engine/ui/UiBatcher.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <unordered_map>
#include <vector>

namespace engine
{

class Camera;
class Canvas;
class Component;
class Graphic;
class IDeviceInfo;
class IImmediateGuiDrawer;
class Input;

/// One thing the pointer hit, topmost first in a list of hits.
struct UIRaycastHit
{
    Graphic* graphic = nullptr;
    Canvas* rootCanvas = nullptr;
    int sortOrder = 0; // the effective sort order of the canvas it is drawn on
};

/// The interface of one world, in the world's UI slot: the screen, the text metrics the labels lay out with, the
/// canvases and graphics that are enabled, the event system that turns the pointer into presses, clicks and drags,
/// and the immediate-mode facade. Its steps:
///   Interface (after the fixed steps, before the updates): the pointer's frame goes to the event system, whose
///             handlers (clicks, drags) run there;
///   Layout (after the late updates, before rendering): the screen follows the device, root canvases refit when
///             the screen or their scale changed (rects that change size hear their dimension callbacks), then the
///             immediate-mode pass runs its drawers.
/// Rect layout itself is never deferred (see RectTransform), so a frame in which nothing changed lays out nothing.
/// It is also where the render system takes the interface from, canvas by canvas in batches (see UiBatcher).
/// Components find it with UISystem::Of; the composition root puts it in the slot.
class UISystem final : public WorldSystem, public IUiDrawSource
{
public:
    static constexpr SystemSlot Slot = SystemSlot::UI;

    // The UI system of the component's world; null for a world that has none.
    [[nodiscard]] static UISystem* Of(const Component& component);

    // device is followed by the screen whenever its facts change; input is the frame's input the pointer is read
    // from in the Interface step. Either may be null; what is given must outlive the system.
    explicit UISystem(const IDeviceInfo* device = nullptr, const Input* input = nullptr);
    ~UISystem() override;

    [[nodiscard]] SystemSteps Steps() const override
    {
        return StepBit(SystemStep::Interface) | StepBit(SystemStep::Layout);
    }
    void RunStep(SystemStep step, World& world) override;

    [[nodiscard]] Screen& GetScreen() { return m_Screen; }
    [[nodiscard]] const Screen& GetScreen() const { return m_Screen; }
    [[nodiscard]] const ITextMetrics& TextMetrics() const { return *m_TextMetrics; }
    // Null goes back to the headless metrics. Labels lay out again when next read.
    void SetTextMetrics(std::unique_ptr<ITextMetrics> metrics);
    // Grows with every change of the text metrics, so labels know their layout is stale.
    [[nodiscard]] std::uint64_t TextMetricsVersion() const { return m_TextMetricsVersion; }

    [[nodiscard]] EventSystem& Events() { return m_Events; }
    [[nodiscard]] ImmediateGui& Immediate() { return m_Immediate; }

    // The pointer's frame: what the input layer read, handed to the event system and the immediate-mode pass.
    // The Interface step takes it from the input it was given; tests and tools may hand frames in themselves.
    void ProcessPointers(std::span<const Touch> pointers);

    // Layout now: what the Layout step does first (the screen followed, root canvases fitted).
    void LayOutCanvases();

    // Every graphic under the screen point that takes the pointer, topmost first: by the sort order of the
    // canvases they are drawn on (higher first), then, on one canvas, by draw order (later siblings and children
    // over earlier ones and their parents); between root canvases of the same sort order, the one enabled later is
    // on top. Only graphics that are drawn and are raycast targets count, and not below a canvas group that does
    // not block raycasts, nor outside a rect mask above them.
    void RaycastAll(const Vector2& screenPoint, std::vector<UIRaycastHit>& hits) const;
    // The topmost of them; none when nothing is hit.
    [[nodiscard]] std::optional<UIRaycastHit> Raycast(const Vector2& screenPoint) const;

    // The enabled canvases, in the order they were enabled.
    [[nodiscard]] std::vector<Canvas*> Canvases() const;
    // The active and enabled graphics, in no particular order.
    [[nodiscard]] std::span<Graphic* const> Graphics() const { return m_Graphics; }

    // The components register themselves while enabled.
    void AddCanvas(Canvas& canvas);
    void RemoveCanvas(Canvas& canvas);
    void AddGraphic(Graphic& graphic);
    void RemoveGraphic(Graphic& graphic);
    void AddImmediateDrawer(IImmediateGuiDrawer& drawer);
    void RemoveImmediateDrawer(IImmediateGuiDrawer& drawer);

    // The camera a root canvas draws through: null for overlay canvases and for a screen-space canvas without one.
    [[nodiscard]] static const Camera* EventCamera(const Canvas& rootCanvas);

    // The batches of the canvases drawn through camera (null: the overlay, followed by the last immediate-mode
    // pass's calls), for the renderer.
    void CollectUi(const Camera* camera, Vector2 screenSize, UiDrawList& list) override;

private:
    struct CanvasEntry
    {
        Canvas* canvas;
        std::uint64_t order; // when it was enabled
    };

    Screen m_Screen;
    const IDeviceInfo* m_Device;
    const Input* m_Input;
    std::unique_ptr<ITextMetrics> m_TextMetrics;
    std::uint64_t m_TextMetricsVersion = 1;
    std::vector<CanvasEntry> m_Canvases;
    std::vector<CanvasEntry> m_CanvasWalk; // LayOutCanvases' copy of m_Canvases, kept for its room
    bool m_LayingOut = false;
    std::uint64_t m_NextCanvasOrder = 1;
    std::vector<Graphic*> m_Graphics;
    std::vector<IImmediateGuiDrawer*> m_Drawers;
    EventSystem m_Events;
    ImmediateGui m_Immediate;
    std::unordered_map<int, Vector2> m_PressedAt; // where each pointer that is down went down
    std::vector<GuiRelease> m_Releases; // this frame's, for the immediate-mode pass
    UiBatcher m_Batcher;
    std::vector<UiBatcher::RootCanvas> m_Roots; // scratch for the batcher
};

} // namespace engine
