#pragma once

#include "engine/platform/DataFolder.h"
#include "engine/platform/IPreferences.h"

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

struct sqlite3;

namespace engine
{

/// The real preferences store: one SQLite file in the data folder, read whole when opened and kept in memory, so
/// reads never touch the disk. Each Save is one transaction with a rollback journal, the file and its folder flushed,
/// so a crash or a power cut at any moment leaves the file as the last successful Save made it. Two stores on one
/// file (two copies of the game) each write only their own changes: the later Save of a key wins, and neither sees
/// the other's changes until it is made again. Main thread only; made once at start-up and injected as IPreferences.
class SqlitePreferences final : public IPreferences
{
public:
    static constexpr std::string_view DefaultFileName = "preferences.sqlite";

    // A file that is not a preferences store or is damaged is reported (an error naming it), moved aside with
    // DataFolder::SetAside and replaced by a new store. When the file was only cut short, the new store starts with
    // the entries of its whole pages, already saved; otherwise it starts empty. A file that cannot be opened for
    // another reason (a read-only disk, another copy of the game holding it) is left untouched; the store then
    // starts empty in memory and every Save fails.
    explicit SqlitePreferences(const DataFolder& folder, std::string_view fileName = DefaultFileName);
    ~SqlitePreferences() override;
    SqlitePreferences(const SqlitePreferences&) = delete;
    SqlitePreferences& operator=(const SqlitePreferences&) = delete;

    void Set(std::string_view key, PreferenceValue value) override;
    void DeleteKey(std::string_view key) override;
    void DeleteAll() override;
    [[nodiscard]] bool Save() override;

    [[nodiscard]] std::optional<PreferenceValue> Find(std::string_view key) const override;
    // False when the file could not be opened and nothing will be stored this run.
    [[nodiscard]] bool IsPersistent() const { return m_Database != nullptr; }
    [[nodiscard]] const std::filesystem::path& File() const { return m_Path; }

private:
    enum class OpenOutcome
    {
        Opened,
        Damaged,
        Failed,
    };

    enum class UnreadableEntries
    {
        Warn,
        Skip,
    };
    using Values = std::map<std::string, PreferenceValue, std::less<>>;

    // Opens the file and reads every entry into m_Values; on anything but Opened the problem says why.
    [[nodiscard]] OpenOutcome Open(std::string& problem);
    [[nodiscard]] OpenOutcome Load(std::string& problem);
    // Adds the entries of the database to the values, up to the first unreadable page.
    [[nodiscard]] OpenOutcome ReadEntries(sqlite3* database, Values& values, std::string& problem,
                                          UnreadableEntries unreadable) const;
    // The entries of the damaged file that can be trusted, read from a copy of it.
    [[nodiscard]] Values Salvage() const;
    void SetDamagedFileAside(const std::string& problem, std::size_t salvagedCount);
    void Close();

    DataFolder m_Folder;
    std::string m_FileName;
    std::filesystem::path m_Path;
    sqlite3* m_Database = nullptr;
    Values m_Values;
    // Changes since the last successful Save, applied after the clear when m_PendingClear; none deletes the key.
    std::map<std::string, std::optional<PreferenceValue>, std::less<>> m_Pending;
    bool m_PendingClear = false;
};

} // namespace engine
