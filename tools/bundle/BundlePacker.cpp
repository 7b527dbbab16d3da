/*
 * Gathers the files under the requested folders into one archive in memory and works out the
 * manifest entry that describes it. PackBundle checks the request against the manifest, walks the
 * folders, then sorts, archives and hashes what it found; ReadManifestFile supplies a manifest to
 * check against. Nothing here writes to disk: the caller gets the bytes and the entry, or an empty
 * optional with the reason in error.
 */
#include "tools/bundle/BundlePacker.h"

#include "engine/base/Log.h"
#include "engine/content/ContentFiles.h"
#include "engine/platform/Crypto.h"

#include <algorithm>
#include <system_error>

namespace zentu::tools
{

namespace fs = std::filesystem;

namespace
{

[[nodiscard]] bool IsHidden(const fs::path& path)
{
    return path.filename().string().starts_with('.');
}

} // namespace

std::optional<PackedBundle> PackBundle(const PackRequest& request, const engine::BundleManifest& manifest,
                                       std::string& error)
{
    if (!engine::BundleManifest::IsBundleName(request.name))
    {
        error = "'" + request.name + "' is no bundle name (1 to 64 of A-Z, a-z, 0-9, '_' and '-')";
        return std::nullopt;
    }
    // A bundle that names itself is refused even when an earlier pack entered it in the manifest,
    // where Find alone would let it through.
    for (const std::string& dependency : request.dependencies)
    {
        if (dependency == request.name || manifest.Find(dependency) == nullptr)
        {
            error = "the bundle '" + request.name + "' depends on '" + dependency +
                    "', which the manifest does not list: pack that bundle first";
            return std::nullopt;
        }
    }
    std::vector<engine::BundleFile> files;
    for (const std::string& folder : request.folders)
    {
        const fs::path start = request.contentRoot / fs::path(folder);
        std::error_code walkError;
        if (!fs::is_directory(start, walkError))
        {
            error = "'" + start.string() + "' is not a folder";
            return std::nullopt;
        }
        // A failed construction or increment sets walkError and ends the loop without throwing, so
        // the check after the loop tells a broken walk from a finished one.
        for (fs::recursive_directory_iterator it(start, walkError), end; !walkError && it != end;
             it.increment(walkError))
        {
            if (IsHidden(it->path()))
            {
                // In .cache/a.png the name a.png is not hidden, so the walk must be kept from
                // going down.
                if (it->is_directory())
                    it.disable_recursion_pending();
                continue;
            }
            if (!it->is_regular_file())
                continue;
            engine::BundleFile file;
            // With the root content, content/Game/Aliens/a.png becomes Game/Aliens/a.png, with
            // forward slashes on every platform.
            file.name = it->path().lexically_relative(request.contentRoot).generic_string();
            std::optional<std::vector<std::uint8_t>> bytes =
                engine::ReadContentBytes(it->path(), engine::BundleArchive::MaxBytes);
            if (!bytes)
            {
                error = "'" + it->path().string() + "' cannot be read";
                return std::nullopt;
            }
            file.bytes = std::move(*bytes);
            files.push_back(std::move(file));
        }
        if (walkError)
        {
            error = "'" + start.string() + "' could not be read in full: " + walkError.message();
            return std::nullopt;
        }
    }
    // The walk's order is unspecified, so sorting gives the archive a fixed one. It also puts
    // equal names side by side, as std::unique needs: the folders Game and Game/Aliens both bring
    // in Game/Aliens/a.png, and one is kept.
    std::sort(files.begin(), files.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
    files.erase(std::unique(files.begin(), files.end(), [](const auto& a, const auto& b) { return a.name == b.name; }),
                files.end());

    PackedBundle packed;
    packed.fileCount = files.size();
    std::optional<std::vector<std::uint8_t>> bytes = engine::WriteBundleArchive(files, error);
    if (!bytes)
        return std::nullopt;
    const engine::CryptoResult digest = engine::Sha256(*bytes);
    if (!digest.Succeeded())
    {
        error = "the SHA-256 of the bundle could not be computed: " + digest.error;
        return std::nullopt;
    }
    packed.entry.name = request.name;
    // The size must be taken before the bytes are moved out below.
    packed.entry.size = bytes->size();
    packed.entry.sha256 = engine::HexEncode(*digest.bytes);
    packed.entry.dependencies = request.dependencies;
    packed.bytes = std::move(*bytes);
    return packed;
}

std::optional<engine::BundleManifest> ReadManifestFile(const fs::path& file, std::string& error)
{
    std::error_code existsError;
    if (!fs::exists(file, existsError))
        return engine::BundleManifest::Parse(R"({"bundles": []})", error);
    const std::optional<std::string> text = engine::ReadContentFile(file);
    if (!text)
    {
        error = "'" + file.string() + "' cannot be read";
        return std::nullopt;
    }
    std::optional<engine::BundleManifest> manifest = engine::BundleManifest::Parse(*text, error);
    if (!manifest)
        error = "'" + file.string() + "': " + error;
    return manifest;
}

} // namespace zentu::tools
