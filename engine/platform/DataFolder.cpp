/*
 * Maps relative names onto paths below one root folder and reads, writes, lists, moves and deletes
 * files there. Operations that take a name pass it through Resolve first, so a refused name never
 * reaches the disk. Those that write or hand out a path then call EnsureRootExists, while looking,
 * reading, listing and deleting create nothing. The methods share only m_Root, fixed by the
 * constructor. Failures are logged and come back as false, nullopt or an empty list, though a
 * missing file is often treated as an ordinary answer.
 */
#include "engine/platform/DataFolder.h"

#include "engine/base/Log.h"
#include "engine/platform/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace engine
{

namespace
{

constexpr std::string_view FolderName = "zentu";
// Owner only. It applies to every level MakeFolders has to create, so missing parents of the root
// get it too.
constexpr ::mode_t FolderMode = 0700;
// A handful of set-aside copies of one file within the same second is already far more than a real run makes.
constexpr int MaxSetAsideSuffix = 100;

// Names come from callers and may come from outside; control characters are shown escaped so a log line stays one
// line.
std::string Printable(std::string_view text)
{
    std::string shown;
    for (const char c : text)
    {
        // Where char is signed, a UTF-8 byte such as 0xc3 would be negative, compare below 0x20
        // and be escaped. As unsigned it passes through unchanged.
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7f)
        {
            static constexpr char Hex[] = "0123456789abcdef";
            shown += "\\x";
            // High half first: a newline, 0x0a, gives digits 0 and a, shown as \x0a.
            shown += Hex[byte >> 4];
            shown += Hex[byte & 0xf];
        }
        else
            shown += c;
    }
    return shown;
}

std::string ErrorText(int error)
{
    return std::strerror(error);
}

// Follows symbolic links, so a link to a folder counts as one. A path that cannot be examined for
// any reason counts as no folder.
bool IsDirectory(const std::filesystem::path& path)
{
    struct ::stat info
    {
    };
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// mkdir for one level; true when a folder is there afterwards.
bool MakeFolder(const std::filesystem::path& path)
{
    if (::mkdir(path.c_str(), FolderMode) == 0)
    {
        // Without this a power cut soon after could take the new folder away, and every file written into it since.
        if (!FlushFolder(path.parent_path()))
            ENGINE_LOG_WARNING("Data folder: created \"", path.string(),
                               "\" but could not flush the folder holding it: ", ErrorText(errno));
        return true;
    }
    // Saved at once, because the stat inside IsDirectory may overwrite errno. EEXIST with a folder
    // present means somebody else made it after the caller's check, which is as good as making it
    // here.
    const int error = errno;
    if (error == EEXIST && IsDirectory(path))
        return true;
    ENGINE_LOG_ERROR("Data folder: could not create the folder \"", path.string(),
                     "\": ", error == EEXIST ? std::string("a file of that name is in the way") : ErrorText(error));
    return false;
}

// Creates missing levels from the top down, since mkdir makes one at a time: /a/b/c tries /a, then
// /a/b, then /a/b/c. It stops at the first failure and leaves the levels already made in place.
bool MakeFolders(const std::filesystem::path& path)
{
    std::filesystem::path partial;
    for (const auto& part : path)
    {
        partial /= part;
        if (partial == partial.root_path())
            continue;
        if (!IsDirectory(partial) && !MakeFolder(partial))
            return false;
    }
    return true;
}

// UTC keeps the stamps free of daylight saving jumps, and the fixed width, largest unit first,
// makes them sort by name in time order.
std::string UtcStamp()
{
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm utc{};
    ::gmtime_r(&now, &utc);
    char text[32] = {};
    std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &utc);
    return text;
}

} // namespace

// XDG_DATA_HOME wins over HOME: /data gives /data/zentu, while HOME=/home/u alone gives
// /home/u/.local/share/zentu. An empty variable counts as unset. Nothing is created yet.
std::optional<DataFolder> DataFolder::FromEnvironment()
{
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    if (dataHome != nullptr && *dataHome != '\0')
    {
        const std::filesystem::path path(dataHome);
        if (path.is_absolute())
            return DataFolder(path / FolderName);
        // The XDG rules say a relative value is to be ignored.
        ENGINE_LOG_WARNING("Data folder: XDG_DATA_HOME \"", Printable(dataHome), "\" is not absolute; ignored");
    }
    const char* home = std::getenv("HOME");
    if (home != nullptr && *home != '\0' && std::filesystem::path(home).is_absolute())
        return DataFolder(std::filesystem::path(home) / ".local" / "share" / FolderName);
    ENGINE_LOG_ERROR("Data folder: neither XDG_DATA_HOME nor HOME names an absolute folder; give one with --data-dir");
    return std::nullopt;
}

