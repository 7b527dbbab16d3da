#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine
{
class Component;
}

namespace engine::detail
{

// The components that take one callback (one frame callback of one scene, or one of the application's events),
// kept in creation order. Adding and removing are
// safe while the list is being walked: removals leave a hole, additions wait until the walk ends.
class CallbackList final
{
public:
    void Add(Component& component, std::uint64_t sequence);
    void Remove(const Component& component, std::uint64_t sequence);

    template <typename Call>
    void ForEach(const Call& call)
    {
        ++m_WalkDepth;
        for (std::size_t i = 0; i < m_Entries.size(); ++i)
        {
            if (Component* component = m_Entries[i].component)
                call(*component);
        }
        --m_WalkDepth;
        if (m_WalkDepth == 0)
            Settle();
    }

    [[nodiscard]] std::size_t Size() const { return m_Entries.size() - m_Holes + m_Waiting.size(); }

private:
    struct Entry
    {
        std::uint64_t sequence;
        Component* component;
    };

    void Settle();

    std::vector<Entry> m_Entries; // sorted by sequence
    std::vector<Entry> m_Waiting; // added during a walk
    std::size_t m_Holes = 0;
    int m_WalkDepth = 0;
};

} // namespace engine::detail
