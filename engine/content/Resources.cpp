/*
 * Turns logical asset names into shared, cached assets. Construction fills an index of names from
 * the generated content index or, failing that, from a folder scan. LoadAny checks a name,
 * consults the cache, stops cycles and passes the entry to ReadAsset, which verifies the file and
 * picks a binary reader, a sheet loader, a JSON loader or plain text. A loader may call back for
 * further assets while it runs; the loading set and the uses pointer in State carry that nesting,
 * and both are put back when each load ends.
 */
#include "engine/content/Resources.h"

#include "engine/base/Assert.h"
#include "engine/base/Log.h"
#include "engine/content/AudioClip.h"
#include "engine/content/ContentFiles.h"
#include "engine/content/ContentIndex.h"
#include "engine/content/JsonAssetLoader.h"
#include "engine/content/Mesh.h"
#include "engine/content/NavMeshData.h"
#include "engine/content/SpriteAtlas.h"
#include "engine/content/TextAsset.h"
#include "engine/content/Texture.h"
#include "engine/serial/Json.h"
#include "engine/serial/Sheets.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <map>
#include <set>
#include <system_error>

namespace engine
{

namespace fs = std::filesystem;

namespace
{

// Quote shows at most this many bytes of a name, so an overlong one cannot flood a log line.
constexpr std::size_t MaxQuotedLength = 120;

// Plain ASCII ranges instead of isalnum, so the answer does not depend on the locale and a
// negative char is simply refused.
[[nodiscard]] bool IsNameCharacter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
}

// Why a name is refused, or none for a good one.
[[nodiscard]] std::optional<std::string_view> RefusalReason(std::string_view name)
{
    // The reasons are string literals, so the returned views stay valid after the call.
    if (name.empty())
        return "the name is empty";
    if (name.front() == '/')
        return "an absolute path is not an asset name";
    std::size_t start = 0;
    while (true)
    {
        // For "UI/Icons/" the third turn starts at the end of the string and finds an empty
        // segment, so a trailing slash is refused just as a doubled one is.
        const std::size_t slash = name.find('/', start);
        const std::string_view segment =
            name.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
        if (segment.empty())
            return "it has an empty segment";
        if (segment == "." || segment == "..")
            return "'.' and '..' segments are not allowed";
        if (segment.size() > Resources::MaxSegmentLength)
            return "a segment is longer than 64 characters";
        if (!std::all_of(segment.begin(), segment.end(), IsNameCharacter))
            return "segments hold only A-Z, a-z, 0-9, '_' and '-'";
        if (slash == std::string_view::npos)
            return std::nullopt;
        start = slash + 1;
    }
}

// The engine's binary formats: the reader of each type a binary file's extension reads as (BinaryAssetTypeOf).
struct BinaryFormat
{
    std::string_view assetType;
    // Returns null with error filled when the bytes cannot be read. A plain function pointer, so
    // the table below can be constexpr.
    std::shared_ptr<Asset> (*read)(FileBytes bytes, std::string& error);
};

// Gives readers of different asset types one signature. The reader is a template argument, so each
// instance is an ordinary function whose address fits the table. error is overwritten on success
// too.
template <typename T, BinaryRead<T> (*Read)(FileBytes)>
[[nodiscard]] std::shared_ptr<Asset> ReadAs(FileBytes bytes, std::string& error)
{
    BinaryRead<T> read = Read(bytes);
    error = std::move(read.error);
    return std::move(read.asset);
}

// A row is found by comparing its type name with what BinaryAssetTypeOf returns for a file, so a
// new format needs both to agree.
constexpr BinaryFormat BinaryFormats[] = {
    {Texture::StaticTypeName, &ReadAs<Texture, ReadPngTexture>},
    {AudioClip::StaticTypeName, &ReadAs<AudioClip, ReadWavClip>},
    {Mesh::StaticTypeName, &ReadAs<Mesh, ReadMesh>},
    {NavMeshData::StaticTypeName, &ReadAs<NavMeshData, ReadNavMesh>},
};

// Null when the extension has no binary type or no row carries that type.
[[nodiscard]] const BinaryFormat* BinaryFormatOf(const fs::path& file)
{
    const std::string_view assetType = BinaryAssetTypeOf(file);
    for (const BinaryFormat& format : BinaryFormats)
    {
        if (!assetType.empty() && assetType == format.assetType)
            return &format;
    }
    return nullptr;
}

// Runs a loader (load makes the asset) so that whatever it throws, or a null without a reason, fails the load with
// one error line: failureText names the path and type, loaderName the loader ("the Hero loader").
template <typename TLoad>
[[nodiscard]] std::shared_ptr<Asset> RunLoader(const TLoad& load, const AssetLoadContext& context,
                                               std::string_view failureText, std::string_view loaderName,
                                               std::string_view madeNothing)
{
    try
    {
        // A loader that has already given its reason through the context sets failureReported; the
        // general line is for one that returns null silently, so a failure is not logged twice.
        std::shared_ptr<Asset> asset = load();
        if (!asset && !context.failureReported)
            context.ReportFailure(madeNothing);
        return asset;
    }
    catch (const std::exception& exception)
    {
        ENGINE_LOG_ERROR(failureText, ": ", loaderName, " failed on '", context.file.string(), "': ", exception.what());
    }
    catch (...)
    {
        ENGINE_LOG_ERROR(failureText, ": ", loaderName, " failed on '", context.file.string(),
                         "' with something that is not an exception");
    }
    return nullptr;
}

} // namespace

