/*
 * Turns a bundle archive held in memory into a folder of plain files and a LoadedBundle that reads
 * them. Open checks the digest, has Unpack write the folder unless a loaded bundle of that digest
 * still uses it, and records the result in m_Opened. That map holds weak pointers, so it keeps no
 * bundle alive. IsOpen reads it for both decisions that matter: whether Open may replace a folder
 * and whether Clear may delete one.
 */
#include "engine/bundle/BundleCache.h"

#include "engine/base/Log.h"
#include "engine/bundle/BundleArchive.h"
#include "engine/bundle/BundleManifest.h"
#include "engine/bundle/LoadedBundle.h"
#include "engine/content/Resources.h"

#include <algorithm>
#include <fstream>
#include <system_error>
#include <utility>
#include <vector>

#include <unistd.h>

namespace engine
{

namespace fs = std::filesystem;

namespace
{

// Unpacking happens in a hidden folder beside the target; the content index skips hidden names.
constexpr std::string_view UnpackPrefix = ".unpack-";

// The folder and every missing parent, readable by the owner only.
[[nodiscard]] bool MakePrivateFolder(const fs::path& folder, std::error_code& error)
{
    // The error code decides, not the returned bool, which is also false when the folder already
    // existed.
    fs::create_directories(folder, error);
    if (error)
        return false;
    // Replacing the mode also strips group and other access from a folder that was there before.
    fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace, error);
    return !error;
}

[[nodiscard]] bool WriteFile(const fs::path& file, const std::vector<std::uint8_t>& bytes)
{
    std::ofstream stream(file, std::ios::binary | std::ios::trunc);
    stream.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes the buffer, so a full disk may show up only here; the state is tested
    // afterwards for that reason.
    stream.close();
    return !stream.fail();
}

} // namespace

BundleCache::BundleCache(fs::path root)
    : m_Root(std::move(root))
{
}

BundleCache::~BundleCache() = default;

bool BundleCache::IsOpen(std::string_view sha256) const
{
    // One digest can have several entries, since each Open adds its own. An entry whose bundle is
    // gone or was unloaded does not count as open.
    const auto [first, last] = m_Opened.equal_range(sha256);
    return std::any_of(first, last, [](const auto& entry) {
        const std::shared_ptr<LoadedBundle> bundle = entry.second.lock();
        return bundle != nullptr && bundle->IsLoaded();
    });
}

bool BundleCache::Contains(std::string_view sha256) const
{
    std::error_code error;
    // The digest test comes first, so no other text is ever joined to the root as a path.
    return BundleManifest::IsDigest(sha256) && fs::is_directory(m_Root / std::string(sha256), error);
}

std::shared_ptr<LoadedBundle> BundleCache::Open(std::string name, std::string sha256, const BundleArchive& archive,
                                                const Resources& readersOf)
{
    if (!BundleManifest::IsDigest(sha256))
    {
        ENGINE_LOG_ERROR("#AssetBundles# the bundle '", name, "' cannot be opened: '", sha256,
                         "' is no SHA-256 digest");
        return nullptr;
    }
    if (!IsOpen(sha256) && !Unpack(sha256, archive))
        return nullptr;
    // Name and digest are copied, not moved: the digest is still needed for the folder path in
    // this same call and for the map key below.
    auto bundle = std::make_shared<LoadedBundle>(name, sha256, std::make_unique<Resources>(m_Root / sha256, readersOf));
    // Entries of destroyed bundles are dropped on each Open, which keeps the map from growing
    // without end.
    for (auto entry = m_Opened.begin(); entry != m_Opened.end();)
        entry = entry->second.expired() ? m_Opened.erase(entry) : std::next(entry);
    m_Opened.emplace(std::move(sha256), bundle);
    return bundle;
}

bool BundleCache::Unpack(const std::string& sha256, const BundleArchive& archive)
{
    std::error_code error;
    if (!MakePrivateFolder(m_Root, error))
    {
        ENGINE_LOG_ERROR("#AssetBundles# the bundle cache '", m_Root.string(), "' cannot be made: ", error.message());
        return false;
    }
    const fs::path target = m_Root / sha256;
    // The process id separates processes and the counter separates calls within one: the first
    // unpacking in process 4242 ends in "-4242-1".
    const fs::path unpacking =
        m_Root / Concat(UnpackPrefix, sha256, "-", static_cast<long>(::getpid()), "-", ++m_Unpacked);
    fs::remove_all(unpacking, error);
    const auto fail = [&](const std::string& why) {
        ENGINE_LOG_ERROR("#AssetBundles# the bundle ", sha256, " cannot be unpacked into '", m_Root.string(),
                         "': ", why);
        std::error_code ignored;
        fs::remove_all(unpacking, ignored);
        return false;
    };
    if (!MakePrivateFolder(unpacking, error))
        return fail(error.message());
    for (const BundleFile& file : archive.files)
    {
        // The names were checked when the archive was read: relative content paths, no "." or ".." segment.
        const fs::path path = unpacking / fs::path(file.name);
        fs::create_directories(path.parent_path(), error);
        if (error)
            return fail(error.message());
        if (!WriteFile(path, file.bytes))
            return fail(Concat("'", file.name, "' could not be written"));
    }
    // A rename cannot replace a folder that has files in it, so the earlier copy goes first. A
    // target that does not exist is no error here.
    fs::remove_all(target, error);
    if (error)
        return fail(Concat("the earlier copy could not be removed: ", error.message()));
    fs::rename(unpacking, target, error);
    if (error)
        return fail(error.message());
    return true;
}

std::size_t BundleCache::Clear()
{
    std::error_code error;
    if (!fs::is_directory(m_Root, error))
        return 0;
    // Paths are gathered before anything is deleted, so the iterator never walks a folder that is
    // changing under it.
    std::vector<fs::path> doomed;
    for (fs::directory_iterator it(m_Root, error), end; !error && it != end; it.increment(error))
    {
        const std::string name = it->path().filename().string();
        if (IsOpen(name))
            continue;
        // Anything else found in the root is left alone.
        if (BundleManifest::IsDigest(name) || name.starts_with(UnpackPrefix))
            doomed.push_back(it->path());
    }
    std::size_t removed = 0;
    for (const fs::path& folder : doomed)
    {
        fs::remove_all(folder, error);
        if (error)
            ENGINE_LOG_WARNING("#AssetBundles# '", folder.string(),
                               "' could not be removed from the bundle cache: ", error.message());
        else
            ++removed;
    }
    return removed;
}

} // namespace engine
