#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

struct sqlite3;

namespace zentu::server
{

class SqlStatement;

struct AccountRow
{
    std::int64_t id = 0; // the number in the player id
    std::string playerId;
    std::string hashedId;
    std::string passwordSalt; // empty with passwordHash for an account that cannot log in
    std::string passwordHash;
    std::string record; // the player record's JSON text
};

enum class GameState
{
    Open,
    Closed, // ended by an endgame, rewards granted
    Abandoned, // replaced by a later creategame, no rewards
};

struct GameRow
{
    std::int64_t id = 0;
    std::int64_t account = 0;
    int missionId = 0;
    bool isHard = false;
    std::int64_t opened = 0; // Unix seconds
    std::int64_t closed = 0; // Unix seconds; 0 while open
    GameState state = GameState::Open;
    bool isWin = false;
    int starsBefore = 0; // the played difficulty's stars when the game was opened
    std::string createReply; // the creategame reply, for a repeated request
    std::string endReply; // the endgame reply, for a repeated request
};

// The server's SQLite file (or ":memory:"): accounts with their records, extra login tokens, games, and the ids of
// the batches each account applied. Every
// statement binds its values. One connection, used by one thread at a time (the service holds its lock around
// every call); every method returns false on a database failure, with LastError() saying what failed.
class Database final
{
public:
    [[nodiscard]] static std::unique_ptr<Database> Open(const std::string& path, std::string& error);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // BEGIN IMMEDIATE: the write lock is taken up front, so a request never fails half-way for want of it.
    [[nodiscard]] bool Begin();
    [[nodiscard]] bool Commit();
    void Rollback();

    [[nodiscard]] bool FindAccountByToken(std::string_view tokenHash, std::optional<AccountRow>& account);
    [[nodiscard]] bool FindAccountByHashedId(std::string_view hashedId, std::optional<AccountRow>& account);
    [[nodiscard]] bool FindAccountByPlayerId(std::string_view playerId, std::optional<AccountRow>& account);
    // The number the next account gets: one above the highest so far, 1 in an empty database.
    [[nodiscard]] bool NextAccountNumber(std::int64_t& number);
    [[nodiscard]] bool InsertAccount(const AccountRow& account, std::string_view tokenHash, std::int64_t created);
    [[nodiscard]] bool AddToken(std::int64_t account, std::string_view tokenHash);
    [[nodiscard]] bool SaveRecord(std::int64_t account, std::string_view record);

    [[nodiscard]] bool FindOpenGame(std::int64_t account, std::optional<GameRow>& game);
    [[nodiscard]] bool FindLastClosedGame(std::int64_t account, std::optional<GameRow>& game);
    [[nodiscard]] bool InsertGame(const GameRow& game);
    [[nodiscard]] bool AbandonGame(std::int64_t gameId, std::int64_t now);
    [[nodiscard]] bool CloseGame(std::int64_t gameId, std::int64_t now, bool isWin, std::string_view endReply);

    // The stored reply of a batch the account applied; reply stays null when it applied none with that id.
    [[nodiscard]] bool FindBatchReply(std::int64_t account, std::string_view batchId,
                                      std::optional<std::string>& reply);
    // Notes that the account applied the batch, with its reply, and forgets all but its newest keep batches.
    [[nodiscard]] bool RecordBatch(std::int64_t account, std::string_view batchId, std::string_view reply, int keep);

    // Removes every account, token, game and applied batch.
    [[nodiscard]] bool DeleteEverything();

    [[nodiscard]] const std::string& LastError() const { return m_LastError; }

private:
    explicit Database(sqlite3* connection)
        : m_Connection(connection)
    {
    }

    [[nodiscard]] bool Execute(std::string_view sql);
    [[nodiscard]] bool Run(SqlStatement& statement);
    [[nodiscard]] bool FindAccount(std::string_view sql, std::string_view key, std::optional<AccountRow>& account);
    [[nodiscard]] bool FindGame(std::string_view sql, std::int64_t account, std::optional<GameRow>& game);
    bool Fail(const SqlStatement& statement);

    sqlite3* m_Connection;
    std::string m_LastError;
};

} // namespace zentu::server