// The maps use std::less<> so that a string_view can be looked up without building a string first.
struct Resources::State
{
    fs::path canonicalRoot; // empty when the root could not be opened
    // Filled by BuildIndex during construction and not changed afterwards, so references and
    // pointers to its entries hold while loaders run and nest.
    std::map<std::string, ContentEntry, std::less<>> index;
    std::map<std::string, std::string, std::less<>> refused; // logical path -> why it is not loadable
    std::map<std::string, JsonAssetLoader, std::less<>> loaders;
    std::map<std::string, SheetAssetLoader, std::less<>> sheetLoaders; // by logical path
    // Holds one owning reference per asset, which is why UnloadUnused reads a count of 1 as
    // unused.
    std::map<std::string, std::shared_ptr<Asset>, std::less<>> cache;
    // Paths whose loaders are running, so that an asset referring back to itself fails instead of recursing
    // until the stack runs out.
    std::set<std::string, std::less<>> loading;
    // What the innermost load under way has loaded so far; null outside a loader.
    std::vector<std::weak_ptr<const Asset>>* uses = nullptr;
};

Resources::Resources(fs::path root)
    : m_Root(std::move(root))
    , m_State(std::make_unique<State>())
{
    BuildIndex();
    RegisterSpriteAtlas(*this);
}

// Makes its own index and cache for the new root and then copies the other's loaders over the
// built-in registration. The copies are separate: a type registered later in one is not known to
// the other.
Resources::Resources(fs::path root, const Resources& readersOf)
    : Resources(std::move(root))
{
    m_State->loaders = readersOf.m_State->loaders;
    m_State->sheetLoaders = readersOf.m_State->sheetLoaders;
}

// Defaulted here, where State is complete, because unique_ptr needs the whole type to delete it.
Resources::~Resources() = default;

void Resources::BuildIndex()
{
    ContentIndexRead generated = ReadContentIndex(m_Root);
    ContentScan scan;
    if (generated.scan)
    {
        scan = std::move(*generated.scan);
    }
    else
    {
        // A root without an index is an ordinary case and is just noted; an index that is there
        // but cannot be used is a warning with its reason.
        if (!generated.present)
            ENGINE_LOG("Content root '", m_Root.string(), "' has no generated content index; it is scanned");
        else
            ENGINE_LOG_WARNING("Content index '", (m_Root / ContentIndexFileName).string(), "' is not used: ",
                               generated.problem, "; the content folder is scanned instead (a build makes it again)");
        scan = ScanContent(m_Root);
    }
    m_State->canonicalRoot = std::move(scan.canonicalRoot);
    m_State->refused = std::move(scan.refused);
    for (ContentEntry& entry : scan.entries)
    {
        // The key is a copy of its own, because entry itself is moved into the map by the same
        // call. If a name came twice, emplace would keep the first.
        std::string name = entry.name;
        m_State->index.emplace(std::move(name), std::move(entry));
    }
}

