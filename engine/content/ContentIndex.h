#pragma once

#include "engine/content/Resources.h"

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace engine
{

// The generated content index sits at the root of the tree it lists, under this name; it is no content itself.
inline constexpr std::string_view ContentIndexFileName = "index.json";

// The kind of content a file is, by its extension; none for a file that is no content.
[[nodiscard]] std::optional<ContentKind> ContentKindOf(const std::filesystem::path& file);
// The asset type a binary file's extension reads as ("Texture" for .png); empty for the other kinds.
[[nodiscard]] std::string_view BinaryAssetTypeOf(const std::filesystem::path& file);
// Whether the file, links followed, lies under the (canonical) root.
[[nodiscard]] bool IsUnderContentRoot(const std::filesystem::path& file, const std::filesystem::path& canonicalRoot);
// Whether the bytes read from the entry's file are those the index lists (true when it lists no SHA-256, as for a
// scanned tree); on false, actual is the SHA-256 the bytes have.
[[nodiscard]] bool MatchesContentIndex(const ContentEntry& entry, std::span<const std::uint8_t> bytes,
                                       std::string& actual);

// What a walk of a content tree found.
struct ContentScan
{
    std::filesystem::path canonicalRoot; // empty when the root could not be opened (logged)
    std::vector<ContentEntry> entries; // by logical path; each file named under the root as given
    std::map<std::string, std::string, std::less<>> refused; // logical path -> why it is not loadable (logged)
};

/// Walks the tree under root the way Resources indexes it: every .json, .txt, .csv and binary-format file, hidden
/// files and folders and the index file left out, each named by its path without extension; JSON documents are read
/// for their "assetType" and "labels". A name that is no valid asset name is left out, one that names two files or
/// whose file leads outside the root is refused (all logged).
[[nodiscard]] ContentScan ScanContent(const std::filesystem::path& root);

/// The index document of the tree under root: every entry's logical name, file, kind, asset type, labels, size and
/// SHA-256, by logical name, the same bytes for the same tree. None, with error naming the file and the problem, when
/// the root cannot be opened, a file cannot be read, or the scan refused a name.
[[nodiscard]] std::optional<std::string> MakeContentIndex(const std::filesystem::path& root, std::string& error);

struct ContentIndexRead
{
    bool present = false; // whether root/index.json exists at all
    std::optional<ContentScan> scan; // the tree as the index lists it, when it matches
    std::string problem; // why it is not used: "it is malformed: ...", "it is stale: ..."
};

/// Reads root/index.json and checks it against the tree without reading any content file: it is used only when the
/// files it lists are exactly the files there, each of the size it lists and none written after the index. Its
/// entries carry their SHA-256, which Resources checks when it reads the file.
[[nodiscard]] ContentIndexRead ReadContentIndex(const std::filesystem::path& root);

} // namespace engine
