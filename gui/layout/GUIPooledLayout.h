#pragma once

#include "engine/async/Subscription.h"
#include "engine/object/Component.h"
#include "engine/object/Handle.h"

#include <functional>
#include <vector>

namespace engine
{
class GameObject;
class RectTransform;
class ScrollView;
template <typename T>
class FieldTable;
} // namespace engine

namespace zentu
{

// A long list in a scroll view that holds item objects only for the slots that overlap the viewport. It sits on the
// scroll view's content, which it sizes; whenever the scroll position changes it hands back the items whose slots
// have left the viewport (FreeItem) and asks for items for the slots that have come into it (GetItem). It never
// makes or destroys items: the owning screen supplies them, normally from its GUI pool, and takes them back. Kinds
// say where each slot lies.
class GUIPooledLayout : public engine::Component
{
    ENGINE_TYPE(GUIPooledLayout)

public:
    // An item for the slot, filled with that slot's data; null leaves the slot empty until the next pass. The
    // object returned must stay alive while the list holds it (the owner takes it back through FreeItem).
    using PooledItem = std::function<engine::GameObject*(int index)>;
    // Takes back an item the list lets go of (returns it to its pool).
    using ReturnItem = std::function<void(engine::GameObject& item)>;

    engine::Handle<engine::ScrollView> m_Scrollview; // required; the list sits on its content

    static void DeclareFields(engine::FieldTable<GUIPooledLayout>& fields);

    void OnDestroyed() override;

    // Hands every held item back through FreeItem (it stays active: the owner's pool takes it as it is), empties
    // the list, shrinks the content to the empty list and forgets the callbacks.
    virtual void MakeEmpty();

    // The item the slot holds; null when the slot is empty or outside 0 to the number of slots - 1.
    [[nodiscard]] engine::GameObject* GetItemOnIndex(int index) const;
    [[nodiscard]] int NumberOfItems() const { return m_NumberOfItems; }

    // The closed-range rule of the visibility passes: the world boxes (lower-left to upper-right corners) of the
    // two rects meet or touch on both axes.
    [[nodiscard]] static bool RectanglesOverlaps(const engine::RectTransform& a, const engine::RectTransform& b);
    [[nodiscard]] static bool DoesAxisOverlaps(float aFrom, float aTo, float bFrom, float bTo);

protected:
    // Which way the slots follow one another in the content as their index grows; lets a pass look at the slots
    // about the viewport instead of at every slot. Unordered means no such order is known.
    enum class SlotFlow
    {
        Unordered,
        Down, // each slot at or below the one before it
        Right, // each slot at or right of the one before it
    };

    // Stores nothing itself: the kinds' Initialize have stored the count and the callbacks. Adds the empty slots,
    // sizes the content, subscribes to the scroll position and runs the first pass.
    void Initialize();
    // Makes the measuring rect once; the kinds call it first, then size the content for their slots.
    virtual void InitializeSizes();
    // Places a rect as the slot's item is placed. The base has no geometry and throws "Not Implemented".
    virtual void SetItemSizeAndPosition(engine::RectTransform& rect, int index);
    [[nodiscard]] virtual SlotFlow Flow() const { return SlotFlow::Unordered; }

    // The visibility pass; also run on every change of the scroll position.
    void ChangedPosition();

    [[nodiscard]] engine::RectTransform* ContentRect() const;

    int m_NumberOfItems = 0;
    PooledItem GetItem;
    ReturnItem FreeItem;

private:
    // The measuring rect placed as slot index; true when that overlaps the viewport.
    [[nodiscard]] bool SlotOverlaps(int index, const engine::RectTransform& viewport);
    // The first slot that can overlap the viewport along the flow, by bisection over the measuring rect.
    [[nodiscard]] int FirstSlotNear(const engine::RectTransform& viewport, SlotFlow flow);
    // Whether the measuring rect, as last placed, lies wholly past the viewport's far edge along the flow.
    [[nodiscard]] bool HelperPast(const engine::RectTransform& viewport, SlotFlow flow) const;
    [[nodiscard]] SlotFlow OrderedFlow() const;
    void FreePass(const engine::RectTransform& viewport);
    void FillPass(const engine::RectTransform& viewport);
    void Hold(int index, engine::GameObject& item);

    std::vector<engine::Handle<engine::GameObject>> m_Items; // one per slot; empty handles for empty slots
    engine::Handle<engine::RectTransform> m_Helper; // "Helper", made once under the content
    engine::Subscription m_Subscription;
    // The lowest and highest slot that hold an item (-1 when none do), so a pass frees among them alone.
    int m_FirstHeld = -1;
    int m_LastHeld = -1;
};

} // namespace zentu