// A second registration for the same type replaces the first. Assets already cached are not
// rebuilt; the new loader serves later loads.
void Resources::RegisterJsonType(std::string assetType, JsonAssetLoader loader)
{
    m_State->loaders.insert_or_assign(std::move(assetType), std::move(loader));
}

// Keyed by the asset's full logical path, since a CSV file names no type of its own: each
// registration serves one sheet.
void Resources::RegisterSheetType(std::string path, SheetAssetLoader loader)
{
    m_State->sheetLoaders.insert_or_assign(std::move(path), std::move(loader));
}

// expectedType does not choose how the file is read; it words the errors and is passed on to the
// loader, and the asset is cached under its path whatever its type. The name is checked first, so
// a malformed one never reaches the maps.
std::shared_ptr<Asset> Resources::LoadAny(std::string_view path, std::string_view expectedType)
{
    if (const auto reason = RefusalReason(path))
    {
        ENGINE_LOG_ERROR(FailureText(path, expectedType), ": the name is refused: ", *reason);
        return nullptr;
    }
    if (const auto cached = m_State->cache.find(path); cached != m_State->cache.end())
    {
        if (cached->second->IsUsable())
        {
            // A cached hit counts as a use as well; otherwise the outer asset's list would depend
            // on what happened to be loaded earlier.
            if (m_State->uses != nullptr)
                m_State->uses->push_back(cached->second);
            return cached->second;
        }
        // Spent with the world its contents lived in: built again below, while its holders keep theirs.
        std::shared_ptr<Asset> spent = std::move(cached->second);
        // spent still holds the asset here, so if this was the last reference its destructor runs
        // after the map has been changed, not during the erase.
        m_State->cache.erase(cached);
    }
    if (const auto refused = m_State->refused.find(path); refused != m_State->refused.end())
    {
        ENGINE_LOG_ERROR(FailureText(path, expectedType), ": ", refused->second);
        return nullptr;
    }
    const auto entry = m_State->index.find(path);
    if (entry == m_State->index.end())
    {
        ENGINE_LOG_ERROR(FailureText(path, expectedType), ": there is no such asset under '", m_Root.string(), "'");
        return nullptr;
    }
    // When A loads B and B loads A, the inner call for A arrives here: A is not cached until its
    // own loader returns. B's loader then gets null and decides what to make of it.
    if (m_State->loading.contains(path))
    {
        ENGINE_LOG_ERROR(FailureText(path, expectedType), ": it refers to itself through the assets it loads");
        return nullptr;
    }

    const std::string name = entry->first;
    // Weak references, so being listed as a use neither keeps an asset alive nor raises the count
    // UnloadUnused looks at.
    std::vector<std::weak_ptr<const Asset>> uses;
    std::vector<std::weak_ptr<const Asset>>* const outerUses = m_State->uses;
    std::shared_ptr<Asset> asset;
    {
        // Undone however the read ends, so no later load finds this path under way or writes into uses.
        struct UnderWay
        {
            State& state;
            const std::string& name;
            std::vector<std::weak_ptr<const Asset>>* outerUses;
            ~UnderWay()
            {
                state.uses = outerUses;
                state.loading.erase(name);
            }
        } underWay{*m_State, name, outerUses};
        // The guard already exists at this point, so a throwing insert is undone too; erasing a
        // name that is not in the set does nothing.
        m_State->loading.insert(name);
        m_State->uses = &uses;
        asset = ReadAsset(entry->second, expectedType);
    }
    // A failure is neither cached nor recorded as a use, so the next call for this path reads the
    // file again.
    if (!asset)
        return nullptr;
    asset->m_Path = name;
    // The guard has already pointed State::uses back at the outer list, so nothing can write into
    // this one while it is moved.
    asset->m_Uses = std::move(uses);
    m_State->cache.insert_or_assign(name, asset);
    // Recorded for the direct requester alone: when A loads B and B loads C, C goes into B's list
    // and B into A's.
    if (outerUses != nullptr)
        outerUses->push_back(asset);
    return asset;
}

