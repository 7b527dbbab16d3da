/*
 * Keeps components sorted by sequence number and lets the list change while it is being walked.
 * During a walk, additions wait in m_Waiting and removals only blank their entry, so nothing moves
 * under the walker. Settle then drops the blanks and merges the waiting entries in.
 */
#include "engine/object/detail/CallbackList.h"

#include <algorithm>

namespace engine::detail
{

namespace
{
bool BySequence(const auto& left, const auto& right)
{
    return left.sequence < right.sequence;
}
} // namespace

void CallbackList::Add(Component& component, std::uint64_t sequence)
{
    const Entry entry{sequence, &component};
    if (m_WalkDepth > 0)
    {
        m_Waiting.push_back(entry);
        return;
    }
    // Components are mostly created in order, so this is nearly always an append.
    const auto at = std::upper_bound(m_Entries.begin(), m_Entries.end(), entry, BySequence<Entry, Entry>);
    m_Entries.insert(at, entry);
}

void CallbackList::Remove(const Component& component, std::uint64_t sequence)
{
    // A component added during the current walk is still here and not yet in m_Entries.
    for (auto it = m_Waiting.begin(); it != m_Waiting.end(); ++it)
    {
        if (it->component == &component)
        {
            m_Waiting.erase(it);
            return;
        }
    }

    const Entry key{sequence, nullptr};
    // A hole left by an earlier removal of the same component may sit before its live entry.
    for (auto at = std::lower_bound(m_Entries.begin(), m_Entries.end(), key, BySequence<Entry, Entry>);
         at != m_Entries.end() && at->sequence == sequence; ++at)
    {
        if (at->component != &component)
            continue;
        at->component = nullptr;
        ++m_Holes;
        // Compacts once more than half are holes: with 10 entries, the sixth hole triggers it, the
        // fifth does not.
        if (m_WalkDepth == 0 && m_Holes * 2 > m_Entries.size())
            Settle();
        return;
    }
}

void CallbackList::Settle()
{
    if (m_Holes > 0)
    {
        std::erase_if(m_Entries, [](const Entry& entry) { return entry.component == nullptr; });
        m_Holes = 0;
    }
    if (!m_Waiting.empty())
    {
        std::sort(m_Waiting.begin(), m_Waiting.end(), BySequence<Entry, Entry>);
        // Taken before the insert, as an offset because growing invalidates iterators; it marks
        // where the two sorted runs meet.
        const auto middle = static_cast<std::ptrdiff_t>(m_Entries.size());
        m_Entries.insert(m_Entries.end(), m_Waiting.begin(), m_Waiting.end());
        std::inplace_merge(m_Entries.begin(), m_Entries.begin() + middle, m_Entries.end(), BySequence<Entry, Entry>);
        m_Waiting.clear();
    }
}

} // namespace engine::detail
