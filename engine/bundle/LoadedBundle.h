#pragma once

#include "engine/serial/Asset.h"

#include <memory>
#include <string>
#include <string_view>

namespace engine
{

class Resources;

/// An asset bundle that was checked and opened: its files, unpacked by the bundle cache, read as a content tree of
/// their own with the game's asset types. Assets are named by their logical path in the bundle
/// ("Game/Aliens/Grunt"), as they are named in the content tree they were packed from. Made by BundleCache::Open;
/// shared by whoever holds the bundle. Main thread only.
class LoadedBundle final
{
public:
    LoadedBundle(std::string name, std::string sha256, std::unique_ptr<Resources> files);
    ~LoadedBundle();
    LoadedBundle(const LoadedBundle&) = delete;
    LoadedBundle& operator=(const LoadedBundle&) = delete;

    [[nodiscard]] const std::string& Name() const { return m_Name; }
    // The SHA-256 of the bundle's bytes: its version.
    [[nodiscard]] const std::string& Sha256() const { return m_Sha256; }

    // The asset at that logical path, loaded as the content tree loads it (the same path gives the same asset); none,
    // logged, when the bundle has no such asset, it cannot be read, or the bundle was unloaded.
    [[nodiscard]] std::shared_ptr<Asset> LoadAny(std::string_view path, std::string_view expectedType = "Asset");
    [[nodiscard]] bool Contains(std::string_view path) const;

    // Closes the bundle: the assets already taken from it stay as they are, and nothing more loads from it; its
    // unpacked files may then be removed by the cache.
    void Unload();
    [[nodiscard]] bool IsLoaded() const { return m_Files != nullptr; }

private:
    std::string m_Name;
    std::string m_Sha256;
    std::unique_ptr<Resources> m_Files; // null once unloaded
};

} // namespace engine