// Runs from the outside in: where the file lies, its size, its match with the index, and then its
// content by kind. Each step logs its own reason before returning null.
std::shared_ptr<Asset> Resources::ReadAsset(const ContentEntry& entry, std::string_view expectedType)
{
    const std::string fileText = entry.file.string();
    // Checked again at load: the file may have been swapped for a link since the index was built.
    if (!IsUnderContentRoot(entry.file, m_State->canonicalRoot))
    {
        ENGINE_LOG_ERROR(FailureText(entry.name, expectedType), ": its file '", fileText,
                         "' leads outside the content root");
        return nullptr;
    }
    // Everything below works on this one buffer, so the bytes compared with the index are the same
    // ones that are parsed; a second read could return others.
    const std::optional<std::vector<std::uint8_t>> bytes = ReadContentBytes(entry.file, MaxBinaryFileBytes);
    if (!bytes)
    {
        ENGINE_LOG_ERROR(FailureText(entry.name, expectedType), ": '", fileText, "' cannot be read, or is larger than ",
                         MaxBinaryFileBytes >> 20, " MiB");
        return nullptr;
    }
    // A file changed behind the generated index would load as what the index says it is, its type and labels
    // included: it is refused until a build makes the index again.
    if (std::string actual; !MatchesContentIndex(entry, *bytes, actual))
    {
        ENGINE_LOG_ERROR(FailureText(entry.name, expectedType), ": '", fileText,
                         "' does not match the content index (its SHA-256 is ", actual.empty() ? "unknown" : actual,
                         ", the index lists ", entry.sha256, "); a build makes the index again");
        return nullptr;
    }
    if (entry.kind == ContentKind::Binary)
        return ReadBinaryAsset(entry, *bytes, expectedType);
    std::string text = ContentTextOf(*bytes);
    // A CSV file without a loader for its path is no error: it falls through and becomes a
    // TextAsset.
    if (entry.kind == ContentKind::Csv)
    {
        if (const auto sheetLoader = m_State->sheetLoaders.find(entry.name); sheetLoader != m_State->sheetLoaders.end())
            return ReadSheetAsset(entry, text, sheetLoader->second, expectedType);
    }
    if (entry.kind != ContentKind::Json)
        return std::make_shared<TextAsset>(std::move(text));

    ContentJson parsed = ParseContentJson(text);
    if (!parsed.document)
    {
        ENGINE_LOG_ERROR(FailureText(entry.name, expectedType), ": '", fileText, "': ", parsed.error);
        return nullptr;
    }
    const Json& document = *parsed.document;
    // A top level that is not an object, such as an array, is treated like an object without the
    // member: both yield end() and the file is kept as its raw text.
    const auto typeMember = document.is_object() ? document.find("assetType") : document.end();
    if (typeMember == document.end())
        return std::make_shared<TextAsset>(std::move(text));
    if (!typeMember->is_string())
    {
        ENGINE_LOG_ERROR(FailureText(entry.name, expectedType), ": '", fileText, "': \"assetType\" is not text");
        return nullptr;
    }
    // Refers into the parsed document, which lives until this function returns and so outlasts the
    // loader's run.
    const std::string& assetType = typeMember->get_ref<const std::string&>();
    const auto loader = m_State->loaders.find(assetType);
    // A type registered with an empty loader counts as unread; calling it would throw.
    if (loader == m_State->loaders.end() || !loader->second)
    {
        ENGINE_LOG_ERROR(FailureText(entry.name, expectedType), ": '", fileText, "' has assetType '", assetType,
                         "', which no loader reads");
        return nullptr;
    }
    // A copy: a loader may register types while it runs.
    const JsonAssetLoader load = loader->second;
    const AssetLoadContext context{entry.name, entry.file, *this, expectedType};
    const std::string loaderName = Concat("the ", assetType, " loader");
    return RunLoader([&] { return load(document, context); }, context, FailureText(entry.name, expectedType),
                     loaderName, Concat(loaderName, " made nothing of it"));
}

