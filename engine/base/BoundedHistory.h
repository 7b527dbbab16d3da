#pragma once

#include <cstddef>
#include <optional>
#include <utility>
#include <vector>

namespace engine
{

/// The most recent entries of a stream, oldest first: a ring whose room for every entry is taken once, when it is
/// made, and in which each entry past the capacity replaces the oldest one. Not thread-safe: a history that several
/// threads feed is guarded by its owner's lock, which also makes a copy of it consistent.
template <typename T>
class BoundedHistory final
{
public:
    // At least one entry is kept: a capacity of 0 counts as 1.
    explicit BoundedHistory(std::size_t capacity)
        : m_Capacity(capacity > 0 ? capacity : 1)
    {
        m_Ring.reserve(m_Capacity);
    }

    // Adds the newest entry. At capacity the oldest one is taken out first and handed back, so that an owner can let
    // it go after releasing its lock.
    std::optional<T> Push(T value)
    {
        if (m_Ring.size() < m_Capacity)
        {
            m_Ring.push_back(std::move(value));
            return std::nullopt;
        }
        std::optional<T> dropped(std::move(m_Ring[m_Oldest]));
        m_Ring[m_Oldest] = std::move(value);
        m_Oldest = (m_Oldest + 1) % m_Capacity;
        return dropped;
    }

    // Forgets every entry; the room stays.
    void Clear()
    {
        m_Ring.clear();
        m_Oldest = 0;
    }

    [[nodiscard]] std::size_t Size() const { return m_Ring.size(); }
    [[nodiscard]] std::size_t Capacity() const { return m_Capacity; }
    [[nodiscard]] bool Empty() const { return m_Ring.empty(); }
    // The entry at index, 0 being the oldest; index < Size().
    [[nodiscard]] const T& operator[](std::size_t index) const { return m_Ring[(m_Oldest + index) % m_Ring.size()]; }

    // Calls visit(const T&) for every entry, oldest first.
    template <typename Visit>
    void ForEach(Visit&& visit) const
    {
        for (std::size_t i = m_Oldest; i < m_Ring.size(); ++i)
            visit(m_Ring[i]);
        for (std::size_t i = 0; i < m_Oldest; ++i)
            visit(m_Ring[i]);
    }

    // A copy of the entries, oldest first.
    [[nodiscard]] std::vector<T> Snapshot() const
    {
        std::vector<T> copy;
        copy.reserve(m_Ring.size());
        ForEach([&copy](const T& entry) { copy.push_back(entry); });
        return copy;
    }

private:
    std::size_t m_Capacity;
    std::vector<T> m_Ring; // in ring order once full; m_Oldest is where the next entry goes
    std::size_t m_Oldest = 0;
};

} // namespace engine
