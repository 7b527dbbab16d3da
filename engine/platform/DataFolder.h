#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine
{

/// The game's own folder for what it keeps between runs (preferences, credentials, caches). Made once at start-up
/// and handed to the services that store files; copies are cheap and name the same folder. Main thread only.
///
/// Every helper takes a name relative to the folder, with "/" between segments ("Configurations/abc.cfg"). A name
/// that is empty, absolute, holds a NUL, an empty segment or a "." or ".." segment is refused (logged, false or
/// none), so a name that came from outside can never reach a file elsewhere. The folder itself, and any parent it
/// lacks, is created with mode 0700 on the first helper that needs it; sub-folders are the caller's to create.
class DataFolder final
{
public:
    // $XDG_DATA_HOME/zentu when that variable holds an absolute path, else $HOME/.local/share/zentu; none, with an
    // error, when neither is usable.
    [[nodiscard]] static std::optional<DataFolder> FromEnvironment();
    // An explicit folder, e.g. the game's --data-dir. A relative path is resolved against the current folder now,
    // so a later change of the current folder does not move it.
    explicit DataFolder(const std::filesystem::path& root);

    // Writes the content to a temporary file beside the target, flushes it to the disk, renames it over the target
    // and flushes the folder. The file gets exactly the given mode from its creation on, so a 0600 file is never
    // readable by others, not even for a moment. On false (logged) the target keeps its old content, or stays
    // missing, and no temporary is left behind. The target's folder must exist.
    [[nodiscard]] bool WriteAtomically(std::string_view name, std::string_view content,
                                       std::filesystem::perms mode = std::filesystem::perms::owner_read |
                                                                     std::filesystem::perms::owner_write) const;
    // Removes the temporary files a run that died inside WriteAtomically left beside the target (they may hold a
    // whole record), and gives how many went. Only those older than a minute: a younger one may belong to a write
    // of another process that is still under way.
    std::size_t RemoveLeftoverTemporaries(std::string_view name) const;
    // Creates the sub-folder and any missing parent of it inside the data folder, mode 0700. True when it exists as
    // a folder afterwards.
    [[nodiscard]] bool CreateFolder(std::string_view name) const;
    // True when the file is gone afterwards, also when there was none; false (logged) when it could not be removed.
    [[nodiscard]] bool DeleteFile(std::string_view name) const;
    // Renames a file that could not be read to "<name>.damaged-<UTC time>" (e.g. "prefs.db.damaged-20250114T093000Z")
    // so that it can be looked at later, and gives that new name; none (logged) when it could not be moved.
    [[nodiscard]] std::optional<std::string> SetAside(std::string_view name) const;

    [[nodiscard]] const std::filesystem::path& Root() const { return m_Root; }
    [[nodiscard]] bool Exists(std::string_view name) const;
    // The whole file; none when it is missing (quietly) or cannot be read (logged).
    [[nodiscard]] std::optional<std::string> ReadAll(std::string_view name) const;
    // The names ("Configurations/x.cfg") of the files directly inside the sub-folder, sorted; hidden files (such as
    // WriteAtomically's temporaries) and folders are left out. Empty when the folder is missing (quietly) or cannot
    // be read (logged). For files whose names cannot be worked out again, such as those named with a lost key.
    [[nodiscard]] std::vector<std::string> ListFiles(std::string_view folder) const;
    // The full path of a name, after the name check and after the data folder was created; none when either failed.
    [[nodiscard]] std::optional<std::filesystem::path> PathFor(std::string_view name) const;

    [[nodiscard]] static bool IsAcceptableName(std::string_view name);

private:
    // The full path of a name that passed the check; refused names are logged with the operation that was refused.
    [[nodiscard]] std::optional<std::filesystem::path> Resolve(std::string_view name, std::string_view operation) const;
    [[nodiscard]] bool EnsureRootExists() const;

    std::filesystem::path m_Root;
};

} // namespace engine
