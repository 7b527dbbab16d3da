/*
 * Stores accounts, login tokens, games and applied batches through one SQLite connection. Open
 * prepares the file and its tables and is the only way to get an instance. After that, the lookups
 * and writes bind their values to a statement, step it and, for a lookup, copy the columns into a
 * row struct. A lookup that finds no row returns true with an empty optional, so false means the
 * database failed and m_LastError says how. Transactions are left to the caller, who puts Begin
 * and Commit around calls that must take effect together.
 */
#include "server/Database.h"

#include "server/SqlStatement.h"

#include <sqlite3.h>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zentu::server
{

namespace
{

// Bumped whenever the tables change shape; a file from a newer server is refused rather than misread.
// 2 added the applied batches; a file of version 1 gains their table when it is opened.
constexpr int SchemaVersion = 2;

// Running this on an existing file only adds the tables and indexes it lacks; it does not alter a
// table that is already there. A batch's seq is assigned by SQLite in rising order and serves as
// its age.
constexpr std::string_view Schema = R"sql(
CREATE TABLE IF NOT EXISTS accounts (
    id INTEGER PRIMARY KEY,
    player_id TEXT NOT NULL UNIQUE,
    hashed_id TEXT NOT NULL UNIQUE,
    token_hash TEXT NOT NULL UNIQUE,
    password_salt TEXT NOT NULL,
    password_hash TEXT NOT NULL,
    record TEXT NOT NULL,
    created INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS tokens (
    token_hash TEXT PRIMARY KEY,
    account INTEGER NOT NULL REFERENCES accounts(id)
);
CREATE TABLE IF NOT EXISTS games (
    id INTEGER PRIMARY KEY,
    account INTEGER NOT NULL REFERENCES accounts(id),
    mission_id INTEGER NOT NULL,
    is_hard INTEGER NOT NULL,
    opened INTEGER NOT NULL,
    closed INTEGER,
    state INTEGER NOT NULL,
    is_win INTEGER,
    stars_before INTEGER NOT NULL,
    create_reply TEXT NOT NULL,
    end_reply TEXT
);
CREATE INDEX IF NOT EXISTS games_by_account ON games(account, state, closed);
CREATE TABLE IF NOT EXISTS batches (
    seq INTEGER PRIMARY KEY,
    account INTEGER NOT NULL REFERENCES accounts(id),
    batch_id TEXT NOT NULL,
    reply TEXT NOT NULL,
    UNIQUE (account, batch_id)
);
CREATE INDEX IF NOT EXISTS batches_by_account ON batches(account, seq);
)sql";

// FindAccount reads these columns by position, id at 0 to record at 5, and FindGame does the same
// with GameColumns, so a change of order must be made in both places.
constexpr std::string_view AccountColumns = "id, player_id, hashed_id, password_salt, password_hash, record";

constexpr std::string_view GameColumns =
    "id, account, mission_id, is_hard, opened, closed, state, is_win, stars_before, create_reply, end_reply";

} // namespace

std::unique_ptr<Database> Database::Open(const std::string& path, std::string& error)
{
    // SQLite takes an empty name as a request for a temporary database that vanishes on close, so
    // the accounts would be lost without an error.
    if (path.empty())
    {
        error = "no database file given";
        return nullptr;
    }
    // A new file is made readable by its owner only, before SQLite opens it: it holds the accounts, their hashed
    // tokens and passwords. SQLite gives its journal files the same mode. A file that exists keeps its own.
    if (path != ":memory:")
    {
        const int made = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, S_IRUSR | S_IWUSR);
        if (made < 0)
        {
            error = "database " + path + ": " + std::strerror(errno);
            return nullptr;
        }
        ::close(made);
    }
    sqlite3* connection = nullptr;
    const int opened = sqlite3_open_v2(path.c_str(), &connection,
                                       SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX, nullptr);
    if (opened != SQLITE_OK)
    {
        // A failed open usually still yields a connection, which holds the detailed message and
        // must be closed. When it is null, only the result code can be described, and
        // sqlite3_close does nothing.
        error = "database " + path + ": " + (connection ? sqlite3_errmsg(connection) : sqlite3_errstr(opened));
        sqlite3_close(connection);
        return nullptr;
    }
    std::unique_ptr<Database> database(new Database(connection));
    sqlite3_busy_timeout(connection, 5000);

    int version = 0;
    {
        SqlStatement query(connection, "PRAGMA user_version");
        if (query.Next() != SqlStatement::Step::Row)
        {
            error = "database " + path + ": " + query.Error();
            return nullptr;
        }
        version = static_cast<int>(query.Int64(0));
    }
    if (version > SchemaVersion)
    {
        error = "database " + path + ": made by a newer server (schema " + std::to_string(version) +
                ", this one knows " + std::to_string(SchemaVersion) + ")";
        return nullptr;
    }
    const bool ready = (path == ":memory:" || database->Execute("PRAGMA journal_mode=WAL")) &&
                       database->Execute("PRAGMA foreign_keys=ON") && database->Execute("BEGIN IMMEDIATE") &&
                       database->Execute(Schema) &&
                       database->Execute("PRAGMA user_version=" + std::to_string(SchemaVersion)) &&
                       database->Execute("COMMIT");
    // The transaction may still be open here; closing the connection as database goes out of scope
    // rolls it back.
    if (!ready)
    {
        error = "database " + path + ": " + database->m_LastError;
        return nullptr;
    }
    return database;
}

