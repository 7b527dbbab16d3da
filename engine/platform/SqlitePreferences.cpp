#include "engine/platform/SqlitePreferences.h"

#include "engine/base/Log.h"

#include <sqlite3.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <utility>

namespace engine
{

namespace
{

// Another copy of the game may hold the file for a moment; waiting this long beats failing a Save at once.
constexpr int BusyTimeoutMilliseconds = 2000;

constexpr std::string_view KindString = "string";
constexpr std::string_view KindInt = "int";
constexpr std::string_view KindFloat = "float";

constexpr const char* CreateTable =
    "CREATE TABLE preferences (key TEXT PRIMARY KEY NOT NULL, kind TEXT NOT NULL, value)";

using Statement = std::unique_ptr<sqlite3_stmt, decltype(&sqlite3_finalize)>;

Statement Prepare(sqlite3* database, const char* sql, int& result)
{
    sqlite3_stmt* statement = nullptr;
    result = sqlite3_prepare_v2(database, sql, -1, &statement, nullptr);
    return Statement(statement, &sqlite3_finalize);
}

bool IsDamage(int result)
{
    const int primary = result & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

std::string_view ColumnText(sqlite3_stmt* statement, int column)
{
    const auto* text = static_cast<const char*>(sqlite3_column_blob(statement, column));
    const int length = sqlite3_column_bytes(statement, column);
    return text == nullptr ? std::string_view() : std::string_view(text, static_cast<std::size_t>(length));
}

std::optional<PreferenceValue> ReadValue(std::string_view kind, sqlite3_stmt* statement, int column)
{
    const int type = sqlite3_column_type(statement, column);
    if (kind == KindString && (type == SQLITE_TEXT || type == SQLITE_BLOB))
        return PreferenceValue(std::string(ColumnText(statement, column)));
    if (kind == KindInt && type == SQLITE_INTEGER)
    {
        const sqlite3_int64 value = sqlite3_column_int64(statement, column);
        if (value < INT_MIN || value > INT_MAX)
            return std::nullopt;
        return PreferenceValue(static_cast<int>(value));
    }
    if (kind == KindFloat && (type == SQLITE_FLOAT || type == SQLITE_INTEGER))
        return PreferenceValue(static_cast<float>(sqlite3_column_double(statement, column)));
    // SQLite stores a NaN as NULL.
    if (kind == KindFloat && type == SQLITE_NULL)
        return PreferenceValue(std::numeric_limits<float>::quiet_NaN());
    return std::nullopt;
}

std::uint32_t BigEndian(std::string_view bytes, std::size_t at, std::size_t length)
{
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < length; ++i)
        value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

// For a database file shorter than its header says, the length of its whole pages; none for any other file.
std::optional<std::size_t> WholePagesOfCutShortFile(std::string_view file)
{
    constexpr std::string_view Magic{"SQLite format 3\0", 16};
    constexpr std::size_t HeaderBytes = 100;
    if (file.size() < HeaderBytes || !file.starts_with(Magic))
        return std::nullopt;
    std::size_t pageBytes = BigEndian(file, 16, 2);
    if (pageBytes == 1)
        pageBytes = 65536;
    if (pageBytes < 512 || pageBytes > 65536 || (pageBytes & (pageBytes - 1)) != 0)
        return std::nullopt;
    // The page count in the header is only kept up to date when the change counter matches its copy.
    if (BigEndian(file, 24, 4) != BigEndian(file, 92, 4))
        return std::nullopt;
    const std::size_t claimedBytes = std::size_t{BigEndian(file, 28, 4)} * pageBytes;
    const std::size_t wholeBytes = file.size() / pageBytes * pageBytes;
    if (file.size() >= claimedBytes || wholeBytes == 0)
        return std::nullopt;
    return wholeBytes;
}

int BindText(sqlite3_stmt* statement, int index, std::string_view text)
{
    return sqlite3_bind_text64(statement, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
}

int BindValue(sqlite3_stmt* statement, const PreferenceValue& value)
{
    if (const auto* text = std::get_if<std::string>(&value))
    {
        const int result = BindText(statement, 2, KindString);
        return result != SQLITE_OK ? result : BindText(statement, 3, *text);
    }
    if (const auto* number = std::get_if<int>(&value))
    {
        const int result = BindText(statement, 2, KindInt);
        return result != SQLITE_OK ? result : sqlite3_bind_int64(statement, 3, *number);
    }
    const int result = BindText(statement, 2, KindFloat);
    return result != SQLITE_OK ? result : sqlite3_bind_double(statement, 3, std::get<float>(value));
}

} // namespace

SqlitePreferences::SqlitePreferences(const DataFolder& folder, std::string_view fileName)
    : m_Folder(folder)
    , m_FileName(fileName)
{
    const auto path = m_Folder.PathFor(m_FileName);
    if (!path)
    {
        ENGINE_LOG_ERROR("Preferences are kept in memory only for this run: no file for them in \"",
                         m_Folder.Root().string(), "\"");
        return;
    }
    m_Path = *path;

    std::string problem;
    OpenOutcome outcome = Open(problem);
    if (outcome == OpenOutcome::Damaged)
    {
        Values salvaged = Salvage();
        SetDamagedFileAside(problem, salvaged.size());
        if (m_Folder.Exists(m_FileName))
        {
            m_Values = std::move(salvaged);
            return;
        }
        outcome = Open(problem);
        if (outcome == OpenOutcome::Opened && !salvaged.empty())
        {
            for (auto& [key, value] : salvaged)
                Set(key, std::move(value));
            // Stored at once, so that they do not depend on the game saving again before it ends.
            (void)Save();
        }
    }
    if (outcome != OpenOutcome::Opened)
    {
        Close();
        m_Values.clear();
        ENGINE_LOG_ERROR("Preferences store \"", m_Path.string(), "\" could not be opened (", problem,
                         "); preferences are kept in memory only for this run");
    }
}

SqlitePreferences::~SqlitePreferences()
{
    Close();
}

void SqlitePreferences::Close()
{
    if (m_Database != nullptr)
        sqlite3_close_v2(m_Database);
    m_Database = nullptr;
}

SqlitePreferences::OpenOutcome SqlitePreferences::Open(std::string& problem)
{
    Close();
    m_Values.clear();
    const int opened =
        sqlite3_open_v2(m_Path.c_str(), &m_Database, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (opened != SQLITE_OK)
    {
        problem = m_Database != nullptr ? sqlite3_errmsg(m_Database) : sqlite3_errstr(opened);
        return OpenOutcome::Failed;
    }
    sqlite3_busy_timeout(m_Database, BusyTimeoutMilliseconds);
    sqlite3_extended_result_codes(m_Database, 1);

    // With a rollback journal a Save is committed by deleting the journal. EXTRA also flushes the folder after that
    // deletion; FULL does not, and a power cut soon after a Save could bring the journal back and undo the Save.
    // The first statement reads the file's header, so this is also where a file that is no database shows.
    const int configured =
        sqlite3_exec(m_Database, "PRAGMA journal_mode = DELETE; PRAGMA synchronous = EXTRA", nullptr, nullptr, nullptr);
    if (configured != SQLITE_OK)
    {
        problem = sqlite3_errmsg(m_Database);
        return IsDamage(configured) ? OpenOutcome::Damaged : OpenOutcome::Failed;
    }

    int result = SQLITE_OK;
    const Statement check = Prepare(m_Database, "PRAGMA quick_check", result);
    if (result == SQLITE_OK)
        result = sqlite3_step(check.get());
    if (result != SQLITE_ROW)
    {
        problem = sqlite3_errmsg(m_Database);
        return IsDamage(result) ? OpenOutcome::Damaged : OpenOutcome::Failed;
    }
    if (const std::string_view verdict = ColumnText(check.get(), 0); verdict != "ok")
    {
        problem = "integrity check: " + std::string(verdict);
        std::replace(problem.begin(), problem.end(), '\n', ' ');
        return OpenOutcome::Damaged;
    }
    return Load(problem);
}

SqlitePreferences::OpenOutcome SqlitePreferences::Load(std::string& problem)
{
    int result = SQLITE_OK;
    const Statement exists =
        Prepare(m_Database, "SELECT 1 FROM sqlite_schema WHERE type = 'table' AND name = 'preferences'", result);
    if (result == SQLITE_OK)
        result = sqlite3_step(exists.get());
    if (result == SQLITE_DONE)
    {
        // A new file. Creating the table is the only write an open makes, so a read-only store that already
        // holds entries still opens and keeps them readable.
        result = sqlite3_exec(m_Database, CreateTable, nullptr, nullptr, nullptr);
        if (result != SQLITE_OK)
        {
            problem = sqlite3_errmsg(m_Database);
            return IsDamage(result) ? OpenOutcome::Damaged : OpenOutcome::Failed;
        }
        return OpenOutcome::Opened;
    }
    if (result != SQLITE_ROW)
    {
        problem = sqlite3_errmsg(m_Database);
        return IsDamage(result) ? OpenOutcome::Damaged : OpenOutcome::Failed;
    }
    return ReadEntries(m_Database, m_Values, problem, UnreadableEntries::Warn);
}

SqlitePreferences::OpenOutcome SqlitePreferences::ReadEntries(sqlite3* database, Values& values, std::string& problem,
                                                              UnreadableEntries unreadable) const
{
    int result = SQLITE_OK;
    const Statement rows = Prepare(database, "SELECT key, kind, value FROM preferences", result);
    if (result != SQLITE_OK)
    {
        // A "preferences" table without our columns: some other file under our name.
        problem = std::string("not a preferences store: ") + sqlite3_errmsg(database);
        return (result & 0xff) == SQLITE_ERROR || IsDamage(result) ? OpenOutcome::Damaged : OpenOutcome::Failed;
    }
    while ((result = sqlite3_step(rows.get())) == SQLITE_ROW)
    {
        const std::string key(ColumnText(rows.get(), 0));
        const std::string_view kind = ColumnText(rows.get(), 1);
        if (auto value = ReadValue(kind, rows.get(), 2))
            values.insert_or_assign(key, std::move(*value));
        else if (unreadable == UnreadableEntries::Warn)
            ENGINE_LOG_WARNING("Preferences: the entry \"", key, "\" in \"", m_Path.string(),
                               "\" has no readable value of kind \"", kind, "\"; ignored");
    }
    if (result != SQLITE_DONE)
    {
        problem = sqlite3_errmsg(database);
        return IsDamage(result) ? OpenOutcome::Damaged : OpenOutcome::Failed;
    }
    return OpenOutcome::Opened;
}

SqlitePreferences::Values SqlitePreferences::Salvage() const
{
    // Only a file that was cut short gives anything back, and only from its whole pages, which are as they were
    // written. A page damaged in place or cut part-way could hand back a wrong value as readily as a right one,
    // since nothing in the file checks the values.
    const auto file = m_Folder.ReadAll(m_FileName);
    const auto wholeBytes = file ? WholePagesOfCutShortFile(*file) : std::nullopt;
    if (!wholeBytes)
        return {};

    sqlite3* copy = nullptr;
    if (sqlite3_open_v2(":memory:", &copy, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
    {
        sqlite3_close_v2(copy);
        return {};
    }
    const std::unique_ptr<sqlite3, decltype(&sqlite3_close_v2)> closeCopy(copy, &sqlite3_close_v2);
    auto* pages = static_cast<unsigned char*>(sqlite3_malloc64(*wholeBytes));
    if (pages == nullptr)
        return {};
    std::memcpy(pages, file->data(), *wholeBytes);
    // FREEONCLOSE hands the pages to SQLite, which frees them also when this fails.
    const auto size = static_cast<sqlite3_int64>(*wholeBytes);
    if (sqlite3_deserialize(copy, "main", pages, size, size,
                            SQLITE_DESERIALIZE_FREEONCLOSE | SQLITE_DESERIALIZE_READONLY) != SQLITE_OK)
        return {};
    // SQLite refuses a file shorter than its header says unless the schema is writable; the copy is only read.
    sqlite3_db_config(copy, SQLITE_DBCONFIG_WRITABLE_SCHEMA, 1, nullptr);
    Values values;
    std::string ignored;
    (void)ReadEntries(copy, values, ignored, UnreadableEntries::Skip);
    return values;
}

void SqlitePreferences::SetDamagedFileAside(const std::string& problem, std::size_t salvagedCount)
{
    Close();
    m_Values.clear();
    const auto aside = m_Folder.SetAside(m_FileName);
    if (!aside)
    {
        ENGINE_LOG_ERROR("Preferences store \"", m_Path.string(), "\" is damaged (", problem,
                         ") and could not be moved aside; it is left as it is and preferences are kept in memory only "
                         "for this run");
        return;
    }
    // A journal left beside a damaged file belongs to it; the new store must not replay it.
    const std::string journal = m_FileName + "-journal";
    if (m_Folder.Exists(journal))
        (void)m_Folder.SetAside(journal);
    ENGINE_LOG_ERROR("Preferences store \"", m_Path.string(), "\" is damaged (", problem, "); moved aside to \"",
                     (m_Folder.Root() / *aside).string(), "\" and starting with ",
                     salvagedCount == 0 ? std::string("empty preferences")
                                        : Concat("the ", salvagedCount, " entries it still held"));
}

void SqlitePreferences::Set(std::string_view key, PreferenceValue value)
{
    m_Values.insert_or_assign(std::string(key), value);
    m_Pending.insert_or_assign(std::string(key), std::move(value));
}

void SqlitePreferences::DeleteKey(std::string_view key)
{
    if (const auto at = m_Values.find(key); at != m_Values.end())
        m_Values.erase(at);
    m_Pending.insert_or_assign(std::string(key), std::nullopt);
}

void SqlitePreferences::DeleteAll()
{
    m_Values.clear();
    m_Pending.clear();
    m_PendingClear = true;
}

bool SqlitePreferences::Save()
{
    if (m_Database == nullptr)
    {
        ENGINE_LOG_ERROR("Preferences not saved: the store \"", m_Path.string(), "\" is not open");
        return false;
    }
    if (m_Pending.empty() && !m_PendingClear)
        return true;

    const auto fail = [this](std::string_view step) {
        ENGINE_LOG_ERROR("Preferences not saved to \"", m_Path.string(), "\" (", step,
                         "): ", sqlite3_errmsg(m_Database), "; the last saved state is kept");
        if (sqlite3_get_autocommit(m_Database) == 0)
            sqlite3_exec(m_Database, "ROLLBACK", nullptr, nullptr, nullptr);
        return false;
    };

    // IMMEDIATE takes the write lock up front, so a busy file fails here rather than half-way through.
    if (sqlite3_exec(m_Database, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK)
        return fail("starting");
    if (m_PendingClear && sqlite3_exec(m_Database, "DELETE FROM preferences", nullptr, nullptr, nullptr) != SQLITE_OK)
        return fail("clearing");

    int result = SQLITE_OK;
    const Statement write =
        Prepare(m_Database, "INSERT OR REPLACE INTO preferences (key, kind, value) VALUES (?1, ?2, ?3)", result);
    if (result != SQLITE_OK)
        return fail("preparing");
    const Statement erase = Prepare(m_Database, "DELETE FROM preferences WHERE key = ?1", result);
    if (result != SQLITE_OK)
        return fail("preparing");

    for (const auto& [key, value] : m_Pending)
    {
        sqlite3_stmt* statement = value ? write.get() : erase.get();
        sqlite3_reset(statement);
        sqlite3_clear_bindings(statement);
        result = BindText(statement, 1, key);
        if (result == SQLITE_OK && value)
            result = BindValue(statement, *value);
        if (result == SQLITE_OK)
            result = sqlite3_step(statement);
        if (result != SQLITE_DONE)
            return fail("writing");
    }
    if (sqlite3_exec(m_Database, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
        return fail("committing");

    m_Pending.clear();
    m_PendingClear = false;
    return true;
}

std::optional<PreferenceValue> SqlitePreferences::Find(std::string_view key) const
{
    const auto at = m_Values.find(key);
    if (at == m_Values.end())
        return std::nullopt;
    return at->second;
}

} // namespace engine
