#pragma once

#include <cstddef>
#include <memory>
#include <vector>

namespace engine
{
class GameObject;
}

namespace engine::detail
{

// Where an object sits in the list that owns it; kept by the object, read and written only by ChildList.
struct SiblingLink
{
    GameObject* previous = nullptr;
    GameObject* next = nullptr;
    std::size_t slot = 0; // in the list's storage, which is in no particular order
    std::size_t index = 0; // the sibling index, true while it lies below the list's known prefix
};

// The children of one object, or the root objects of one scene, in sibling order; owns them.
//
// Sibling order is a linked list through the objects, so taking an object out and putting it back elsewhere costs
// O(1) and never shifts the others. The sibling indices come from a view of the order that is known up to some
// position and extended on demand, each step O(1): after a change, only what lies behind the first changed
// position is counted again, and only when someone asks. So placing n siblings front to back (index 0, then 1, ...),
// or each at the front or at the back, costs O(n) in all, and reading every index afterwards costs O(n) once.
// Moves that jump around the list cost what it takes to count up to their target.
class ChildList final
{
public:
    class Iterator
    {
    public:
        explicit Iterator(GameObject* at)
            : m_At(at)
        {
        }
        [[nodiscard]] GameObject& operator*() const { return *m_At; }
        // Defined with GameObject, which it steps through.
        Iterator& operator++();
        [[nodiscard]] bool operator==(const Iterator& other) const = default;

    private:
        GameObject* m_At;
    };

    ChildList() = default;
    ~ChildList();
    ChildList(const ChildList&) = delete;
    ChildList& operator=(const ChildList&) = delete;

    [[nodiscard]] std::size_t Size() const { return m_Storage.size(); }
    [[nodiscard]] bool Empty() const { return m_Storage.empty(); }
    // index < Size().
    [[nodiscard]] GameObject& At(std::size_t index) const;
    // object is in this list.
    [[nodiscard]] std::size_t IndexOf(const GameObject& object) const;
    [[nodiscard]] bool Contains(const GameObject& object) const;

    [[nodiscard]] Iterator begin() const { return Iterator(m_First); }
    [[nodiscard]] Iterator end() const { return Iterator(nullptr); }

    // Last in sibling order.
    GameObject& PushBack(std::unique_ptr<GameObject> object);
    // object is in this list; the others keep their order.
    [[nodiscard]] std::unique_ptr<GameObject> Take(GameObject& object);
    // Puts object (in this list) at index, clamped to the last place. False when its place did not change.
    bool Move(GameObject& object, std::size_t index);
    // Frees every object, in sibling order, each one out of the list before it goes.
    void Clear();

private:
    static SiblingLink& Link(const GameObject& object);
    // Makes the view known at least up to index (< Size()).
    void KnowUpTo(std::size_t index) const;
    // Forgets the view from index on.
    void ForgetFrom(std::size_t index) const;
    // object is out of the order; links it in before next (null: at the end).
    void LinkBefore(GameObject& object, GameObject* next);
    void Unlink(GameObject& object);
    // The position of object if the view knows it, else Size().
    [[nodiscard]] std::size_t KnownIndex(const GameObject& object) const;

    std::vector<std::unique_ptr<GameObject>> m_Storage;
    GameObject* m_First = nullptr;
    GameObject* m_Last = nullptr;
    mutable std::vector<GameObject*> m_View; // sibling order, known below m_Known
    mutable std::size_t m_Known = 0;
};

} // namespace engine::detail
