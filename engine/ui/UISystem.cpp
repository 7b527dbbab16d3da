#include "engine/ui/UISystem.h"

#include "engine/base/Log.h"
#include "engine/input/Input.h"
#include "engine/object/GameObject.h"
#include "engine/object/RectTransform.h"
#include "engine/object/Scene.h"
#include "engine/object/World.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/ScreenSpace.h"

#include <algorithm>

namespace engine
{

namespace
{

// One graphic under the point, with what orders it among the others.
struct Candidate
{
    Graphic* graphic;
    Canvas* root;
    int sortOrder;
    std::uint64_t rootOrder;
    std::vector<const GameObject*> path; // from the root canvas's object down to the graphic's
};

// Whether the graphic at the end of the path can take the pointer at the point (a shown canvas all the way up,
// every canvas group above it blocking, every mask above it holding the point), and at what sort order. The path
// is filled from the graphic up to its root canvas's object, then turned around.
[[nodiscard]] bool Reachable(const Graphic& graphic, const Vector2& point, const Camera* camera, const Canvas& root,
                             Candidate& candidate)
{
    candidate.path.clear();
    bool blocksDecided = false;
    std::optional<int> sortOrder;
    for (const GameObject* at = &graphic.Owner(); at != nullptr; at = at->Parent())
    {
        candidate.path.push_back(at);
        for (std::size_t i = 0; i < at->ComponentCount(); ++i)
        {
            const Component& component = at->ComponentAt(i);
            const TypeId type = component.GetTypeId();
            if (type == TypeIdOf<Canvas>())
            {
                const auto& canvas = static_cast<const Canvas&>(component);
                if (!canvas.Enabled())
                    return false; // a hidden canvas hides everything it holds
                if (!sortOrder && (canvas.overrideSorting || &canvas == &root))
                    sortOrder = canvas.sortOrder;
            }
            else if (type == TypeIdOf<CanvasGroup>() && !blocksDecided)
            {
                const auto& group = static_cast<const CanvasGroup&>(component);
                if (group.Enabled())
                {
                    if (!group.blocksRaycasts)
                        return false;
                    blocksDecided = group.ignoreParentGroups;
                }
            }
            else if (type == TypeIdOf<RectMask>() && component.IsActiveAndEnabled())
            {
                const RectTransform* rect = at->GetTransform().Rect();
                if (rect != nullptr && !RectangleContainsScreenPoint(*rect, point, camera))
                    return false; // clipped: nothing below the mask shows here
            }
        }
        if (at == &root.Owner())
        {
            std::reverse(candidate.path.begin(), candidate.path.end());
            candidate.sortOrder = sortOrder.value_or(root.sortOrder);
            return true;
        }
    }
    return false;
}

// Drawn later, so over: a later sibling (or something below it) over an earlier one, a child over its parent.
[[nodiscard]] bool DrawnLater(const Candidate& a, const Candidate& b)
{
    const std::size_t common = std::min(a.path.size(), b.path.size());
    for (std::size_t depth = 1; depth < common; ++depth)
    {
        if (a.path[depth] != b.path[depth])
            return a.path[depth]->GetTransform().SiblingIndex() > b.path[depth]->GetTransform().SiblingIndex();
    }
    return a.path.size() > b.path.size();
}

} // namespace

UISystem* UISystem::Of(const Component& component)
{
    const Scene* scene = component.GetScene();
    return scene != nullptr ? scene->GetWorld().System<UISystem>() : nullptr;
}

UISystem::UISystem(const IDeviceInfo* device, const Input* input)
    : m_Device(device)
    , m_Input(input)
    , m_TextMetrics(std::make_unique<HeadlessTextMetrics>())
    , m_Events(*this)
{
    if (m_Device != nullptr)
        m_Screen.Follow(*m_Device);
}

UISystem::~UISystem() = default;

void UISystem::SetTextMetrics(std::unique_ptr<ITextMetrics> metrics)
{
    m_TextMetrics = metrics ? std::move(metrics) : std::make_unique<HeadlessTextMetrics>();
    ++m_TextMetricsVersion;
}

void UISystem::RunStep(SystemStep step, World& world)
{
    if (step == SystemStep::Interface)
    {
        (void)world;
        if (m_Input != nullptr)
            ProcessPointers(m_Input->Touches());
        return;
    }
    if (step == SystemStep::Layout)
    {
        LayOutCanvases();
        m_Immediate.BeginPass(m_Screen.Size(), m_Releases, *m_TextMetrics);
        // The drawers may remove themselves (or others) as they draw: walk a copy.
        const std::vector<IImmediateGuiDrawer*> drawers = m_Drawers;
        for (IImmediateGuiDrawer* drawer : drawers)
        {
            if (std::find(m_Drawers.begin(), m_Drawers.end(), drawer) == m_Drawers.end())
                continue;
            try
            {
                drawer->OnImmediateGui(m_Immediate);
            }
            catch (const std::exception& failure)
            {
                ENGINE_LOG_ERROR("An immediate-mode drawer failed: ", failure.what());
            }
        }
        m_Immediate.EndPass();
        m_Releases.clear();
        m_Events.EndFrame();
    }
}

void UISystem::ProcessPointers(std::span<const Touch> pointers)
{
    // The immediate-mode pass of this frame reads the pointers that came up, with where they went down.
    for (const Touch& touch : pointers)
    {
        if (touch.phase == TouchPhase::Began)
            m_PressedAt.insert_or_assign(touch.fingerId, touch.position);
        if (touch.phase == TouchPhase::Ended)
        {
            const auto pressed = m_PressedAt.find(touch.fingerId);
            m_Releases.push_back(
                GuiRelease{pressed != m_PressedAt.end() ? pressed->second : touch.position, touch.position});
        }
        if (touch.phase == TouchPhase::Ended || touch.phase == TouchPhase::Canceled)
            m_PressedAt.erase(touch.fingerId);
    }
    m_Events.Process(pointers);
}

void UISystem::LayOutCanvases()
{
    if (m_Device != nullptr)
        m_Screen.Follow(*m_Device);
    // A refit may enable or disable canvases (a dimension callback): walk a copy, kept for its room so that a frame
    // allocates nothing here; a layout asked for from inside a refit walks a copy of its own.
    std::vector<CanvasEntry> nested;
    std::vector<CanvasEntry>& canvases = m_LayingOut ? nested : m_CanvasWalk;
    canvases.assign(m_Canvases.begin(), m_Canvases.end());
    const bool outer = !m_LayingOut;
    m_LayingOut = true;
    for (const CanvasEntry& entry : canvases)
    {
        Canvas* canvas = entry.canvas;
        if (std::find_if(m_Canvases.begin(), m_Canvases.end(),
                         [canvas](const CanvasEntry& each) { return each.canvas == canvas; }) == m_Canvases.end() ||
            !canvas->IsRoot())
            continue;
        if (auto* scaler = canvas->Owner().GetComponent<CanvasScaler>(); scaler != nullptr && scaler->Enabled())
            canvas->scaleFactor = scaler->ScaleFor(m_Screen.Size());
        canvas->FollowScreen(m_Screen);
    }
    if (outer)
        m_LayingOut = false;
}

const Camera* UISystem::EventCamera(const Canvas& rootCanvas)
{
    return UiBatcher::PassCamera(rootCanvas);
}

void UISystem::CollectUi(const Camera* camera, Vector2 screenSize, UiDrawList& list)
{
    m_Roots.clear();
    for (const CanvasEntry& entry : m_Canvases)
    {
        if (entry.canvas->IsRoot())
            m_Roots.push_back(UiBatcher::RootCanvas{entry.canvas, entry.order});
    }
    // A window without its font (logged when it failed to load) draws no text rather than a box per character.
    const bool drawText = m_TextMetrics->Glyphs() != nullptr;
    m_Batcher.Collect(m_Roots, camera, screenSize, drawText, list);
    // The immediate-mode pass draws over every canvas: after the overlays, which are drawn after the cameras.
    if (camera == nullptr)
        m_Batcher.AppendImmediate(m_Immediate.Calls(), *m_TextMetrics, static_cast<float>(m_Immediate.Skin().fontSize),
                                  screenSize, drawText, list);
}

void UISystem::RaycastAll(const Vector2& screenPoint, std::vector<UIRaycastHit>& hits) const
{
    hits.clear();
    // The cameras the root canvases are seen through (null for the overlays): each graphic is tested through each
    // once, and kept when its own root canvas is seen through that one. Nearly always just one.
    std::vector<const Camera*> cameras;
    for (const CanvasEntry& entry : m_Canvases)
    {
        if (!entry.canvas->IsRoot())
            continue;
        const Camera* camera = EventCamera(*entry.canvas);
        if (std::find(cameras.begin(), cameras.end(), camera) == cameras.end())
            cameras.push_back(camera);
    }

    std::vector<Candidate> candidates;
    Candidate candidate{};
    for (Graphic* graphic : m_Graphics)
    {
        const RectTransform* rect = graphic->Rect();
        if (!graphic->raycastTarget || rect == nullptr)
            continue;
        for (const Camera* camera : cameras)
        {
            if (!RectangleContainsScreenPoint(*rect, screenPoint, camera))
                continue;
            Canvas* root = nullptr;
            if (const Canvas* canvas = Canvas::Of(graphic->Owner()))
                root = canvas->RootCanvas();
            const auto entry = std::find_if(m_Canvases.begin(), m_Canvases.end(),
                                            [root](const CanvasEntry& each) { return each.canvas == root; });
            if (entry == m_Canvases.end() || EventCamera(*root) != camera)
                continue;
            if (!Reachable(*graphic, screenPoint, camera, *root, candidate))
                continue;
            candidate.graphic = graphic;
            candidate.root = root;
            candidate.rootOrder = entry->order;
            candidates.push_back(candidate);
        }
    }
    std::sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) {
        if (a.sortOrder != b.sortOrder)
            return a.sortOrder > b.sortOrder;
        if (a.rootOrder != b.rootOrder)
            return a.rootOrder > b.rootOrder;
        return DrawnLater(a, b);
    });
    hits.reserve(candidates.size());
    for (const Candidate& each : candidates)
        hits.push_back(UIRaycastHit{each.graphic, each.root, each.sortOrder});
}

