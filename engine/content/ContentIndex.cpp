/*
 * Lists the content files of a folder tree, either by walking it and reading its JSON documents or
 * by trusting a stored index that still fits the tree. Both ways walk the disk through WalkContent
 * and give a ContentScan whose entries are sorted by logical name. MakeContentIndex hashes the
 * files of a fresh scan and writes the index; ReadContentIndex checks its shape first, then
 * compares it with sizes and write times on disk. The hashes are left to MatchesContentIndex,
 * which compares them with bytes the caller has read.
 */
#include "engine/content/ContentIndex.h"

#include "engine/base/Log.h"
#include "engine/content/AudioClip.h"
#include "engine/content/ContentFiles.h"
#include "engine/content/Mesh.h"
#include "engine/content/NavMeshData.h"
#include "engine/content/Texture.h"
#include "engine/platform/Crypto.h"
#include "engine/serial/Json.h"

#include <algorithm>
#include <system_error>

namespace engine
{

namespace fs = std::filesystem;

namespace
{

// The engine's binary formats: what each extension reads as.
struct BinaryExtension
{
    std::string_view extension;
    std::string_view assetType;
};

// A row here makes files of that extension binary content: ContentKindOf and BinaryAssetTypeOf
// both decide by this table.
constexpr BinaryExtension BinaryExtensions[] = {
    {".png", Texture::StaticTypeName},
    {".wav", AudioClip::StaticTypeName},
    {".mesh", Mesh::StaticTypeName},
    {".navmesh", NavMeshData::StaticTypeName},
};

[[nodiscard]] bool IsUnder(const fs::path& file, const fs::path& root)
{
    // Both are canonical, so comparing element by element is enough.
    const auto [rootEnd, fileRest] = std::mismatch(root.begin(), root.end(), file.begin(), file.end());
    // All of root must be matched and something must be left over. Under /a/content,
    // /a/content/x.json passes; /a/content2/x.json fails at its second name, and the root itself
    // fails because nothing is left.
    return rootEnd == root.end() && fileRest != file.end();
}

// The logical name of a file relative to the root: its path without extension.
[[nodiscard]] std::string NameOf(const fs::path& relative)
{
    // Only the last extension goes: "Game/Rifle.json" becomes "Game/Rifle", and
    // "Game/Rifle.old.json" becomes "Game/Rifle.old". Files that differ only in their last
    // extension therefore share a name.
    return (relative.parent_path() / relative.stem()).generic_string();
}

// What the walk learns of a file without opening it, enough for ReadContentIndex to tell whether
// the file changed.
struct FoundFile
{
    fs::path relative;
    std::uintmax_t size = 0;
    fs::file_time_type written;
};

// Every file of the tree that can be content, by relative path; error is set when the walk stopped early.
[[nodiscard]] std::vector<FoundFile> WalkContent(const fs::path& canonicalRoot, std::error_code& error)
{
    std::vector<FoundFile> found;
    // Folders that may not be read are skipped without setting error. Links to folders are not
    // followed, as the option for that is not given.
    fs::recursive_directory_iterator it(canonicalRoot, fs::directory_options::skip_permission_denied, error);
    for (; !error && it != fs::recursive_directory_iterator(); it.increment(error))
    {
        const fs::path& file = it->path();
        // Kept apart from error, so that a problem with one entry does not end the walk.
        std::error_code entryError;
        if (file.filename().string().starts_with('.'))
        {
            // Skipping the entry alone would still descend into a hidden folder, so the pending
            // recursion is cancelled too.
            if (it->is_directory(entryError))
                it.disable_recursion_pending();
            continue;
        }
        // The file status follows links, so a link to a regular file is kept here; ScanContent
        // checks later where it leads.
        if (!it->is_regular_file(entryError) || !ContentKindOf(file))
            continue;
        fs::path relative = file.lexically_relative(canonicalRoot);
        // The whole relative path is compared, so only the index at the root is left out;
        // "Game/index.json" is content like any other.
        if (relative == ContentIndexFileName)
            continue;
        FoundFile entry{std::move(relative), it->file_size(entryError), {}};
        entry.written = it->last_write_time(entryError);
        found.push_back(std::move(entry));
    }
    // Directory iteration has no set order. Sorting makes the file lists in messages and the first
    // stale file reported the same on each run.
    std::sort(found.begin(), found.end(),
              [](const FoundFile& a, const FoundFile& b) { return a.relative.generic_string() < b.relative.generic_string(); });
    return found;
}

// The SHA-256 of the bytes, in lower-case hexadecimal; empty when it cannot be computed.
[[nodiscard]] std::string HashOf(std::span<const std::uint8_t> bytes)
{
    const CryptoResult digest = Sha256(bytes);
    // The empty string stands for failure; MakeContentIndex tests for it before it writes an
    // entry.
    return digest.bytes ? HexEncode(*digest.bytes) : std::string();
}

[[nodiscard]] bool IsHexDigest(std::string_view text)
{
    // Two digits for each byte of the digest. Upper-case digits are refused because
    // MatchesContentIndex compares the text as it is, and HashOf gives lower case.
    return text.size() == 2 * Sha256Bytes && std::all_of(text.begin(), text.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
           });
}

// One listed file, checked for shape; none with what is wrong.
[[nodiscard]] std::optional<ContentEntry> ReadListedFile(const Json& item, const fs::path& root, std::string& problem)
{
    // Gives a pointer into item rather than a copy, null when the member is missing or not a
    // string, so one test below covers both.
    const auto text = [&](const char* key) -> const std::string* {
        const auto member = item.find(key);
        return member != item.end() && member->is_string() ? &member->get_ref<const std::string&>() : nullptr;
    };
    const std::string* name = text("name");
    const std::string* file = text("file");
    const std::string* type = text("type");
    const std::string* sha256 = text("sha256");
    const auto size = item.find("size");
    const auto labels = item.find("labels");
    // The unsigned test refuses a negative or fractional size, so the later conversion to
    // std::uintmax_t cannot wrap.
    if (name == nullptr || file == nullptr || type == nullptr || sha256 == nullptr || size == item.end() ||
        !size->is_number_unsigned() || labels == item.end() || !labels->is_array())
    {
        problem = "an entry lacks its \"name\", \"file\", \"type\", \"labels\", \"size\" or \"sha256\"";
        return std::nullopt;
    }
    const fs::path relative(*file);
    const std::optional<ContentKind> kind = ContentKindOf(relative);
    // The name must be what NameOf makes of the file: "Game/Rifle" fits "Game/Rifle.json" but not
    // "Game/Pistol.json". An absolute path is refused because joining it to root would discard
    // root.
    if (!Resources::IsValidName(*name) || !kind || NameOf(relative) != *name || relative.is_absolute())
    {
        problem = Concat("its entry ", Resources::Quote(*name), " does not name its file ", Resources::Quote(*file));
        return std::nullopt;
    }
    // Only a binary type follows from the extension. For the other kinds the listed type is taken
    // as it stands, since checking it would mean opening the file.
    if (*kind == ContentKind::Binary && *type != BinaryAssetTypeOf(relative))
    {
        problem = Concat("its entry ", Resources::Quote(*name), " gives the wrong type for its file");
        return std::nullopt;
    }
    if (!IsHexDigest(*sha256))
    {
        problem = Concat("its entry ", Resources::Quote(*name), " has no SHA-256 of 64 hexadecimal digits");
        return std::nullopt;
    }
    ContentEntry entry;
    entry.name = *name;
    // Built on the root as given, as ScanContent does, so entries look the same from either
    // source.
    entry.file = root / relative;
    entry.kind = *kind;
    entry.assetType = *type;
    for (const Json& label : *labels)
    {
        if (!label.is_string())
        {
            problem = Concat("its entry ", Resources::Quote(*name), " has a label that is not text");
            return std::nullopt;
        }
        entry.labels.push_back(label.get<std::string>());
    }
    entry.size = size->get<std::uintmax_t>();
    entry.sha256 = *sha256;
    return entry;
}

} // namespace

