#pragma once

#include "engine/bundle/BundleArchive.h"
#include "engine/bundle/BundleManifest.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace zentu::tools
{

// What the bundle tool was asked to pack: folders of a content tree into one named bundle.
struct PackRequest
{
    std::filesystem::path contentRoot; // the tree the names are relative to, as the game's content/
    std::vector<std::string> folders; // under contentRoot, "/"-separated ("Game/Aliens")
    std::string name; // the bundle's name
    std::vector<std::string> dependencies; // bundles it needs, already in the manifest
};

// A packed bundle: its bytes and the entry the manifest gets for it.
struct PackedBundle
{
    std::vector<std::uint8_t> bytes;
    engine::BundleManifest::Entry entry;
    std::size_t fileCount = 0;
};

// Every content file under the folders (hidden names left out), named by its path under the root, in name order,
// packed into a bundle; none, with error set, when a folder is missing, a file is of no content kind or cannot be
// read, or a dependency is not in the manifest.
[[nodiscard]] std::optional<PackedBundle> PackBundle(const PackRequest& request, const engine::BundleManifest& manifest,
                                                     std::string& error);

// The manifest in the file; an empty one when the file does not exist yet; none, with error set, when it cannot be
// read.
[[nodiscard]] std::optional<engine::BundleManifest> ReadManifestFile(const std::filesystem::path& file,
                                                                     std::string& error);

} // namespace zentu::tools
