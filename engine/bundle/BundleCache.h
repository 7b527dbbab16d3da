#pragma once

#include <cstddef>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace engine
{

struct BundleArchive;
class LoadedBundle;
class Resources;

/// The bundles on this device, unpacked so the content readers can open them: one folder per bundle under the root,
/// named by the SHA-256 of the bundle's bytes. A folder appears whole or not at all (unpacked beside it, then
/// renamed), and is always unpacked anew from bytes that were just checked, never trusted from an earlier run.
/// Owned by the asset-bundles module, which the game's data folder gives its root. Main thread only.
class BundleCache final
{
public:
    explicit BundleCache(std::filesystem::path root);
    ~BundleCache();
    BundleCache(const BundleCache&) = delete;
    BundleCache& operator=(const BundleCache&) = delete;

    // Unpacks the checked archive under its digest and opens it, its assets read with the asset types of readersOf;
    // none (logged) when its files cannot be written. A bundle of that digest that is open already keeps its
    // folder, which the new one then shares.
    [[nodiscard]] std::shared_ptr<LoadedBundle> Open(std::string name, std::string sha256, const BundleArchive& archive,
                                                     const Resources& readersOf);
    // Whether a bundle of that digest is unpacked here.
    [[nodiscard]] bool Contains(std::string_view sha256) const;
    // Removes every unpacked bundle that no open bundle still reads, and whatever an unpacking cut short left behind;
    // gives how many folders went.
    std::size_t Clear();

    [[nodiscard]] const std::filesystem::path& Root() const { return m_Root; }

private:
    [[nodiscard]] bool IsOpen(std::string_view sha256) const;
    [[nodiscard]] bool Unpack(const std::string& sha256, const BundleArchive& archive);

    std::filesystem::path m_Root;
    // The bundles opened from here, by digest, so that Clear leaves their files alone.
    std::multimap<std::string, std::weak_ptr<LoadedBundle>, std::less<>> m_Opened;
    unsigned m_Unpacked = 0; // names the folders unpacked into, so two never meet
};

} // namespace engine
