/*
 * Keeps siblings in three structures that must agree: unordered storage that owns the objects, a
 * linked list through them that holds the order, and a view that maps positions to objects below
 * m_Known. PushBack and Take change storage and links, while Move changes links only. Whatever
 * disturbs known positions cuts the view back with ForgetFrom, and At and IndexOf extend it again
 * through KnowUpTo.
 */
#include "engine/object/detail/ChildList.h"

#include "engine/base/Assert.h"
#include "engine/object/GameObject.h"

#include <algorithm>

namespace engine::detail
{

ChildList::~ChildList()
{
    Clear();
}

SiblingLink& ChildList::Link(const GameObject& object)
{
    // The link can be written through a const object, which lets const lookups record indices.
    return object.m_SiblingLink;
}

GameObject& ChildList::At(std::size_t index) const
{
    KnowUpTo(index);
    return *m_View[index];
}

std::size_t ChildList::KnownIndex(const GameObject& object) const
{
    // The stored index may be left over from an earlier order, so it counts only if the view names
    // this very object there.
    const std::size_t index = Link(object).index;
    if (index < m_Known && m_View[index] == &object)
        return index;
    return Size();
}

std::size_t ChildList::IndexOf(const GameObject& object) const
{
    const std::size_t known = KnownIndex(object);
    if (known < Size())
        return known;
    // Not in the known prefix, so it lies behind it: count on until it comes up.
    for (std::size_t index = m_Known; index < Size(); ++index)
    {
        KnowUpTo(index);
        if (m_View[index] == &object)
            return index;
    }
    ENGINE_ASSERT(false, "the object is in the list it is looked up in");
    return 0;
}

bool ChildList::Contains(const GameObject& object) const
{
    // An object from another list can carry a slot that is in range here, hence the pointer
    // comparison.
    const std::size_t slot = Link(object).slot;
    return slot < m_Storage.size() && m_Storage[slot].get() == &object;
}

void ChildList::KnowUpTo(std::size_t index) const
{
    if (index < m_Known)
        return;
    // Entries from m_Known on may be stale, even dangling, so only the known prefix may be
    // followed.
    if (m_View.size() < m_Storage.size())
        m_View.resize(m_Storage.size());
    GameObject* at = m_Known == 0 ? m_First : Link(*m_View[m_Known - 1]).next;
    for (; m_Known <= index && at != nullptr; ++m_Known)
    {
        m_View[m_Known] = at;
        Link(*at).index = m_Known;
        at = Link(*at).next;
    }
}

void ChildList::ForgetFrom(std::size_t index) const
{
    m_Known = std::min(m_Known, index);
}

void ChildList::LinkBefore(GameObject& object, GameObject* next)
{
    // Each conditional below picks the neighbour's pointer or, at an end, the list's own. In an
    // empty list both m_First and m_Last become the object.
    SiblingLink& link = Link(object);
    GameObject* previous = next != nullptr ? Link(*next).previous : m_Last;
    link.previous = previous;
    link.next = next;
    (previous != nullptr ? Link(*previous).next : m_First) = &object;
    (next != nullptr ? Link(*next).previous : m_Last) = &object;
}

void ChildList::Unlink(GameObject& object)
{
    SiblingLink& link = Link(object);
    (link.previous != nullptr ? Link(*link.previous).next : m_First) = link.next;
    (link.next != nullptr ? Link(*link.next).previous : m_Last) = link.previous;
    link.previous = nullptr;
    link.next = nullptr;
}

GameObject& ChildList::PushBack(std::unique_ptr<GameObject> object)
{
    GameObject& added = *object;
    // The new object goes behind every known position, so the view stays valid.
    Link(added).slot = m_Storage.size();
    m_Storage.push_back(std::move(object));
    LinkBefore(added, nullptr);
    return added;
}

std::unique_ptr<GameObject> ChildList::Take(GameObject& object)
{
    if (!ENGINE_ASSERT(Contains(object), "an object is taken out of the list that holds it"))
        return nullptr;
    // Behind the known prefix, its going moves nothing the view knows.
    ForgetFrom(KnownIndex(object));
    Unlink(object);

    // The last stored object fills the gap: taking slot 1 of A B C D moves D there. Sibling order
    // lives in the links and is unaffected.
    const std::size_t slot = Link(object).slot;
    std::unique_ptr<GameObject> taken = std::move(m_Storage[slot]);
    if (slot + 1 != m_Storage.size())
    {
        m_Storage[slot] = std::move(m_Storage.back());
        Link(*m_Storage[slot]).slot = slot;
    }
    m_Storage.pop_back();
    return taken;
}

bool ChildList::Move(GameObject& object, std::size_t index)
{
    if (!ENGINE_ASSERT(Contains(object), "an object is moved inside the list that holds it"))
        return false;
    const std::size_t size = Size();
    index = std::min(index, size - 1);
    const std::size_t from = KnownIndex(object);
    if (from == index)
        return false;
    // While the old index is unknown, only the neighbours can tell whether the place changed.
    const GameObject* previousBefore = Link(object).previous;
    const GameObject* nextBefore = Link(object).next;

    ForgetFrom(from);
    Unlink(object);
    // The list without the object has size - 1 places; the one now at index is the new next sibling.
    GameObject* next = nullptr;
    if (index < size - 1)
    {
        // Moving A to 2 in A B C D leaves B C D, so D becomes next and the result is B C A D.
        KnowUpTo(index);
        next = m_View[index];
    }
    LinkBefore(object, next);
    ForgetFrom(index);
    // Recording the object here keeps front-to-back placement from recounting the prefix.
    if (m_Known == index)
    {
        if (m_View.size() < size)
            m_View.resize(size);
        m_View[index] = &object;
        Link(object).index = index;
        ++m_Known;
    }
    return Link(object).previous != previousBefore || Link(object).next != nextBefore;
}

void ChildList::Clear()
{
    // Ownership moves here first, so the list is already empty when the first object is destroyed.
    std::vector<std::unique_ptr<GameObject>> ordered;
    ordered.reserve(m_Storage.size());
    for (GameObject* at = m_First; at != nullptr; at = Link(*at).next)
        ordered.push_back(std::move(m_Storage[Link(*at).slot]));
    m_Storage.clear();
    m_First = nullptr;
    m_Last = nullptr;
    m_View.clear();
    m_Known = 0;
    for (auto& object : ordered)
        object.reset();
}

} // namespace engine::detail
