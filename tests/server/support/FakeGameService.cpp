/*
 * Answers game requests from in-memory accounts, with no real game logic behind them. Handle picks
 * a branch by action name, and both register and SeedAccount create accounts through MakeAccount,
 * which keys them by token. The tests steer and inspect the same state through the other methods:
 * clock, seed, stored records, applied counts and the last request. One mutex guards all of that
 * state, since a server may call Handle on its own threads while a test looks on.
 */
#include "tests/server/support/FakeGameService.h"

#include <cstdio>
#include <stdexcept>

namespace tests
{

namespace
{

// The first field with that name wins. A missing field and an empty one both give an empty string,
// so callers cannot tell them apart.
std::string Field(const zentu::server::GameRequest& request, const std::string& name)
{
    for (const auto& [key, value] : request.fields)
    {
        if (key == name)
            return value;
    }
    return {};
}

zentu::server::GameReply Refusal(const std::string& code, int status, const std::string& path)
{
    zentu::server::GameReply reply;
    reply.httpStatus = status;
    reply.body = {{"id", 2}, {"error", code}, {"status", status}, {"message", "refused by the fake"}, {"path", path}};
    return reply;
}

} // namespace

zentu::server::GameReply FakeGameService::Handle(const zentu::server::GameRequest& request)
{
    // Thrown before the lock and before the request is stored, so an "explode" changes neither
    // LastRequest nor the applied counts.
    if (request.action == "explode")
        throw std::runtime_error("the fake blew up on purpose");

    const std::lock_guard lock(m_Mutex);
    // Stored before the action is judged, so LastRequest also shows requests that are then
    // refused. The counts in m_Applied rise only in branches that succeed.
    m_LastRequest = request;
    zentu::server::GameReply reply;
    if (request.action == "healthcheck")
    {
        ++m_Applied[request.action];
        reply.body = {{"id", 1}};
        return reply;
    }
    if (request.action == "register")
    {
        ++m_Applied[request.action];
        const std::string token = MakeAccount({{"age", 0}}, Field(request, "password"));
        const Account& account = m_AccountsByToken.at(token);
        reply.body = {{"id", 1}, {"token", token}, {"hashedId", account.hashedId}};
        reply.playerId = account.playerId;
        reply.notes.push_back("rule: a new account");
        return reply;
    }
    if (request.action == "login")
    {
        // The map is keyed by token, which a login does not know, so this walks the accounts. An
        // account seeded without a password stores an empty one, and a login that leaves the field
        // out matches it.
        for (const auto& [token, account] : m_AccountsByToken)
        {
            if (account.hashedId == Field(request, "hashedId") && account.password == Field(request, "password"))
            {
                ++m_Applied[request.action];
                reply.body = {{"id", 1}, {"token", token}};
                reply.playerId = account.playerId;
                return reply;
            }
        }
        return Refusal("unknown_token", 401, request.path);
    }
    if (request.action == "getplayerdata")
    {
        const std::string token = Field(request, "token");
        // No token and a wrong token get different error codes, though both answer 401.
        if (token.empty())
            return Refusal("missing_token", 401, request.path);
        const auto account = m_AccountsByToken.find(token);
        if (account == m_AccountsByToken.end())
            return Refusal("unknown_token", 401, request.path);
        ++m_Applied[request.action];
        reply.body = {{"id", 1}, {"playerData", account->second.record}, {"sheets", nlohmann::json::array()}};
        reply.playerId = account->second.playerId;
        return reply;
    }
    return Refusal("unknown_action", 404, request.path);
}

// Call with m_Mutex held: it changes shared state without locking, and std::mutex cannot be locked
// twice by one thread. The first account gets number 1, hence player "p-000001", hash "fakehash1"
// and token "fake-token-1-Zq9".
std::string FakeGameService::MakeAccount(nlohmann::json record, const std::string& password)
{
    const int number = m_NextAccount++;
    char playerId[16];
    std::snprintf(playerId, sizeof playerId, "p-%06d", number);
    const std::string token = "fake-token-" + std::to_string(number) + "-Zq9";
    // Overwrites a playerId the caller's record may carry, so record and account agree at
    // creation.
    record["playerId"] = playerId;
    m_AccountsByToken[token] = {playerId, "fakehash" + std::to_string(number), password, std::move(record)};
    return token;
}

void FakeGameService::SetClockOffset(std::int64_t offsetSeconds)
{
    const std::lock_guard lock(m_Mutex);
    m_Offset = offsetSeconds;
}

void FakeGameService::SetNow(std::int64_t unixSeconds)
{
    const std::lock_guard lock(m_Mutex);
    // Kept as a distance from BaseNow, so this and SetClockOffset set the same value and the later
    // call wins. SetNow(1735689660) stores 60. Time stands still between calls.
    m_Offset = unixSeconds - BaseNow;
}

std::int64_t FakeGameService::Now() const
{
    const std::lock_guard lock(m_Mutex);
    return BaseNow + m_Offset;
}

void FakeGameService::SetSeed(std::uint64_t seed)
{
    const std::lock_guard lock(m_Mutex);
    m_Seed = seed;
}

bool FakeGameService::Reset(std::string&)
{
    const std::lock_guard lock(m_Mutex);
    // Only the accounts go. Counts, clock, seed and the account number carry on, so tokens made
    // later do not repeat earlier ones.
    m_AccountsByToken.clear();
    return true;
}

nlohmann::json FakeGameService::SeedAccount(const nlohmann::json& playerData,
                                            const std::optional<std::string>& password, std::string& error)
{
    // MakeAccount sets a key on the record, which needs a JSON object. Anything else gives a null
    // result and no account.
    if (!playerData.is_object())
    {
        error = "playerData must be an object";
        return nullptr;
    }
    const std::lock_guard lock(m_Mutex);
    const std::string token = MakeAccount(playerData, password.value_or(""));
    const Account& account = m_AccountsByToken.at(token);
    return {{"playerId", account.playerId}, {"hashedId", account.hashedId}, {"token", token}};
}

std::optional<nlohmann::json> FakeGameService::GetAccountRecord(const std::string& playerId)
{
    const std::lock_guard lock(m_Mutex);
    for (const auto& [token, account] : m_AccountsByToken)
    {
        if (account.playerId == playerId)
            return account.record;
    }
    return std::nullopt;
}

bool FakeGameService::PutAccountRecord(const std::string& playerId, const nlohmann::json& record, std::string& error)
{
    const std::lock_guard lock(m_Mutex);
    for (auto& [token, account] : m_AccountsByToken)
    {
        if (account.playerId == playerId)
        {
            // Replaces the whole record rather than merging. The account's own playerId, which
            // lookups use, stays as it was.
            account.record = record;
            return true;
        }
    }
    error = "no account " + playerId;
    return false;
}

int FakeGameService::Applied(const std::string& action) const
{
    const std::lock_guard lock(m_Mutex);
    const auto found = m_Applied.find(action);
    return found == m_Applied.end() ? 0 : found->second;
}

zentu::server::GameRequest FakeGameService::LastRequest() const
{
    const std::lock_guard lock(m_Mutex);
    return m_LastRequest;
}

std::uint64_t FakeGameService::Seed() const
{
    const std::lock_guard lock(m_Mutex);
    return m_Seed;
}

} // namespace tests
