#pragma once

#include "server/Database.h"
#include "server/GameService.h"
#include "server/PlayerRecord.h"
#include "server/RandomSource.h"
#include "server/RewardConstants.h"
#include "server/Rules.h"
#include "server/Tables.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace zentu::server
{

class RequestFields;

// The game side of the server: authentication, the actions and batched sub-actions, and the refusal records, over
// the tables, the rules and the database. One lock serialises every request, so each one reads, changes and commits
// its account in one transaction with nothing in between.
class GameServiceImpl final : public GameService
{
public:
    [[nodiscard]] static std::unique_ptr<GameServiceImpl> Create(const GameServiceOptions& options, std::string& error);

    [[nodiscard]] GameReply Handle(const GameRequest& request) override;

    void SetClockOffset(std::int64_t offsetSeconds) override;
    void SetNow(std::int64_t unixSeconds) override;
    [[nodiscard]] std::int64_t Now() const override;
    void SetSeed(std::uint64_t seed) override;
    [[nodiscard]] bool Reset(std::string& error) override;
    [[nodiscard]] nlohmann::json SeedAccount(const nlohmann::json& playerData,
                                             const std::optional<std::string>& password, std::string& error) override;
    [[nodiscard]] std::optional<nlohmann::json> GetAccountRecord(const std::string& playerId) override;
    bool PutAccountRecord(const std::string& playerId, const nlohmann::json& record, std::string& error) override;

private:
    // One request's state between authentication and commit.
    struct Session
    {
        const GameRequest* request = nullptr;
        std::int64_t now = 0;
        AccountRow account;
        PlayerRecord record;
        bool recordChanged = false;
        GameReply* reply = nullptr;
    };

    // What an action handler tells the request boundary.
    enum class Outcome
    {
        Done, // commit and send the reply
        Refused, // the reply holds a refusal; nothing is committed
        Failed, // database or internal failure: roll back and send server_error
    };

    GameServiceImpl(std::string variant, std::unique_ptr<Database> database, Tables tables, RewardConstants constants,
                    PlayerRecord newAccount, std::uint64_t seed, bool adoptUnknownTokens);

    [[nodiscard]] Outcome Dispatch(const GameRequest& request, std::int64_t now, GameReply& reply);
    [[nodiscard]] Outcome Register(Session& session);
    [[nodiscard]] Outcome Login(Session& session);
    [[nodiscard]] Outcome Authenticate(Session& session);
    [[nodiscard]] Outcome GetPlayerData(Session& session);
    [[nodiscard]] Outcome CreateGame(Session& session);
    [[nodiscard]] Outcome EndGame(Session& session);
    // Applies a batch once per batch id: a repeat gets the stored reply of the first.
    [[nodiscard]] Outcome ProcessBuffer(Session& session);
    [[nodiscard]] Outcome ApplyBuffer(Session& session, const RequestFields& fields);
    void ApplySubAction(Session& session, const std::string& id, const RequestFields& fields);

    // Makes an account with a new record from the new-account template; the token is returned, only its hash kept.
    [[nodiscard]] bool CreateAccount(std::int64_t now, const std::optional<std::string>& password,
                                     const std::optional<std::string>& knownToken,
                                     const nlohmann::ordered_json* playerData, AccountRow& account, std::string& token,
                                     std::string& error);
    [[nodiscard]] PlayerRecord NewAccountRecord(std::int64_t number, std::int64_t now) const;
    [[nodiscard]] bool LoadRecord(const AccountRow& account, PlayerRecord& record, std::string& error) const;
    [[nodiscard]] bool SaveRecord(Session& session);

    static void Refuse(GameReply& reply, const GameRequest& request, const std::string& code, int status,
                       const std::string& message);
    static void FailWithServerError(GameReply& reply, const GameRequest& request, const std::string& reason);

    std::string m_Variant;
    std::unique_ptr<Database> m_Database;
    Tables m_Tables;
    Rules m_Rules; // reads m_Tables
    PlayerRecord m_NewAccount; // the template of Server/NewAccount.json
    bool m_AdoptUnknownTokens;

    std::mutex m_Lock; // guards the database and the random source
    RandomSource m_Random;
    std::atomic<std::int64_t> m_ClockOffsetNanoseconds{0}; // added to the system clock
};

} // namespace zentu::server