// sqlite3_close refuses while a prepared statement is alive, so every SqlStatement has to be gone
// before its Database.
Database::~Database()
{
    sqlite3_close(m_Connection);
}

bool Database::Execute(std::string_view sql)
{
    const std::string text(sql);
    char* message = nullptr;
    if (sqlite3_exec(m_Connection, text.c_str(), nullptr, nullptr, &message) == SQLITE_OK)
        return true;
    m_LastError = message ? message : sqlite3_errmsg(m_Connection);
    sqlite3_free(message);
    return false;
}

bool Database::Fail(const SqlStatement& statement)
{
    m_LastError = statement.Error();
    return false;
}

bool Database::Run(SqlStatement& statement)
{
    return statement.Next() == SqlStatement::Step::Done || Fail(statement);
}

bool Database::Begin()
{
    return Execute("BEGIN IMMEDIATE");
}

// A commit that fails, for instance as busy, can leave the transaction open, so the caller has to
// follow it with Rollback.
bool Database::Commit()
{
    return Execute("COMMIT");
}

void Database::Rollback()
{
    // Autocommit is off only inside a transaction. Some errors make SQLite roll back by itself,
    // and a ROLLBACK after that would fail. Calling sqlite3_exec directly leaves m_LastError with
    // the error that led here.
    if (!sqlite3_get_autocommit(m_Connection))
        sqlite3_exec(m_Connection, "ROLLBACK", nullptr, nullptr, nullptr);
}

bool Database::FindAccount(std::string_view sql, std::string_view key, std::optional<AccountRow>& account)
{
    account.reset();
    SqlStatement query(m_Connection, sql);
    query.Bind(1, key);
    const SqlStatement::Step step = query.Next();
    if (step == SqlStatement::Step::Error)
        return Fail(query);
    if (step == SqlStatement::Step::Row)
        account = AccountRow{query.Int64(0), query.Text(1), query.Text(2), query.Text(3), query.Text(4), query.Text(5)};
    return true;
}

bool Database::FindAccountByToken(std::string_view tokenHash, std::optional<AccountRow>& account)
{
    // A token may sit in the account's own row, from InsertAccount, or in tokens, from AddToken,
    // so both are searched; ?1 appears twice but is bound once.
    return FindAccount("SELECT " + std::string(AccountColumns) +
                           " FROM accounts WHERE token_hash = ?1 OR id = (SELECT account FROM tokens WHERE "
                           "token_hash = ?1)",
                       tokenHash, account);
}