std::optional<ContentKind> ContentKindOf(const fs::path& file)
{
    // The binary table is asked first; the extensions below are the kinds it does not hold.
    if (!BinaryAssetTypeOf(file).empty())
        return ContentKind::Binary;
    const fs::path extension = file.extension();
    if (extension == ".json")
        return ContentKind::Json;
    if (extension == ".txt")
        return ContentKind::Text;
    if (extension == ".csv")
        return ContentKind::Csv;
    return std::nullopt;
}

std::string_view BinaryAssetTypeOf(const fs::path& file)
{
    const std::string extension = file.extension().string();
    for (const BinaryExtension& binary : BinaryExtensions)
    {
        // The comparison is exact, case included: ".png" is found, ".PNG" is not, and such a file
        // counts as no content.
        if (extension == binary.extension)
            return binary.assetType;
    }
    return {};
}

bool IsUnderContentRoot(const fs::path& file, const fs::path& canonicalRoot)
{
    std::error_code error;
    // Resolving needs an existing target, so a missing file or a broken link ends in an error and
    // counts as not under the root.
    const fs::path target = fs::canonical(file, error);
    return !error && IsUnder(target, canonicalRoot);
}

// Works in two passes: the first groups the files by logical name, the second makes an entry for
// each name that has a single file. A clash can only be seen once all files are grouped.
ContentScan ScanContent(const fs::path& root)
{
    ContentScan scan;
    std::error_code error;
    fs::path canonicalRoot = fs::canonical(root, error);
    if (error || !fs::is_directory(canonicalRoot, error))
    {
        ENGINE_LOG_ERROR("Content root '", root.string(), "' cannot be opened; the content index is empty");
        // The canonicalRoot is still empty here, which is how MakeContentIndex tells a root that
        // cannot be opened from an empty tree.
        return scan;
    }
    scan.canonicalRoot = canonicalRoot;

    // Holds pointers into found, which must not be changed while this map is in use. The map's
    // order by name also becomes the order of the entries, which ReadContentIndex requires of an
    // index.
    std::map<std::string, std::vector<const FoundFile*>> filesByName;
    const std::vector<FoundFile> found = WalkContent(canonicalRoot, error);
    // A walk that stopped early is logged, and the files found up to then are still indexed.
    if (error)
        ENGINE_LOG_ERROR("Content root '", root.string(), "' could not be read in full: ", error.message());
    for (const FoundFile& file : found)
    {
        const std::string name = NameOf(file.relative);
        if (!Resources::IsValidName(name))
        {
            ENGINE_LOG_WARNING("Content file ", Resources::Quote(file.relative.generic_string()),
                               " is left out of the content index: its path is no valid asset name");
            continue;
        }
        filesByName[name].push_back(&file);
    }

    for (const auto& [name, files] : filesByName)
    {
        // Rifle.json and Rifle.png in one folder both give the name "Rifle". Neither is chosen:
        // the name goes to refused, with both files in the reason.
        if (files.size() > 1)
        {
            std::string list;
            for (const FoundFile* file : files)
                list += (list.empty() ? "" : ", ") + file->relative.generic_string();
            std::string reason = "it names more than one file (" + list + ")";
            ENGINE_LOG_ERROR("Content error: asset '", name, "' is refused: ", reason);
            scan.refused.emplace(name, std::move(reason));
            continue;
        }
        // Named under the root as given, so that messages and loaders see "content/Game/Rifle.json".
        const fs::path file = root / files.front()->relative;
        // The walk keeps links to files, so a link inside the tree may point elsewhere; it is
        // resolved here, before the file is opened.
        if (!IsUnderContentRoot(file, canonicalRoot))
        {
            std::string reason = "its file leads outside the content root";
            ENGINE_LOG_ERROR("Content error: asset '", name, "' is refused: ", reason);
            scan.refused.emplace(name, std::move(reason));
            continue;
        }

        ContentEntry entry;
        entry.name = name;
        entry.file = file;
        // The optional holds a value because WalkContent keeps only files that have a kind, and
        // the extension is unchanged.
        entry.kind = *ContentKindOf(file);
        entry.size = files.front()->size;
        if (entry.kind == ContentKind::Binary)
            entry.assetType = std::string(BinaryAssetTypeOf(file));
        if (entry.kind == ContentKind::Json)
        {
            const std::optional<std::string> text = ReadContentFile(file);
            ContentJson parsed = text ? ParseContentJson(*text) : ContentJson{};
            if (!text)
                ENGINE_LOG_WARNING("Content file '", file.string(), "' cannot be indexed: it cannot be read");
            else if (!parsed.document)
                ENGINE_LOG_WARNING("Content file '", file.string(), "' cannot be indexed: ", parsed.error);
            // A document that could not be read or parsed becomes a null value, which is no
            // object. The file still gets its entry, with no type and no labels.
            const Json document = parsed.document ? std::move(*parsed.document) : Json();
            if (document.is_object())
            {
                if (const auto type = document.find("assetType"); type != document.end() && type->is_string())
                    entry.assetType = type->get<std::string>();
                if (const auto labels = document.find("labels"); labels != document.end() && !labels->is_array())
                {
                    ENGINE_LOG_WARNING("Content file '", file.string(), "': \"labels\" is not a list; ignored");
                }
                else if (labels != document.end())
                {
                    for (const auto& label : *labels)
                    {
                        if (label.is_string())
                            entry.labels.push_back(label.get<std::string>());
                        else
                            ENGINE_LOG_WARNING("Content file '", file.string(), "': a label that is not text (",
                                               label.dump(), ") is ignored");
                    }
                }
            }
        }
        scan.entries.push_back(std::move(entry));
    }
    return scan;
}

