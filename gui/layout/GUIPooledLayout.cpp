/*
 * Shows the slots of a long list that overlap the viewport, borrowing items from the owner through
 * callbacks and returning them once they leave it. A scroll change runs a freeing pass and then a
 * filling pass. One helper rect stands in for slots without an item: the derived class places it
 * like an item, and its world box is compared with the viewport's. When the slots run in a known
 * direction, a binary search finds the first candidate and filling stops past the far edge. The
 * range from first to last held slot bounds the freeing pass.
 */
#include "gui/layout/GUIPooledLayout.h"

#include "engine/base/Log.h"
#include "engine/object/GameObject.h"
#include "engine/object/RectTransform.h"
#include "engine/object/Transform.h"
#include "engine/serial/FieldTable.h"
#include "engine/ui/ScrollView.h"

#include <algorithm>
#include <array>
#include <stdexcept>

namespace zentu
{

namespace
{

struct WorldBox
{
    engine::Vector2 min;
    engine::Vector2 max;
};

// The world box spanned by the rect's lower-left and upper-right corners.
WorldBox BoxOf(const engine::RectTransform& rect)
{
    const std::array<engine::Vector3, 4> corners = rect.WorldCorners();
    const engine::Vector2 lowerLeft(corners[0]);
    const engine::Vector2 upperRight(corners[2]);
    // Taking the minimum and maximum keeps the box ordered when a mirrored scale swaps the
    // corners.
    return WorldBox{glm::min(lowerLeft, upperRight), glm::max(lowerLeft, upperRight)};
}

} // namespace

void GUIPooledLayout::DeclareFields(engine::FieldTable<GUIPooledLayout>& fields)
{
    fields.Add("m_Scrollview", &GUIPooledLayout::m_Scrollview).Required();
}

void GUIPooledLayout::OnDestroyed()
{
    // The items held are the owner's; they go with the content or back to the owner's pool as the owner decides.
    m_Subscription.Dispose();
}

engine::RectTransform* GUIPooledLayout::ContentRect() const
{
    return GetTransform().Rect();
}

bool GUIPooledLayout::DoesAxisOverlaps(float aFrom, float aTo, float bFrom, float bTo)
{
    // Touching edges count as overlapping: 0 to 10 and 10 to 20 do. The ends of a range may come
    // in either order.
    return std::min(aFrom, aTo) <= std::max(bFrom, bTo) && std::min(bFrom, bTo) <= std::max(aFrom, aTo);
}

bool GUIPooledLayout::RectanglesOverlaps(const engine::RectTransform& a, const engine::RectTransform& b)
{
    const WorldBox first = BoxOf(a);
    const WorldBox second = BoxOf(b);
    return DoesAxisOverlaps(first.min.x, first.max.x, second.min.x, second.max.x) &&
           DoesAxisOverlaps(first.min.y, first.max.y, second.min.y, second.max.y);
}

engine::GameObject* GUIPooledLayout::GetItemOnIndex(int index) const
{
    if (index < 0 || index >= m_NumberOfItems || index >= static_cast<int>(m_Items.size()))
        return nullptr;
    return m_Items[static_cast<std::size_t>(index)].Get();
}

void GUIPooledLayout::Initialize()
{
    if (m_NumberOfItems < 0)
        m_NumberOfItems = 0;
    // Only ever grows here, so slots that already hold items keep them.
    m_Items.resize(std::max(m_Items.size(), static_cast<std::size_t>(m_NumberOfItems)));
    // The base version creates the helper, without which ChangedPosition does nothing.
    InitializeSizes();
    engine::ScrollView* scroll = m_Scrollview.Get();
    if (scroll == nullptr)
    {
        ENGINE_LOG_ERROR("The pooled list on '", Owner().Name(), "' has no scroll view: it shows none of its ",
                         m_NumberOfItems, " items");
        return;
    }
    m_Subscription = scroll->PositionChanged().Subscribe([this](const engine::Vector2&) { ChangedPosition(); });
    ChangedPosition();
}

void GUIPooledLayout::InitializeSizes()
{
    // The helper is made once and kept across restarts; MakeEmpty comes through here too.
    if (m_Helper.Get() != nullptr)
        return;
    engine::GameObject& helper = Owner().CreateChild("Helper");
    helper.SetHidden(true);
    auto& rect = helper.AddComponent<engine::RectTransform>();
    helper.GetTransform().SetLocalScale(engine::Vector3(1.0f));
    m_Helper = engine::Handle<engine::RectTransform>(rect);
}

void GUIPooledLayout::SetItemSizeAndPosition(engine::RectTransform& rect, int index)
{
    (void)rect;
    (void)index;
    throw std::logic_error("Not Implemented");
}

void GUIPooledLayout::MakeEmpty()
{
    if (FreeItem)
    {
        // Copied: the owner's callback may start the list anew.
        const ReturnItem freeItem = FreeItem;
        for (int i = 0; i < m_NumberOfItems && i < static_cast<int>(m_Items.size()); ++i)
        {
            if (engine::GameObject* item = m_Items[static_cast<std::size_t>(i)].Get())
            {
                // Emptied before the callback, so that the owner no longer finds the item in the
                // list.
                m_Items[static_cast<std::size_t>(i)] = {};
                freeItem(*item);
            }
        }
    }
    m_Items.clear();
    m_FirstHeld = -1;
    m_LastHeld = -1;
    m_NumberOfItems = 0;
    // Runs with a count of 0, so that a derived class can shrink its content to that of an empty
    // list.
    InitializeSizes();
    m_Subscription.Dispose();
    GetItem = nullptr;
    FreeItem = nullptr;
}

void GUIPooledLayout::ChangedPosition()
{
    if (m_NumberOfItems <= 0)
        return;
    const engine::ScrollView* scroll = m_Scrollview.Get();
    const engine::RectTransform* viewport = scroll != nullptr ? scroll->Viewport() : nullptr;
    if (viewport == nullptr || m_Helper.Get() == nullptr)
        return;
    // Frees first, so that the owner can reuse the returned items for the slots filled next.
    FreePass(*viewport);
    FillPass(*viewport);
}

// Moves the helper to the slot and leaves it there, which HelperPast relies on. It needs an
// existing helper; ChangedPosition checks for one before either pass.
bool GUIPooledLayout::SlotOverlaps(int index, const engine::RectTransform& viewport)
{
    engine::RectTransform& helper = *m_Helper.Get();
    SetItemSizeAndPosition(helper, index);
    return RectanglesOverlaps(helper, viewport);
}

GUIPooledLayout::SlotFlow GUIPooledLayout::OrderedFlow() const
{
    const SlotFlow flow = Flow();
    if (flow == SlotFlow::Unordered)
        return flow;
    // The slots' order on the screen is their order in the content only while the content is neither turned nor
    // mirrored; otherwise every slot is looked at.
    const engine::RectTransform* content = ContentRect();
    if (content == nullptr)
        return SlotFlow::Unordered;
    const engine::Matrix4 toWorld = content->GetTransform().LocalToWorldMatrix();
    // The first index is the content's axis, the second the world component: a positive diagonal
    // rules out mirroring, and zeros beside it rule out turning.
    const bool upright = toWorld[0][0] > 0.0f && toWorld[1][1] > 0.0f && toWorld[0][1] == 0.0f && toWorld[1][0] == 0.0f;
    return upright ? flow : SlotFlow::Unordered;
}

bool GUIPooledLayout::HelperPast(const engine::RectTransform& viewport, SlotFlow flow) const
{
    // Reads the helper where the last SlotOverlaps left it, so it has to be called straight after
    // that. The strict comparisons below match DoesAxisOverlaps, where touching still counts as
    // overlapping.
    const WorldBox slot = BoxOf(*m_Helper.Get());
    const WorldBox view = BoxOf(viewport);
    if (flow == SlotFlow::Down)
        return slot.max.y < view.min.y;
    return slot.min.x > view.max.x;
}

// Needs slots that never run backward along the flow. With 10 rows of height 100 and a viewport
// from 350 to 650 below the content's top, it tries slots 5, 2, 4 and 3 and returns 3, which spans
// 300 to 400. When all slots lie before the edge it returns m_NumberOfItems, and FillPass has
// nothing to do.
int GUIPooledLayout::FirstSlotNear(const engine::RectTransform& viewport, SlotFlow flow)
{
    const WorldBox view = BoxOf(viewport);
    engine::RectTransform& helper = *m_Helper.Get();
    // The first slot that does not lie wholly before the viewport's near edge (above its top, or left of its
    // left): the slots before it cannot overlap it.
    int low = 0;
    int high = m_NumberOfItems;
    while (low < high)
    {
        const int middle = low + (high - low) / 2;
        SetItemSizeAndPosition(helper, middle);
        const WorldBox slot = BoxOf(helper);
        const bool before = flow == SlotFlow::Down ? slot.min.y > view.max.y : slot.max.x < view.min.x;
        if (before)
            low = middle + 1;
        else
            high = middle;
    }
    return low;
}

void GUIPooledLayout::FreePass(const engine::RectTransform& viewport)
{
    if (m_FirstHeld < 0)
        return;
    // The old range is kept in locals while the members are rebuilt from the slots still visible;
    // they stay at -1 when there are none.
    const int first = m_FirstHeld;
    const int last = m_LastHeld;
    m_FirstHeld = -1;
    m_LastHeld = -1;
    for (int i = first; i <= last && i < m_NumberOfItems && i < static_cast<int>(m_Items.size()); ++i)
    {
        engine::GameObject* item = m_Items[static_cast<std::size_t>(i)].Get();
        if (item == nullptr)
        {
            // Destroyed by someone else while held: the slot is empty and asks again.
            m_Items[static_cast<std::size_t>(i)] = {};
            continue;
        }
        const engine::RectTransform* rect = item->GetTransform().Rect();
        // An item with a rect is judged by where it really is, even if it was moved after being
        // placed; one without is judged by its slot.
        const bool visible = rect != nullptr ? RectanglesOverlaps(*rect, viewport) : SlotOverlaps(i, viewport);
        if (visible)
        {
            m_FirstHeld = m_FirstHeld < 0 ? i : m_FirstHeld;
            m_LastHeld = i;
            continue;
        }
        // Done before the callback, so that the owner receives the item inactive.
        item->SetActive(false);
        m_Items[static_cast<std::size_t>(i)] = {};
        if (FreeItem)
            FreeItem(*item);
    }
}

void GUIPooledLayout::FillPass(const engine::RectTransform& viewport)
{
    const SlotFlow flow = OrderedFlow();
    const int first = flow == SlotFlow::Unordered ? 0 : FirstSlotNear(viewport, flow);
    for (int i = first; i < m_NumberOfItems && i < static_cast<int>(m_Items.size()); ++i)
    {
        if (m_Items[static_cast<std::size_t>(i)].Get() != nullptr)
            continue;
        if (!SlotOverlaps(i, viewport))
        {
            // A slot can also miss the viewport sideways, so being out of view is not enough to
            // stop; it must lie past the far edge.
            if (flow != SlotFlow::Unordered && HelperPast(viewport, flow))
                break; // every later slot lies further past it
            continue;
        }
        if (!GetItem)
            continue;
        engine::GameObject* item = GetItem(i);
        // The callback may have emptied or restarted the list.
        if (item == nullptr || i >= m_NumberOfItems || i >= static_cast<int>(m_Items.size()))
            continue;
        Hold(i, *item);
    }
}

void GUIPooledLayout::Hold(int index, engine::GameObject& item)
{
    engine::Transform& transform = item.GetTransform();
    if (const engine::ScrollView* scroll = m_Scrollview.Get())
    {
        if (const engine::RectTransform* content = scroll->content.Get())
        {
            // An item that is still under the content keeps its place among its siblings.
            if (transform.Parent() != &content->GetTransform())
                transform.SetParent(&content->GetTransform(), false);
        }
    }
    if (engine::RectTransform* rect = transform.Rect())
        SetItemSizeAndPosition(*rect, index);
    transform.SetLocalScale(engine::Vector3(1.0f));
    // Activated only once it has been parented, placed and scaled.
    item.SetActive(true);
    m_Items[static_cast<std::size_t>(index)] = engine::Handle<engine::GameObject>(item);
    // -1 means that nothing is held, and a plain minimum would keep it, so that case is separate.
    // Holding 7 when 4 to 6 are held makes the range 4 to 7.
    m_FirstHeld = m_FirstHeld < 0 ? index : std::min(m_FirstHeld, index);
    m_LastHeld = std::max(m_LastHeld, index);
}

} // namespace zentu