bool Database::FindAccountByHashedId(std::string_view hashedId, std::optional<AccountRow>& account)
{
    return FindAccount("SELECT " + std::string(AccountColumns) + " FROM accounts WHERE hashed_id = ?1", hashedId,
                       account);
}

bool Database::FindAccountByPlayerId(std::string_view playerId, std::optional<AccountRow>& account)
{
    return FindAccount("SELECT " + std::string(AccountColumns) + " FROM accounts WHERE player_id = ?1", playerId,
                       account);
}

// MAX over no rows is NULL, which COALESCE turns into 0, giving 1; with a highest id of 41 the
// result is 42. Nothing is reserved, so this read and InsertAccount belong in one transaction, or
// two requests could draw the same number.
bool Database::NextAccountNumber(std::int64_t& number)
{
    SqlStatement query(m_Connection, "SELECT COALESCE(MAX(id), 0) + 1 FROM accounts");
    if (query.Next() != SqlStatement::Step::Row)
        return Fail(query);
    number = query.Int64(0);
    return true;
}

bool Database::InsertAccount(const AccountRow& account, std::string_view tokenHash, std::int64_t created)
{
    SqlStatement insert(m_Connection, "INSERT INTO accounts (id, player_id, hashed_id, token_hash, password_salt, "
                                      "password_hash, record, created) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)");
    insert.Bind(1, account.id)
        .Bind(2, account.playerId)
        .Bind(3, account.hashedId)
        .Bind(4, tokenHash)
        .Bind(5, account.passwordSalt)
        .Bind(6, account.passwordHash)
        .Bind(7, account.record)
        .Bind(8, created);
    return Run(insert);
}

bool Database::AddToken(std::int64_t account, std::string_view tokenHash)
{
    SqlStatement insert(m_Connection, "INSERT INTO tokens (token_hash, account) VALUES (?1, ?2)");
    insert.Bind(1, tokenHash).Bind(2, account);
    return Run(insert);
}

bool Database::SaveRecord(std::int64_t account, std::string_view record)
{
    SqlStatement update(m_Connection, "UPDATE accounts SET record = ?1 WHERE id = ?2");
    update.Bind(1, record).Bind(2, account);
    if (!Run(update))
        return false;
    // An UPDATE that matches no row is still a success to SQLite, so the count is what shows that
    // the account exists.
    if (sqlite3_changes(m_Connection) != 1)
    {
        m_LastError = "account " + std::to_string(account) + " is not in the database";
        return false;
    }
    return true;
}

bool Database::FindGame(std::string_view sql, std::int64_t account, std::optional<GameRow>& game)
{
    game.reset();
    SqlStatement query(m_Connection, sql);
    query.Bind(1, account);
    const SqlStatement::Step step = query.Next();
    if (step == SqlStatement::Step::Error)
        return Fail(query);
    if (step == SqlStatement::Step::Row)
    {
        GameRow row;
        row.id = query.Int64(0);
        row.account = query.Int64(1);
        row.missionId = static_cast<int>(query.Int64(2));
        row.isHard = query.Int64(3) != 0;
        row.opened = query.Int64(4);
        row.closed = query.IsNull(5) ? 0 : query.Int64(5);
        // The state is stored as the enumerator's number, Open being 0, so reordering GameState
        // would change the meaning of existing rows.
        row.state = static_cast<GameState>(query.Int64(6));
        row.isWin = query.Int64(7) != 0;
        row.starsBefore = static_cast<int>(query.Int64(8));
        row.createReply = query.Text(9);
        row.endReply = query.Text(10);
        game = std::move(row);
    }
    return true;
}

bool Database::FindOpenGame(std::int64_t account, std::optional<GameRow>& game)
{
    return FindGame("SELECT " + std::string(GameColumns) + " FROM games WHERE account = ?1 AND state = " +
                        std::to_string(static_cast<int>(GameState::Open)) + " ORDER BY id DESC LIMIT 1",
                    account, game);
}

