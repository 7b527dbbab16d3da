#pragma once

#include "engine/async/Awaitables.h"
#include "engine/async/Task.h"
#include "engine/content/AssetLoadError.h"
#include "engine/serial/Asset.h"
#include "engine/serial/IAssetSource.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine
{

class Resources;

// What a loader is told about the file it reads.
struct AssetLoadContext
{
    std::string_view path; // logical path, "Game/Weapons/Rifle"
    const std::filesystem::path& file; // the file on disk, for messages
    Resources& resources; // for the assets this one refers to
    std::string_view expectedType = "Asset"; // what the load was asked for, for messages
    // Set by ReportFailure; a loader that gives none without it gets a line of Resources' own.
    mutable bool failureReported = false;

    // "Game/Weapons/Rifle.json": the file relative to the content root, for the warnings a loader writes.
    [[nodiscard]] std::string FileLabel() const;
    // Logs why the document makes no asset, in the words of every failed load: the path, the type asked for and
    // the file, then the reason. Call it once, then give none.
    void ReportFailure(std::string_view reason) const;
};

// Builds an asset from a JSON document (see JsonAssetLoader.h, which the loaders include).
class JsonAssetLoader;
// Builds an asset from the cells of a CSV file (a configuration table); null when the cells make none (the loader
// says why through context.ReportFailure).
using SheetAssetLoader = std::function<std::shared_ptr<Asset>(const std::vector<std::vector<std::string>>& rows,
                                                              const AssetLoadContext& context)>;

enum class ContentKind : std::uint8_t
{
    Json,
    Text, // .txt
    Csv,
    // Read by the engine's own readers, by extension: .png (Texture), .wav (AudioClip), .mesh (Mesh), .navmesh
    // (NavMeshData).
    Binary,
};

// One addressable file of the content tree, as the content index lists it.
struct ContentEntry
{
    std::string name; // logical path, "Configurations/HeroesConfig"
    std::filesystem::path file;
    ContentKind kind = ContentKind::Text;
    // The JSON "assetType", or the type a binary file's extension reads as; empty for text, CSV and JSON documents
    // without one (those load as TextAsset).
    std::string assetType;
    std::vector<std::string> labels; // the JSON "labels", in file order
    std::uintmax_t size = 0; // bytes
    // The SHA-256 of the file's bytes (lower-case hexadecimal) when the entry comes from the generated index, which
    // the file must still have when it is read; empty for a scanned tree.
    std::string sha256;
};

// (last path segment, asset) pairs of a label load, in logical path order.
template <typename T>
using NamedAssets = std::vector<std::pair<std::string, std::shared_ptr<T>>>;

/// The content tree under one root folder, addressed by logical path without extension. Loading the same path
/// again gives the same shared asset while anything holds it (or until UnloadUnused), as long as it is usable
/// (Asset::IsUsable): a cached template whose world has ended is built again. A load that fails gives none and
/// logs one line naming the path and the type that was expected.
/// Logical paths are "/"-separated segments of `[A-Za-z0-9_-]{1,64}`; every path is checked against that and
/// against the index before anything is read, so a name that comes from outside (a server sheet, a table row)
/// never reaches the file system unless it names an indexed file under the root. Main thread only.
class Resources final : public IAssetSource
{
public:
    static constexpr std::size_t MaxSegmentLength = 64;
    // A binary file larger than this is refused unread (the largest the content tools make is a few megabytes).
    static constexpr std::uintmax_t MaxBinaryFileBytes = 256u << 20;

    // Takes the content index from the generated root/index.json when it matches the tree (ReadContentIndex), else
    // scans the root (a present index that is not used is warned about, naming it and why). A root that does not
    // exist gives an empty index (logged).
    // Sprite atlases ("SpriteAtlas" documents) and the binary kinds are read from the start.
    explicit Resources(std::filesystem::path root);
    // Another content tree (an asset bundle's files, unpacked) read with the asset types registered on readersOf so
    // far: its assets load as the same types as the game's own, and their references resolve inside this tree.
    Resources(std::filesystem::path root, const Resources& readersOf);
    ~Resources();
    Resources(const Resources&) = delete;
    Resources& operator=(const Resources&) = delete;

    // JSON files name their type in a top-level "assetType" member; the loader registered under that name builds
    // them. A later registration under the same name replaces the earlier one.
    void RegisterJsonType(std::string assetType, JsonAssetLoader loader);
    // A CSV file has no room to name its type, so its type is given by its logical path: the file at that path
    // loads through the loader, its cells read as ParseCsvSheet reads them; a CSV file at any other path loads as
    // TextAsset. A later registration for the same path replaces the earlier one; an asset already loaded stays
    // as it was loaded.
    void RegisterSheetType(std::string path, SheetAssetLoader loader);

    // Typed loads (Load<T>) come from IAssetSource.
    // Untyped: none (logged, naming expectedType) when the path is refused, missing or unreadable.
    [[nodiscard]] std::shared_ptr<Asset> LoadAny(std::string_view path,
                                                 std::string_view expectedType = "Asset") override;
    // The text of a text resource; none (logged) as for Load<TextAsset>.
    [[nodiscard]] std::optional<std::string> LoadText(std::string_view path);

    // Loads on a later frame (never inside the call), so it needs the calling thread's world. The task faults
    // with an AssetLoadError naming the path and T when the load fails (the reason is logged as for Load).
    template <typename T>
    [[nodiscard]] Task<std::shared_ptr<T>> LoadAsync(std::string path);

    // Every asset carrying the label, as T, in logical path order; one that fails to load or is no T is logged
    // and left out, so one broken file does not take its siblings with it.
    template <typename T>
    [[nodiscard]] NamedAssets<T> LoadAllWithLabel(std::string_view label);
    // The same on a later frame.
    template <typename T>
    [[nodiscard]] Task<NamedAssets<T>> LoadAllWithLabelAsync(std::string label);

    // Forgets the cached asset of that path (holders keep theirs; the next load reads the file again). False when
    // it was not cached.
    bool Unload(std::string_view path);
    // Drops every cached asset that nothing outside the cache holds, and then those that only the dropped ones
    // held; returns how many went.
    std::size_t UnloadUnused();

    // Whether the index has an asset at that path; a refused name is logged and gives false.
    [[nodiscard]] bool Exists(std::string_view path) const;
    // The index entry of that path; null for a refused or unknown name (not logged).
    [[nodiscard]] const ContentEntry* FindEntry(std::string_view path) const;
    // Every logical path of the index, in order.
    [[nodiscard]] std::vector<std::string> Names() const;
    // The logical paths of the files carrying the label, in order.
    [[nodiscard]] std::vector<std::string> NamesWithLabel(std::string_view label) const;

    // The shape check alone, without logging: non-empty "/"-separated segments of `[A-Za-z0-9_-]{1,64}`.
    [[nodiscard]] static bool IsValidName(std::string_view name);
    [[nodiscard]] static bool IsValidSegment(std::string_view segment);
    // The shape check for a name from outside; a refused name is logged, quoted with its unprintable bytes
    // escaped.
    [[nodiscard]] static bool CheckName(std::string_view name);
    // The name in single quotes for a message, control and non-ASCII bytes escaped and a long name cut short.
    [[nodiscard]] static std::string Quote(std::string_view name);

    [[nodiscard]] const std::filesystem::path& Root() const { return m_Root; }

private:
    friend struct AssetLoadContext;

    void ReportWrongType(std::string_view path, std::string_view expectedType, const Asset& found) const override;
    void BuildIndex();
    [[nodiscard]] std::shared_ptr<Asset> ReadAsset(const ContentEntry& entry, std::string_view expectedType);
    [[nodiscard]] std::shared_ptr<Asset> ReadBinaryAsset(const ContentEntry& entry, std::span<const std::uint8_t> bytes,
                                                         std::string_view expectedType);
    [[nodiscard]] std::shared_ptr<Asset> ReadSheetAsset(const ContentEntry& entry, std::string_view text,
                                                        const SheetAssetLoader& loader, std::string_view expectedType);
    [[nodiscard]] static std::string FailureText(std::string_view path, std::string_view expectedType);

    template <typename T>
    static Task<std::shared_ptr<T>> LoadLater(std::weak_ptr<Resources* const> self, std::string path);
    template <typename T>
    static Task<NamedAssets<T>> LoadLabelLater(std::weak_ptr<Resources* const> self, std::string label);

    std::filesystem::path m_Root;
    struct State;
    std::unique_ptr<State> m_State;
    // Pending asynchronous loads hold it weakly, so one that resumes after this object has gone fails instead of
    // touching freed memory.
    std::shared_ptr<Resources* const> m_Alive = std::make_shared<Resources* const>(this);
};

template <typename T>
Task<std::shared_ptr<T>> Resources::LoadAsync(std::string path)
{
    return LoadLater<T>(m_Alive, std::move(path));
}

template <typename T>
NamedAssets<T> Resources::LoadAllWithLabel(std::string_view label)
{
    NamedAssets<T> loaded;
    for (const std::string& name : NamesWithLabel(label))
    {
        if (std::shared_ptr<T> asset = Load<T>(name))
        {
            std::string lastSegment(asset->Name());
            loaded.emplace_back(std::move(lastSegment), std::move(asset));
        }
    }
    return loaded;
}

template <typename T>
Task<NamedAssets<T>> Resources::LoadAllWithLabelAsync(std::string label)
{
    return LoadLabelLater<T>(m_Alive, std::move(label));
}

template <typename T>
Task<std::shared_ptr<T>> Resources::LoadLater(std::weak_ptr<Resources* const> self, std::string path)
{
    co_await NextFrame();
    const std::shared_ptr<Resources* const> alive = self.lock();
    if (!alive)
        throw AssetLoadError(path, std::string(T::StaticTypeName),
                             FailureText(path, T::StaticTypeName) + ": the resources were closed before it ran");
    std::shared_ptr<T> asset = (*alive)->Load<T>(path);
    if (!asset)
        throw AssetLoadError(path, std::string(T::StaticTypeName), FailureText(path, T::StaticTypeName));
    co_return asset;
}

template <typename T>
Task<NamedAssets<T>> Resources::LoadLabelLater(std::weak_ptr<Resources* const> self, std::string label)
{
    co_await NextFrame();
    const std::shared_ptr<Resources* const> alive = self.lock();
    if (!alive)
        throw AssetLoadError(label, std::string(T::StaticTypeName),
                             "Assets labelled " + Quote(label) + " cannot be loaded as " +
                                 std::string(T::StaticTypeName) + ": the resources were closed before it ran");
    co_return (*alive)->LoadAllWithLabel<T>(label);
}

} // namespace engine
