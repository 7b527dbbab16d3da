#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zentu::server
{

// One game request as the transport decoded it: POST /<version>/<action> with a form body.
struct GameRequest
{
    std::string path; // "/0-1-0/getplayerdata", as received
    std::string version; // "0-1-0"
    std::string action; // "getplayerdata"
    std::vector<std::pair<std::string, std::string>> fields; // decoded form fields, in the order sent
};

// What the transport sends back with HTTP 200 (or the refusal's status), and what goes into the request's log line.
struct GameReply
{
    int httpStatus = 200; // a refusal's class (401, 404, 400, 500), as in its record; it still goes out as HTTP 200
    nlohmann::ordered_json body; // the reply object, members in the order written: {"id": 1, ...} or a refusal
    std::string playerId = "-"; // the account the request acted for, "-" when none
    std::vector<std::string> notes; // "rule: ..." notes for the log line; never a token, password or hashed id
};

struct GameServiceOptions
{
    std::string databasePath = ":memory:"; // a file, or ":memory:"
    std::string contentDir = "content"; // holds Configurations/*.csv and Server/*.json
    std::string sheetsDir; // override sheets; empty for none
    std::string variant; // empty: the shipped index's
    std::uint64_t seed = 0; // the rewards' random source
    bool seedGiven = false; // false: seeded from the system's random source
    bool adoptUnknownTokens = false;
};

// The game side of the server: accounts, player records, open games and the game rules, over SQLite.
// Thread-safe: the transport calls it from several connection threads at once.
class GameService
{
public:
    virtual ~GameService() = default;

    // Opens the database and reads the tables; on failure returns null and sets error to a readable reason.
    [[nodiscard]] static std::unique_ptr<GameService> Open(const GameServiceOptions& options, std::string& error);

    // Runs one game action (including its authentication) and commits its effects before returning.
    [[nodiscard]] virtual GameReply Handle(const GameRequest& request) = 0;

    // Test-mode controls. The clock takes seconds within 200 years of 0 (the span of 64-bit nanoseconds, with room
    // for the system clock); the control routes refuse anything further.
    virtual void SetClockOffset(std::int64_t offsetSeconds) = 0;
    virtual void SetNow(std::int64_t unixSeconds) = 0; // sets the offset so that now is this second
    [[nodiscard]] virtual std::int64_t Now() const = 0; // Unix seconds, offset included
    virtual void SetSeed(std::uint64_t seed) = 0;
    // Empties the database; false with error set when the database refused, and then nothing is deleted.
    [[nodiscard]] virtual bool Reset(std::string& error) = 0;
    // Seeds an account with a given player record; returns {playerId, hashedId, token}, or null with error set.
    [[nodiscard]] virtual nlohmann::json
    SeedAccount(const nlohmann::json& playerData, const std::optional<std::string>& password, std::string& error) = 0;
    [[nodiscard]] virtual std::optional<nlohmann::json> GetAccountRecord(const std::string& playerId) = 0;
    // Replaces a stored record; false with error set when the account is unknown or the record malformed.
    virtual bool PutAccountRecord(const std::string& playerId, const nlohmann::json& record, std::string& error) = 0;
};

} // namespace zentu::server
