/*
 * Keeps the credentials in a map; both writers test the fail flag before touching it, so a refused
 * write leaves the old value readable through Get.
 */
#include "engine/platform/MemoryCredentialStore.h"

#include "engine/base/Log.h"

namespace engine
{

bool MemoryCredentialStore::Set(std::string_view key, std::string_view value)
{
    if (m_WritesFail)
    {
        ENGINE_LOG_ERROR("Credential store: \"", key, "\" not saved: the in-memory store was told to fail");
        return false;
    }
    m_Values.insert_or_assign(std::string(key), std::string(value));
    return true;
}

bool MemoryCredentialStore::Delete(std::string_view key)
{
    // Tested before the lookup, so even deleting an absent key fails while the flag is set.
    if (m_WritesFail)
    {
        ENGINE_LOG_ERROR("Credential store: \"", key, "\" not deleted: the in-memory store was told to fail");
        return false;
    }
    if (const auto at = m_Values.find(key); at != m_Values.end())
        m_Values.erase(at);
    return true;
}

std::optional<std::string> MemoryCredentialStore::Get(std::string_view key) const
{
    // The map's transparent std::less<> compares the view directly, without building a string.
    const auto at = m_Values.find(key);
    if (at == m_Values.end())
        return std::nullopt;
    return at->second;
}

} // namespace engine