DataFolder::DataFolder(const std::filesystem::path& root)
{
    std::error_code error;
    // Made absolute now, so a later change of working directory does not move the root. If that
    // fails the result is unusable, hence the fallback to the path as given.
    m_Root = std::filesystem::absolute(root, error).lexically_normal();
    if (error)
        m_Root = root.lexically_normal();
}

bool DataFolder::IsAcceptableName(std::string_view name)
{
    // A NUL is refused because the system calls stop reading at it, and would then act on a
    // shorter name than the one checked here.
    if (name.empty() || name.front() == '/' || name.find('\0') != std::string_view::npos)
        return false;
    std::size_t start = 0;
    while (true)
    {
        const std::size_t slash = name.find('/', start);
        const std::string_view segment = name.substr(start, slash == std::string_view::npos ? slash : slash - start);
        // Only whole segments are judged: "a/../b" is refused, but "..b" and ".b" pass. The empty
        // segment catches "a//b" and a trailing slash as well.
        if (segment.empty() || segment == "." || segment == "..")
            return false;
        if (slash == std::string_view::npos)
            return true;
        start = slash + 1;
    }
}

std::optional<std::filesystem::path> DataFolder::Resolve(std::string_view name, std::string_view operation) const
{
    if (!IsAcceptableName(name))
    {
        ENGINE_LOG_ERROR("Data folder: refused to ", operation, " \"", Printable(name),
                         "\": not a relative name inside \"", m_Root.string(), "\"");
        return std::nullopt;
    }
    // Joining an absolute path would replace m_Root altogether; the leading slash check in
    // IsAcceptableName prevents that.
    return m_Root / std::filesystem::path(std::string(name));
}

bool DataFolder::EnsureRootExists() const
{
    // Tested on every call rather than remembered, so a root deleted while the program runs is
    // made again.
    return IsDirectory(m_Root) || MakeFolders(m_Root);
}

// Creates the root but no folder named inside the name; CreateFolder does that.
std::optional<std::filesystem::path> DataFolder::PathFor(std::string_view name) const
{
    auto path = Resolve(name, "use");
    if (!path || !EnsureRootExists())
        return std::nullopt;
    return path;
}

// True for folders too. A refused name and any stat failure both read as not there.
bool DataFolder::Exists(std::string_view name) const
{
    const auto path = Resolve(name, "look for");
    if (!path)
        return false;
    struct ::stat info
    {
    };
    return ::stat(path->c_str(), &info) == 0;
}

