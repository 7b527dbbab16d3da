#include "engine/platform/AtomicFile.h"

#include "engine/base/Log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace engine
{

namespace
{

bool WriteWhole(int fd, std::string_view content)
{
    while (!content.empty())
    {
        const ::ssize_t written = ::write(fd, content.data(), content.size());
        if (written < 0)
        {
            if (errno == EINTR)
                continue;
            return false;
        }
        content.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

} // namespace

bool FlushFolder(const std::filesystem::path& folder)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool flushed = ::fsync(fd) == 0;
    const int error = errno;
    ::close(fd);
    errno = error;
    return flushed;
}

bool WriteFileAtomically(const std::filesystem::path& target, std::string_view content, std::filesystem::perms mode,
                         std::string& error)
{
    // A hidden name in the same folder: rename is atomic only within one file system.
    const std::filesystem::path folder = target.has_parent_path() ? target.parent_path() : ".";
    std::string temporary = (folder / ("." + target.filename().string() + ".tmp-XXXXXX")).string();
    // mkostemp creates the file 0600 whatever the umask; fchmod below then sets the mode asked for, before any byte
    // of the content is written.
    int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
    {
        error = std::string("no temporary file in its folder: ") + std::strerror(errno);
        return false;
    }

    const auto fail = [&](std::string_view step) {
        const int code = errno;
        if (fd >= 0)
            ::close(fd);
        ::unlink(temporary.c_str());
        error = std::string(step) + ": " + std::strerror(code);
        return false;
    };

    if (::fchmod(fd, static_cast<::mode_t>(mode) & 07777) != 0)
        return fail("setting its mode");
    if (!WriteWhole(fd, content))
        return fail("writing");
    if (::fsync(fd) != 0)
        return fail("flushing");
    const int closed = ::close(fd);
    fd = -1;
    if (closed != 0)
        return fail("closing");
    if (::rename(temporary.c_str(), target.c_str()) != 0)
        return fail("replacing");

    // The new content is in place from here on; only its survival of a power cut depends on the folder's flush.
    if (!FlushFolder(folder))
        ENGINE_LOG_WARNING("Wrote \"", target.string(), "\" but could not flush its folder: ", std::strerror(errno));
    return true;
}

} // namespace engine