std::optional<UIRaycastHit> UISystem::Raycast(const Vector2& screenPoint) const
{
    std::vector<UIRaycastHit> hits;
    RaycastAll(screenPoint, hits);
    if (hits.empty())
        return std::nullopt;
    return hits.front();
}

std::vector<Canvas*> UISystem::Canvases() const
{
    std::vector<Canvas*> canvases;
    canvases.reserve(m_Canvases.size());
    for (const CanvasEntry& entry : m_Canvases)
        canvases.push_back(entry.canvas);
    return canvases;
}

void UISystem::AddCanvas(Canvas& canvas)
{
    m_Canvases.push_back(CanvasEntry{&canvas, m_NextCanvasOrder++});
}

void UISystem::RemoveCanvas(Canvas& canvas)
{
    std::erase_if(m_Canvases, [&canvas](const CanvasEntry& entry) { return entry.canvas == &canvas; });
}

void UISystem::AddGraphic(Graphic& graphic)
{
    graphic.m_SystemIndex = m_Graphics.size();
    m_Graphics.push_back(&graphic);
}

void UISystem::RemoveGraphic(Graphic& graphic)
{
    // Order means nothing here (draw order is the hierarchy's), so the last one takes the place.
    const std::size_t index = graphic.m_SystemIndex;
    if (index >= m_Graphics.size() || m_Graphics[index] != &graphic)
        return;
    m_Graphics[index] = m_Graphics.back();
    m_Graphics[index]->m_SystemIndex = index;
    m_Graphics.pop_back();
}

void UISystem::AddImmediateDrawer(IImmediateGuiDrawer& drawer)
{
    if (std::find(m_Drawers.begin(), m_Drawers.end(), &drawer) == m_Drawers.end())
        m_Drawers.push_back(&drawer);
}

void UISystem::RemoveImmediateDrawer(IImmediateGuiDrawer& drawer)
{
    std::erase(m_Drawers, &drawer);
}

} // namespace engine
