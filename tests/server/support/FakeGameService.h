#pragma once

#include "server/GameService.h"

#include <map>
#include <mutex>
#include <string>

namespace tests
{

// A stand-in for the game side, for driving the transport in-process: "register" makes an account with a
// predictable token, "login" gives it back, "getplayerdata" needs it, "healthcheck" needs nothing, "explode"
// throws, anything else is an unknown action. Counts what it applied, so a test can tell an applied request from a
// dropped one.
class FakeGameService final : public zentu::server::GameService
{
public:
    static constexpr std::int64_t BaseNow = 1735689600;

    [[nodiscard]] zentu::server::GameReply Handle(const zentu::server::GameRequest& request) override;

    void SetClockOffset(std::int64_t offsetSeconds) override;
    void SetNow(std::int64_t unixSeconds) override;
    [[nodiscard]] std::int64_t Now() const override;
    void SetSeed(std::uint64_t seed) override;
    [[nodiscard]] bool Reset(std::string& error) override;
    [[nodiscard]] nlohmann::json SeedAccount(const nlohmann::json& playerData,
                                             const std::optional<std::string>& password, std::string& error) override;
    [[nodiscard]] std::optional<nlohmann::json> GetAccountRecord(const std::string& playerId) override;
    bool PutAccountRecord(const std::string& playerId, const nlohmann::json& record, std::string& error) override;

    // How many requests of that action were applied.
    [[nodiscard]] int Applied(const std::string& action) const;
    [[nodiscard]] zentu::server::GameRequest LastRequest() const;
    [[nodiscard]] std::uint64_t Seed() const;

private:
    struct Account
    {
        std::string playerId;
        std::string hashedId;
        std::string password;
        nlohmann::json record;
    };

    [[nodiscard]] std::string MakeAccount(nlohmann::json record, const std::string& password); // returns the token

    mutable std::mutex m_Mutex;
    std::map<std::string, Account> m_AccountsByToken;
    std::map<std::string, int> m_Applied;
    zentu::server::GameRequest m_LastRequest;
    std::int64_t m_Offset = 0;
    std::uint64_t m_Seed = 0;
    int m_NextAccount = 1;
};

} // namespace tests
