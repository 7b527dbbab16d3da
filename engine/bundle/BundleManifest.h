#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine
{

/// The list of asset bundles that ships with the game: for each bundle its size, the SHA-256 of its bytes (its
/// version: a downloaded bundle is opened only when it matches) and the bundles it needs. A JSON document:
///     {"bundles": [{"name": "aliens", "size": 5120, "sha256": "<64 hex digits>", "dependencies": ["shared"]}]}
/// Every dependency is a bundle of the list. Written by the bundle tool, read at start-up from the streaming assets.
class BundleManifest final
{
public:
    struct Entry
    {
        std::string name; // a bundle name (IsBundleName)
        std::uint64_t size = 0; // bytes
        std::string sha256; // 64 lower-case hex digits
        std::vector<std::string> dependencies; // direct ones, as written
    };

    // The manifest in the text; none, with error set to what is wrong and where, for text that is not one.
    [[nodiscard]] static std::optional<BundleManifest> Parse(std::string_view text, std::string& error);

    // The entry of that bundle; null when the manifest does not list it.
    [[nodiscard]] const Entry* Find(std::string_view name) const;
    // Every bundle the named one needs, directly or through another, each once, in the order the manifest lists them;
    // empty for a bundle it does not list.
    [[nodiscard]] std::vector<std::string> AllDependencies(std::string_view name) const;
    [[nodiscard]] const std::vector<Entry>& Entries() const { return m_Entries; }

    // Replaces the entry of the same name in its place, or appends it. The caller keeps the dependencies listed.
    void Set(Entry entry);
    // The JSON text, indented, entries in order.
    [[nodiscard]] std::string ToText() const;

    // A bundle name: one segment of A-Z, a-z, 0-9, '_' and '-', 1 to 64 characters, so that it can be a file name and
    // a path segment of an address.
    [[nodiscard]] static bool IsBundleName(std::string_view name);
    // A digest as the manifest writes it: 64 lower-case hex digits.
    [[nodiscard]] static bool IsDigest(std::string_view text);

private:
    std::vector<Entry> m_Entries;
};

} // namespace engine