// An empty file gives an empty string, a missing one nullopt without a log line. Other failures
// also give nullopt, but are logged, and a partly read content is dropped.
std::optional<std::string> DataFolder::ReadAll(std::string_view name) const
{
    const auto path = Resolve(name, "read");
    if (!path)
        return std::nullopt;
    const int fd = ::open(path->c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
    {
        if (errno != ENOENT)
            ENGINE_LOG_ERROR("Data folder: could not open \"", path->string(), "\": ", ErrorText(errno));
        return std::nullopt;
    }
    std::string content;
    char buffer[64 * 1024];
    while (true)
    {
        // One read may return less than the buffer holds, so only 0 means the end. An interrupted
        // call has read nothing and is repeated.
        const ::ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
        {
            ENGINE_LOG_ERROR("Data folder: could not read \"", path->string(), "\": ", ErrorText(errno));
            ::close(fd);
            return std::nullopt;
        }
        if (got == 0)
            break;
        content.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(fd);
    return content;
}

bool DataFolder::WriteAtomically(std::string_view name, std::string_view content, std::filesystem::perms mode) const
{
    const auto target = Resolve(name, "write");
    if (!target || !EnsureRootExists())
        return false;
    std::string error;
    if (!WriteFileAtomically(*target, content, mode, error))
    {
        ENGINE_LOG_ERROR("Data folder: could not write \"", target->string(), "\" (", error, "); the old content is kept");
        return false;
    }
    return true;
}

std::size_t DataFolder::RemoveLeftoverTemporaries(std::string_view name) const
{
    const auto target = Resolve(name, "clean up beside");
    if (!target)
        return 0;
    // For "saves/a.txt" the prefix is ".a.txt.tmp-", 11 characters, so only entries of exactly 17
    // match.
    const std::string prefix = "." + target->filename().string() + ".tmp-";
    // The minute's grace spares a temporary file that another process may be writing right now.
    const auto oldest = std::filesystem::file_time_type::clock::now() - std::chrono::minutes(1);
    std::size_t removed = 0;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(target->parent_path(), error))
    {
        const std::string entryName = entry.path().filename().string();
        // mkostemp's six characters follow the prefix.
        if (entryName.size() != prefix.size() + 6 || !entryName.starts_with(prefix))
            continue;
        std::error_code entryError;
        // The error is tested last because a failed last_write_time returns the smallest time,
        // which would look old enough to remove.
        if (!entry.is_regular_file(entryError) || entry.last_write_time(entryError) > oldest || entryError)
            continue;
        if (std::filesystem::remove(entry.path(), entryError))
            ++removed;
    }
    if (removed > 0)
    {
        ENGINE_LOG("Data folder: removed ", removed, " temporary file(s) an earlier run left beside \"",
                   Printable(target->string()), "\"");
    }
    return removed;
}

// Lists one level only, and returns names with the folder in front, "saves/a.txt", ready to pass
// to the other methods. A missing folder gives an empty list silently.
std::vector<std::string> DataFolder::ListFiles(std::string_view folder) const
{
    std::vector<std::string> names;
    const auto path = Resolve(folder, "list");
    if (!path)
        return names;
    std::error_code error;
    std::filesystem::directory_iterator it(*path, error);
    if (error)
    {
        if (error != std::errc::no_such_file_or_directory)
            ENGINE_LOG_ERROR("Data folder: could not list \"", Printable(path->string()), "\": ", error.message());
        return names;
    }
    // A failed increment sets error and turns the iterator into the end, so the loop stops and the
    // check after it tells failure from completion.
    for (; it != std::filesystem::directory_iterator(); it.increment(error))
    {
        const std::string fileName = it->path().filename().string();
        std::error_code entryError;
        // Skipping dot names also hides the temporaries that RemoveLeftoverTemporaries looks for.
        if (fileName.starts_with('.') || !it->is_regular_file(entryError))
            continue;
        names.push_back(Concat(folder, "/", fileName));
    }
    if (error)
    {
        ENGINE_LOG_ERROR("Data folder: could not list \"", Printable(path->string()), "\" in full: ", error.message());
        // A partial list would pass for a complete one, so none is returned.
        names.clear();
        return names;
    }
    // Directory order is unspecified; sorting makes the result repeatable.
    std::sort(names.begin(), names.end());
    return names;
}

bool DataFolder::CreateFolder(std::string_view name) const
{
    const auto path = Resolve(name, "create the folder");
    return path && EnsureRootExists() && MakeFolders(*path);
}

bool DataFolder::DeleteFile(std::string_view name) const
{
    const auto path = Resolve(name, "delete");
    if (!path)
        return false;
    // A file already gone counts as deleted, so repeating the call is harmless.
    if (::unlink(path->c_str()) == 0 || errno == ENOENT)
        return true;
    ENGINE_LOG_ERROR("Data folder: could not delete \"", path->string(), "\": ", ErrorText(errno));
    return false;
}

// Renames within the same folder and returns the new name, relative to the root. A missing file is
// logged as a failure.
std::optional<std::string> DataFolder::SetAside(std::string_view name) const
{
    const auto path = Resolve(name, "set aside");
    if (!path)
        return std::nullopt;
    // Stamped once, so the tries differ only in suffix: the plain stem, then "-2", up to "-100".
    const std::string stem = std::string(name) + ".damaged-" + UtcStamp();
    for (int suffix = 1; suffix <= MaxSetAsideSuffix; ++suffix)
    {
        const std::string asideName = suffix == 1 ? stem : stem + "-" + std::to_string(suffix);
        const std::filesystem::path aside = m_Root / asideName;
        struct ::stat info
        {
        };
        // rename would silently replace an earlier copy, so taken names are skipped. lstat also
        // sees a link whose target is gone, which stat would report as free.
        if (::lstat(aside.c_str(), &info) == 0)
            continue;
        if (::rename(path->c_str(), aside.c_str()) == 0)
            return asideName;
        ENGINE_LOG_ERROR("Data folder: could not move \"", path->string(), "\" aside to \"", aside.string(),
                         "\": ", ErrorText(errno));
        return std::nullopt;
    }
    ENGINE_LOG_ERROR("Data folder: could not move \"", path->string(), "\" aside: too many copies set aside already");
    return std::nullopt;
}

} // namespace engine
