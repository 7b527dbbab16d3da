/*
 * Edits and reads work on one map, and a successful Save copies it whole over a second one, from
 * which DiscardUnsaved restores.
 */
#include "engine/platform/MemoryPreferences.h"

#include "engine/base/Log.h"

namespace engine
{

void MemoryPreferences::Set(std::string_view key, PreferenceValue value)
{
    m_Values.insert_or_assign(std::string(key), std::move(value));
}

void MemoryPreferences::DeleteKey(std::string_view key)
{
    if (const auto at = m_Values.find(key); at != m_Values.end())
        m_Values.erase(at);
}

void MemoryPreferences::DeleteAll()
{
    // The saved copy keeps its entries until the next successful Save.
    m_Values.clear();
}

bool MemoryPreferences::Save()
{
    // Leaving before the copy keeps the last saved state and the count, while Find still sees the
    // unsaved changes.
    if (m_SaveFails)
    {
        ENGINE_LOG_ERROR("Preferences not saved: the in-memory store was told to fail");
        return false;
    }
    m_Saved = m_Values;
    ++m_SaveCount;
    return true;
}

std::optional<PreferenceValue> MemoryPreferences::Find(std::string_view key) const
{
    const auto at = m_Values.find(key);
    if (at == m_Values.end())
        return std::nullopt;
    return at->second;
}

} // namespace engine
