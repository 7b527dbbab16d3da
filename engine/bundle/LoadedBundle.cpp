/*
 * Gives access to one bundle's assets through a single owning pointer, which is also its loaded
 * state. Unload drops it; from then on LoadAny logs and gives null, and Contains says no.
 */
#include "engine/bundle/LoadedBundle.h"

#include "engine/base/Log.h"
#include "engine/content/Resources.h"

#include <utility>

namespace engine
{

LoadedBundle::LoadedBundle(std::string name, std::string sha256, std::unique_ptr<Resources> files)
    : m_Name(std::move(name))
    , m_Sha256(std::move(sha256))
    , m_Files(std::move(files))
{
}

// Defined here because deleting m_Files needs the full Resources type, which the header only
// declares.
LoadedBundle::~LoadedBundle() = default;

std::shared_ptr<Asset> LoadedBundle::LoadAny(std::string_view path, std::string_view expectedType)
{
    if (m_Files == nullptr)
    {
        ENGINE_LOG_ERROR("#AssetBundles# ", Resources::Quote(path), " cannot be loaded from the bundle '", m_Name,
                         "': the bundle was unloaded");
        return nullptr;
    }
    return m_Files->LoadAny(path, expectedType);
}

bool LoadedBundle::Contains(std::string_view path) const
{
    return m_Files != nullptr && Resources::IsValidName(path) && m_Files->FindEntry(path) != nullptr;
}

void LoadedBundle::Unload()
{
    m_Files.reset();
}

} // namespace engine