bool Database::FindLastClosedGame(std::int64_t account, std::optional<GameRow>& game)
{
    // closed holds whole seconds, so two games closed in the same second tie, and the one with the
    // higher id wins.
    return FindGame("SELECT " + std::string(GameColumns) + " FROM games WHERE account = ?1 AND state = " +
                        std::to_string(static_cast<int>(GameState::Closed)) + " ORDER BY closed DESC, id DESC LIMIT 1",
                    account, game);
}

// Writes the game as open whatever game.state says. SQLite assigns the id, which is not passed
// back; FindOpenGame reads the row with it.
bool Database::InsertGame(const GameRow& game)
{
    SqlStatement insert(m_Connection, "INSERT INTO games (account, mission_id, is_hard, opened, state, stars_before, "
                                      "create_reply) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)");
    insert.Bind(1, game.account)
        .Bind(2, std::int64_t{game.missionId})
        .Bind(3, std::int64_t{game.isHard})
        .Bind(4, game.opened)
        .Bind(5, std::int64_t{static_cast<int>(GameState::Open)})
        .Bind(6, std::int64_t{game.starsBefore})
        .Bind(7, game.createReply);
    return Run(insert);
}

bool Database::AbandonGame(std::int64_t gameId, std::int64_t now)
{
    SqlStatement update(m_Connection, "UPDATE games SET state = ?1, closed = ?2 WHERE id = ?3");
    update.Bind(1, std::int64_t{static_cast<int>(GameState::Abandoned)}).Bind(2, now).Bind(3, gameId);
    return Run(update);
}

bool Database::CloseGame(std::int64_t gameId, std::int64_t now, bool isWin, std::string_view endReply)
{
    SqlStatement update(m_Connection,
                        "UPDATE games SET state = ?1, closed = ?2, is_win = ?3, end_reply = ?4 WHERE id = ?5");
    update.Bind(1, std::int64_t{static_cast<int>(GameState::Closed)})
        .Bind(2, now)
        .Bind(3, std::int64_t{isWin})
        .Bind(4, endReply)
        .Bind(5, gameId);
    return Run(update);
}

bool Database::FindBatchReply(std::int64_t account, std::string_view batchId, std::optional<std::string>& reply)
{
    reply.reset();
    SqlStatement query(m_Connection, "SELECT reply FROM batches WHERE account = ?1 AND batch_id = ?2");
    query.Bind(1, account).Bind(2, batchId);
    const SqlStatement::Step step = query.Next();
    if (step == SqlStatement::Step::Error)
        return Fail(query);
    if (step == SqlStatement::Step::Row)
        reply = query.Text(0);
    return true;
}

// The insert fails when the account already has this batch id, so FindBatchReply has to come
// first. Insert and prune are separate statements and need a surrounding transaction to act as one
// change.
bool Database::RecordBatch(std::int64_t account, std::string_view batchId, std::string_view reply, int keep)
{
    SqlStatement insert(m_Connection, "INSERT INTO batches (account, batch_id, reply) VALUES (?1, ?2, ?3)");
    insert.Bind(1, account).Bind(2, batchId).Bind(3, reply);
    if (!Run(insert))
        return false;
    // The subquery picks the newest batch past the limit. With seqs 9, 7, 6, 4 and 2 and a keep of
    // 3, the offset lands on 4, so 4 and 2 go. With no more than keep batches it yields NULL, the
    // comparison is not true and nothing is deleted.
    SqlStatement prune(m_Connection, "DELETE FROM batches WHERE account = ?1 AND seq <= (SELECT seq FROM batches "
                                     "WHERE account = ?1 ORDER BY seq DESC LIMIT 1 OFFSET ?2)");
    prune.Bind(1, account).Bind(2, std::int64_t{keep});
    return Run(prune);
}

bool Database::DeleteEverything()
{
    // Rows that refer to accounts go first, or the foreign keys would stop the deletion. Outside a
    // transaction each DELETE commits on its own.
    return Execute("DELETE FROM batches; DELETE FROM games; DELETE FROM tokens; DELETE FROM accounts;");
}

} // namespace zentu::server