std::shared_ptr<Asset> Resources::ReadBinaryAsset(const ContentEntry& entry, FileBytes bytes,
                                                  std::string_view expectedType)
{
    const BinaryFormat* format = BinaryFormatOf(entry.file);
    // The entry's kind and BinaryFormatOf must agree on which extensions are binary; this catches
    // a format known to one and not to the other.
    if (!ENGINE_ASSERT(format != nullptr, "a binary entry has a binary extension"))
        return nullptr;
    const AssetLoadContext context{entry.name, entry.file, *this, expectedType};
    const std::string readerName = Concat("the ", format->assetType, " reader");
    return RunLoader(
        [&] {
            std::string error;
            std::shared_ptr<Asset> asset = format->read(bytes, error);
            // The reader knows nothing of the context, so its reason is reported here; that also
            // sets failureReported, and RunLoader adds no second line.
            if (!asset)
                context.ReportFailure(error);
            return asset;
        },
        context, FailureText(entry.name, expectedType), readerName, Concat(readerName, " made nothing of it"));
}

std::shared_ptr<Asset> Resources::ReadSheetAsset(const ContentEntry& entry, std::string_view text,
                                                 const SheetAssetLoader& loader, std::string_view expectedType)
{
    const SheetReadResult sheet = ParseCsvSheet(text, entry.file.string());
    // A sheet that does not parse fails here, so a sheet loader is never called without rows.
    if (!sheet.rows)
    {
        ENGINE_LOG_ERROR(FailureText(entry.name, expectedType), ": ", sheet.error);
        return nullptr;
    }
    // A copy: a loader may register types while it runs.
    const SheetAssetLoader load = loader;
    const AssetLoadContext context{entry.name, entry.file, *this, expectedType};
    return RunLoader([&] { return load(*sheet.rows, context); }, context, FailureText(entry.name, expectedType),
                     "the sheet loader", "its sheet loader made nothing of it");
}

// Goes through the cache like other loads, but hands back a string of its own, which stays valid
// after the asset is unloaded.
std::optional<std::string> Resources::LoadText(std::string_view path)
{
    const std::shared_ptr<TextAsset> text = Load<TextAsset>(path);
    if (!text)
        return std::nullopt;
    return text->Text();
}

// Drops the cache's reference and nothing more: holders keep their asset, and a later load builds
// a second one beside it. False means the path was not cached.
bool Resources::Unload(std::string_view path)
{
    const auto cached = m_State->cache.find(path);
    if (cached == m_State->cache.end())
        return false;
    // Taken out before it is released: an asset's destructor may release others held in the cache.
    std::shared_ptr<Asset> released = std::move(cached->second);
    m_State->cache.erase(cached);
    return true;
}

// Repeats until a pass drops nothing, because releasing one asset can free another. If A holds B
// and nothing else holds either, the first pass drops A (B's count is 2), the second drops B, the
// third finds nothing, and the result is 2.
std::size_t Resources::UnloadUnused()
{
    std::size_t dropped = 0;
    bool droppedAny = true;
    while (droppedAny)
    {
        droppedAny = false;
        // Destroyed at the end of each pass, once the iteration is over, so an asset's destructor
        // cannot disturb the iterator; the counts it lowers are seen by the next pass.
        std::vector<std::shared_ptr<Asset>> released;
        for (auto it = m_State->cache.begin(); it != m_State->cache.end();)
        {
            if (it->second.use_count() == 1)
            {
                released.push_back(std::move(it->second));
                it = m_State->cache.erase(it);
                ++dropped;
                droppedAny = true;
            }
            else
            {
                ++it;
            }
        }
    }
    return dropped;
}

// Answers from the index without touching the file, so true does not promise that a load succeeds.
// A malformed name is logged as an error here, where FindEntry silently returns null.
bool Resources::Exists(std::string_view path) const
{
    return CheckName(path) && m_State->index.contains(path);
}

// The pointer leads into the index and stays valid as long as this Resources does.
const ContentEntry* Resources::FindEntry(std::string_view path) const
{
    if (!IsValidName(path))
        return nullptr;
    const auto entry = m_State->index.find(path);
    return entry == m_State->index.end() ? nullptr : &entry->second;
}