std::optional<std::string> MakeContentIndex(const fs::path& root, std::string& error)
{
    const ContentScan scan = ScanContent(root);
    if (scan.canonicalRoot.empty())
    {
        error = Concat("the content root '", root.string(), "' cannot be opened");
        return std::nullopt;
    }
    if (!scan.refused.empty())
    {
        // The map is ordered, so the same tree reports the same name first. One refused name is
        // enough to give no index.
        const auto& [name, reason] = *scan.refused.begin();
        error = Concat("asset '", name, "' is refused: ", reason);
        return std::nullopt;
    }
    Json files = Json::array();
    for (const ContentEntry& entry : scan.entries)
    {
        const std::optional<std::vector<std::uint8_t>> bytes =
            ReadContentBytes(entry.file, Resources::MaxBinaryFileBytes);
        const std::string hash = bytes ? HashOf(*bytes) : std::string();
        // An empty hash covers a failed read, a file over the limit and a digest that could not be
        // computed.
        if (hash.empty())
        {
            error = Concat("'", entry.file.string(), "' cannot be read, or is larger than ",
                           Resources::MaxBinaryFileBytes >> 20, " MiB");
            return std::nullopt;
        }
        Json item = Json::object();
        item["name"] = entry.name;
        item["file"] = entry.file.lexically_relative(root).generic_string();
        item["type"] = entry.assetType;
        item["labels"] = entry.labels;
        // The size is that of the bytes just hashed, not the one the walk saw, so size and hash
        // describe the same content even if the file changed in between.
        item["size"] = bytes->size();
        item["sha256"] = hash;
        files.push_back(std::move(item));
    }
    Json document = Json::object();
    document["files"] = std::move(files);
    return document.dump(2) + "\n";
}

