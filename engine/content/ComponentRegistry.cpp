/*
 * Keeps component entries by type name, with a second map from type id to name, so a lookup by id
 * goes through the name to the one stored entry.
 */
#include "engine/content/ComponentRegistry.h"

#include "engine/base/Log.h"

namespace engine
{

void ComponentRegistry::Add(const Entry& entry)
{
    const auto [at, added] = m_ByName.try_emplace(entry.typeName, entry);
    if (added)
    {
        // Written only for an accepted entry, so a class refused over its name is not found by id
        // under that name.
        m_NameOfType[entry.type] = entry.typeName;
        return;
    }
    if (at->second.type != entry.type)
        ENGINE_LOG_ERROR("Component type name '", entry.typeName,
                         "' is registered for another class already; the first registration stays");
}

void ComponentRegistry::AddAll(const ComponentRegistry& other)
{
    // On a name clash the entry already here wins.
    for (const auto& [name, entry] : other.m_ByName)
        Add(entry);
}

const ComponentRegistry::Entry* ComponentRegistry::Find(std::string_view typeName) const
{
    const auto found = m_ByName.find(typeName);
    return found != m_ByName.end() ? &found->second : nullptr;
}

const ComponentRegistry::Entry* ComponentRegistry::Find(TypeId type) const
{
    const auto found = m_NameOfType.find(type);
    return found != m_NameOfType.end() ? Find(found->second) : nullptr;
}

} // namespace engine