// Sorted by name, as the map keeps its keys.
std::vector<std::string> Resources::Names() const
{
    std::vector<std::string> names;
    names.reserve(m_State->index.size());
    for (const auto& [name, entry] : m_State->index)
        names.push_back(name);
    return names;
}

// Goes through the whole index and compares labels exactly, case included; the result is in name
// order.
std::vector<std::string> Resources::NamesWithLabel(std::string_view label) const
{
    std::vector<std::string> names;
    for (const auto& [name, entry] : m_State->index)
    {
        if (std::find(entry.labels.begin(), entry.labels.end(), label) != entry.labels.end())
            names.push_back(name);
    }
    return names;
}

bool Resources::IsValidName(std::string_view name)
{
    return !RefusalReason(name).has_value();
}

// The same rules as for a segment inside a path. '.' and '..' need no test of their own, since a
// dot is not a name character, and neither is a slash.
bool Resources::IsValidSegment(std::string_view segment)
{
    return !segment.empty() && segment.size() <= MaxSegmentLength &&
           std::all_of(segment.begin(), segment.end(), IsNameCharacter);
}

// The logging counterpart of IsValidName; the name is quoted because a refused one may hold
// control characters.
bool Resources::CheckName(std::string_view name)
{
    const auto reason = RefusalReason(name);
    if (reason)
        ENGINE_LOG_ERROR("Asset name ", Quote(name), " is refused: ", *reason);
    return !reason;
}

// Makes any bytes printable on one log line: a newline becomes \x0A and a backslash is doubled, so
// an escape cannot be confused with the same characters in the name.
std::string Resources::Quote(std::string_view name)
{
    std::string quoted = "'";
    const std::size_t shown = std::min(name.size(), MaxQuotedLength);
    for (std::size_t i = 0; i < shown; ++i)
    {
        // Through unsigned char the value stays within 0 to 255; a negative char would be widened
        // and need more than two hex digits.
        const auto byte = static_cast<unsigned char>(name[i]);
        if (byte == '\\')
        {
            quoted += "\\\\";
        }
        else if (byte < 0x20 || byte >= 0x7F)
        {
            // Backslash, x, two digits and the terminating zero.
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
            quoted += escaped;
        }
        else
        {
            quoted += static_cast<char>(byte);
        }
    }
    // A name of 200 bytes ends after its first 120 with '... (200 bytes), so the cut is visible
    // and the true length is known.
    if (shown < name.size())
        quoted += Concat("'... (", name.size(), " bytes)");
    else
        quoted += "'";
    return quoted;
}

std::string AssetLoadContext::FileLabel() const
{
    return ContentFileLabel(file, resources.Root());
}

void AssetLoadContext::ReportFailure(std::string_view reason) const
{
    // Read by RunLoader after the loader returns, so it must be set on the same context object the
    // loader was given.
    failureReported = true;
    ENGINE_LOG_ERROR(Resources::FailureText(path, expectedType), ": '", file.string(), "': ", reason);
}

void WarnUnknownMembers(const AssetLoadContext& context, const Json& document,
                        std::initializer_list<std::string_view> read)
{
    // A document that is not an object has no keys to compare. Unknown keys bring warnings alone;
    // the load goes on.
    if (!document.is_object())
        return;
    const std::string label = context.FileLabel();
    for (const auto& [key, value] : document.items())
    {
        if (key != "assetType" && key != "labels" && std::find(read.begin(), read.end(), key) == read.end())
            ENGINE_LOG_WARNING(label, ": ", key, ": unknown key");
    }
}

// The common start of the load errors; callers append a colon and the reason.
std::string Resources::FailureText(std::string_view path, std::string_view expectedType)
{
    return Concat("Asset ", Quote(path), " cannot be loaded as ", expectedType);
}

// Logs and changes nothing: the asset stays cached under its path with the type it has.
void Resources::ReportWrongType(std::string_view path, std::string_view expectedType, const Asset& found) const
{
    ENGINE_LOG_ERROR(FailureText(path, expectedType), ": it is a ", found.TypeName());
}

} // namespace engine
