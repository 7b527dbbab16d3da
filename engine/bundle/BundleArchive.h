#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace engine
{

/// One content file carried in an asset bundle: its path under the content root, with its extension
/// ("Game/Aliens/Grunt.json"), and its bytes.
struct BundleFile
{
    std::string name;
    std::vector<std::uint8_t> bytes;
};

/// The game's own asset-bundle container: content files behind a table of their names, sizes and SHA-256 digests.
/// Little-endian throughout:
///     "ZBDL"  u16 format version (1)  u16 reserved (0)  u32 file count
///     per file, in table order: u16 name length, the name (UTF-8), u64 size, the 32-byte SHA-256 of the file
///     the files' bytes, in table order, with nothing after the last
/// A bundle carries data only: every name is a content path whose last segment ends in one of the extensions the
/// content readers know (.json, .txt, .csv, .png, .wav, .mesh, .navmesh), so nothing in it is ever run as code.
struct BundleArchive
{
    static constexpr std::uint16_t FormatVersion = 1;
    static constexpr std::size_t MaxFiles = 4096;
    static constexpr std::size_t MaxNameBytes = 512;
    // A whole bundle; the largest content file the tools make is a few megabytes.
    static constexpr std::uint64_t MaxBytes = 256u << 20;

    std::vector<BundleFile> files; // in table order

    // The file of that name; null when the bundle has none.
    [[nodiscard]] const BundleFile* Find(std::string_view name) const;
};

/// What ReadBundleArchive gives: the files, or why the bytes are no bundle, never both.
struct BundleArchiveRead
{
    std::optional<BundleArchive> archive;
    std::string error;
};

// Reads and checks a whole bundle: its table against the bytes (no file past the end, nothing left over), every
// name (a content path with a known extension, no two files with one logical path), and every file against its
// SHA-256. Never reads past the bytes and never allocates more than they hold.
[[nodiscard]] BundleArchiveRead ReadBundleArchive(std::span<const std::uint8_t> bytes);

// The container bytes of the files, in the given order; none, with error set, when a name is refused (as the reader
// would refuse it) or the files are too many or too large.
[[nodiscard]] std::optional<std::vector<std::uint8_t>> WriteBundleArchive(const std::vector<BundleFile>& files,
                                                                          std::string& error);

// Why a bundle may not carry a file of that name; empty when it may.
[[nodiscard]] std::string BundleFileNameProblem(std::string_view name);

} // namespace engine