// Has three outcomes: present is false when there is no root or index; present with a problem when
// the index cannot be used; present with a scan when it fits the tree.
ContentIndexRead ReadContentIndex(const fs::path& root)
{
    ContentIndexRead read;
    std::error_code error;
    const fs::path canonicalRoot = fs::canonical(root, error);
    if (error || !fs::is_directory(canonicalRoot, error))
        return read;
    const fs::path indexFile = canonicalRoot / ContentIndexFileName;
    if (!fs::exists(indexFile, error))
        return read;
    read.present = true;
    // The time the files are held against further down; a failure here is reported together with a
    // failed read.
    const fs::file_time_type indexWritten = fs::last_write_time(indexFile, error);
    const std::optional<std::string> text = ReadContentFile(indexFile);
    if (error || !text)
    {
        read.problem = "it cannot be read";
        return read;
    }
    const ContentJson parsed = ParseContentJson(*text);
    if (!parsed.document)
    {
        read.problem = "it is malformed: " + parsed.error;
        return read;
    }
    const Json& document = *parsed.document;
    // A document that is no object gives the same end iterator as a missing member, so one test
    // handles both.
    const auto files = document.is_object() ? document.find("files") : document.end();
    if (files == document.end() || !files->is_array())
    {
        read.problem = "it is malformed: it has no \"files\" list";
        return read;
    }

    ContentScan scan;
    scan.canonicalRoot = canonicalRoot;
    for (const Json& item : *files)
    {
        std::string problem;
        std::optional<ContentEntry> entry = item.is_object() ? ReadListedFile(item, root, problem) : std::nullopt;
        if (!entry)
        {
            // The problem is still empty when the item was no object, since ReadListedFile was not
            // called for it.
            read.problem = "it is malformed: " + (problem.empty() ? std::string("an entry is not an object") : problem);
            return read;
        }
        // Names must rise strictly, so comparing with the last entry finds both faults: after "A",
        // "C" a "B" is out of order, and a second "C" is a duplicate.
        if (!scan.entries.empty() && scan.entries.back().name >= entry->name)
        {
            read.problem = Concat("it is malformed: its entry ", Resources::Quote(entry->name),
                                  " is out of order or listed twice");
            return read;
        }
        scan.entries.push_back(std::move(*entry));
    }

    // The tree must be what the index lists, and unchanged since it was written.
    const std::vector<FoundFile> found = WalkContent(canonicalRoot, error);
    if (error)
    {
        read.problem = "the content folder could not be read in full: " + error.message();
        return read;
    }
    // Starts with every file found; each match below is taken out, so what remains at the end is
    // missing from the index.
    std::map<std::string, const FoundFile*, std::less<>> foundByFile;
    for (const FoundFile& file : found)
        foundByFile.emplace(file.relative.generic_string(), &file);
    for (const ContentEntry& entry : scan.entries)
    {
        const std::string relative = entry.file.lexically_relative(root).generic_string();
        const auto match = foundByFile.find(relative);
        if (match == foundByFile.end())
        {
            read.problem = Concat("it is stale: it lists '", relative, "', which is not there");
            return read;
        }
        // Sizes are compared before times, as a different size proves a change whatever the clock
        // says.
        if (match->second->size != entry.size)
        {
            read.problem = Concat("it is stale: '", relative, "' is ", match->second->size, " bytes, it lists ",
                                  entry.size);
            return read;
        }
        // An equal time is accepted, so a file stamped in the same clock step as the index does
        // not make it stale.
        if (match->second->written > indexWritten)
        {
            read.problem = Concat("it is stale: '", relative, "' was written after it");
            return read;
        }
        foundByFile.erase(match);
    }
    if (!foundByFile.empty())
    {
        read.problem = Concat("it is stale: '", foundByFile.begin()->first, "' is not in it");
        return read;
    }
    // Set only after all checks have passed, so a result never has both a scan and a problem.
    read.scan = std::move(scan);
    return read;
}

bool MatchesContentIndex(const ContentEntry& entry, std::span<const std::uint8_t> bytes, std::string& actual)
{
    // With no listed hash nothing is computed and actual is left as it was.
    if (entry.sha256.empty())
        return true;
    // If the digest cannot be computed, actual is empty and cannot equal the listed hash, so the
    // bytes count as not matching.
    actual = HashOf(bytes);
    return actual == entry.sha256;
}

} // namespace engine
