/*
 * Exercises the server's account handling from end to end: registering, logging in, refusing
 * requests, seeding and replacing records, and keeping data intact across a reopened file, a
 * failed write and parallel requests. A typical test sends an action through Call, reads the
 * GameReply, and then downloads the player data with the returned token to see what the server
 * kept. The time in a download follows m_Now, which tests advance by hand, and Open starts the
 * service anew from the options it is given. In a reply body, id 1 marks an accepted request and
 * id 2 a refusal.
 */
#include "server/GameService.h"

#include "tests/server/fixtures/GameServiceFixture.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sqlite3.h>

#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace
{

using nlohmann::json;
using tests::server::Entry;
using tests::server::Fields;
using tests::server::FixtureOptions;
using tests::server::FixtureTimestamp;
using zentu::server::GameReply;

class GameAccountTest : public tests::server::GameServiceFixture
{
protected:
    // Builds the record a hero has in a new account. Only the tier differs from hero to hero:
    // Warden is expected at tier 2, the other three at tier 1.
    static json NewHero(int tier)
    {
        return {{"slots", {{"0", 0}, {"1", 0}, {"2", 0}}},
                {"levelIndex", 0},
                {"experience", 0},
                {"tier", tier},
                {"power", -1},
                {"isUnlocked", false}};
    }
};

TEST_F(GameAccountTest, RegisterMakesAGuestWithTheNewAccountRecord)
{
    const GameReply registered = Call("register", {{"password", "gulf804"}}, "");
    EXPECT_EQ(registered.httpStatus, 200);
    EXPECT_EQ(registered.playerId, "p-000001");
    const std::string token = registered.body.value("token", "");
    EXPECT_TRUE(std::regex_match(token, std::regex("[A-Za-z0-9_-]{43}"))) << token;
    EXPECT_TRUE(std::regex_match(registered.body.value("hashedId", ""), std::regex("[0-9a-f]{32}")))
        << registered.body.dump();

    // The clock moves on after the registration, so the time member expected below shows that the
    // download reports the present moment and not the one when the account was made.
    m_Now += 60;
    const GameReply download = Call("getplayerdata", {}, token);
    // The full record is spelled out, so a member added to, dropped from or changed in the new
    // account fails here. Other tests lean on the same numbers, such as 1500 soft, 30 energy and
    // two cards of each Iron kind.
    const json expectedPlayerData = {
        {"age", 0},
        {"playerId", "p-000001"},
        {"playerName", "Guest-000001"},
        {"energy", {{"amount", 30}, {"next", -1}}},
        {"player", {{"level", 0}, {"levelXp", 0}}},
        {"wallet", {{"soft", 1500}, {"hard", 20}}},
        {"nanoBots", {{"nanoBots", {{"nanobot1", 3}, {"nanobot2", 1}}}}},
        {"cards",
         {{"cards",
           {{"Vanguard", 4},
            {"IronAssaultRifle", 2},
            {"IronLightArmor", 2},
            {"IronRocketLauncher", 2},
            {"Bulwark", 4},
            {"IronMachineGun", 2},
            {"IronHeavyArmor", 2},
            {"IronGrenade", 2},
            {"Breacher", 4},
            {"IronShotgun", 2},
            {"IronMines", 2}}}}},
        {"heroes",
         {{"heroes",
           {{"Vanguard", NewHero(1)}, {"Bulwark", NewHero(1)}, {"Breacher", NewHero(1)}, {"Warden", NewHero(2)}}}}},
        {"missions", {{"missionData", json::object()}}},
        {"time", {{"time", m_Now}}}};
    const json expected = {{"id", 1},
                           {"playerData", expectedPlayerData},
                           {"sheets", json::array()},
                           {"configuration",
                            {{"variant", "default"},
                             {"sheetVersions", json::object()},
                             {"userId", "p-000001"},
                             {"timestamp", FixtureTimestamp},
                             {"message", ""},
                             {"clientVersion", "0.1.0"}}}};
    EXPECT_EQ(json(download.body), expected) << download.body.dump();
    EXPECT_EQ(download.playerId, "p-000001");
}

TEST_F(GameAccountTest, EachRegisterMakesAnotherAccount)
{
    const std::string first = RegisterGuest();
    const std::string second = RegisterGuest();
    EXPECT_NE(first, second);
    EXPECT_EQ(PlayerData(first)["playerId"], "p-000001");
    EXPECT_EQ(PlayerData(second)["playerId"], "p-000002");
    EXPECT_EQ(PlayerData(second)["playerName"], "Guest-000002");
}

// One refused request with its expected reply. The status is checked twice, as the HTTP status and
// as a member of the body.
struct RefusalCase
{
    // Becomes the last part of the test's name, so it has to be unique in the list and hold only
    // letters, digits and underscores.
    const char* name;
    const char* action;
    const char* token; // "valid": a registered guest's
    const char* error;
    int status;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// RefusalCase; without it a failing case would be printed as raw bytes.
void PrintTo(const RefusalCase& c, std::ostream* os)
{
    *os << c.name;
}

class GameRefusalTest : public GameAccountTest, public ::testing::WithParamInterface<RefusalCase>
{
};

TEST_P(GameRefusalTest, RefusesWithARecordTheRetryDialogCanShow)
{
    const RefusalCase& c = GetParam();
    // A guest is registered in every case, not just for "valid". With an empty accounts table the
    // token ' OR '1'='1 would find no row even if it were read as SQL, and the case would prove
    // nothing.
    const std::string valid = RegisterGuest();
    const GameReply reply = Call(c.action, {{"missionId", "1"}}, std::string(c.token) == "valid" ? valid : c.token);
    EXPECT_EQ(reply.httpStatus, c.status);
    EXPECT_EQ(reply.body["id"], 2);
    EXPECT_EQ(reply.body["error"], c.error);
    EXPECT_EQ(reply.body["status"], c.status);
    EXPECT_EQ(reply.body["path"], "/0-1-0/" + std::string(c.action));
    EXPECT_FALSE(reply.body.value("message", "").empty());
}

// The last two cases fix the order of the checks: an unknown action gets 404 with or without a
// token, so givemegold without one is unknown_action and not missing_token. An absent token and an
// unknown one get different errors but the same 401.
INSTANTIATE_TEST_SUITE_P(
    Accounts, GameRefusalTest,
    ::testing::Values(RefusalCase{"NoToken", "getplayerdata", "", "missing_token", 401},
                      RefusalCase{"UnknownToken", "creategame", "not-a-token", "unknown_token", 401},
                      RefusalCase{"SqlLookingToken", "getplayerdata", "' OR '1'='1", "unknown_token", 401},
                      RefusalCase{"NoTokenOnABatch", "processbuffer", "", "missing_token", 401},
                      RefusalCase{"UnknownAction", "deleteaccount", "valid", "unknown_action", 404},
                      RefusalCase{"UnknownActionWithoutToken", "givemegold", "", "unknown_action", 404}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

TEST_F(GameAccountTest, ActionsWithoutEffectAcceptEveryone)
{
    EXPECT_EQ(Call("healthcheck", {{"exampleKey", "exampleValue"}}, "").body, json({{"id", 1}}));
    const std::string token = RegisterGuest();
    // The client claims a wallet of 999999 and gets a plain success, yet the download below still
    // shows the new account's 1500: the balance is the server's own.
    EXPECT_EQ(Call("saveplayerdata", {{"token", token}, {"wallet", "999999"}}, token).body, json({{"id", 1}}));
    EXPECT_EQ(PlayerData(token)["wallet"]["soft"], 1500) << "saveplayerdata changes nothing";
}

TEST_F(GameAccountTest, LoginNeedsTheHashedIdAndThePasswordAndKeepsEveryTokenValid)
{
    const GameReply registered = Call("register", {{"password", "gulf804"}}, "");
    const std::string token = registered.body["token"];
    const std::string hashedId = registered.body["hashedId"];

    const GameReply login = Call("login", {{"password", "gulf804"}, {"hashedId", hashedId}}, "");
    ASSERT_EQ(login.body.value("id", 0), 1) << login.body.dump();
    const std::string second = login.body["token"];
    EXPECT_EQ(PlayerData(second)["playerId"], "p-000001");
    EXPECT_EQ(PlayerData(token)["playerId"], "p-000001") << "the first token keeps working";

    struct Case
    {
        const char* name;
        std::string hashedId;
        std::string password;
    };
    // A wrong password and an unknown hashedId get the same error and status, so the reply does
    // not tell which of the two was wrong.
    for (const Case& c : {Case{"WrongPassword", hashedId, "gulf805"}, Case{"EmptyPassword", hashedId, ""},
                          Case{"UnknownHashedId", "00000000000000000000000000000000", "gulf804"},
                          Case{"SqlLookingHashedId", "' OR 1=1 --", "gulf804"}})
    {
        SCOPED_TRACE(c.name);
        const GameReply refused = Call("login", {{"password", c.password}, {"hashedId", c.hashedId}}, "");
        EXPECT_EQ(refused.body["error"], "unknown_token");
        EXPECT_EQ(refused.httpStatus, 401);
    }
}

TEST_F(GameAccountTest, AnAdoptedUnknownTokenBecomesANewAccount)
{
    zentu::server::GameServiceOptions options = FixtureOptions();
    options.adoptUnknownTokens = true;
    Open(options);
    const GameReply first = Call("getplayerdata", {}, "token-from-a-wiped-server");
    ASSERT_EQ(first.body.value("id", 0), 1) << first.body.dump();
    EXPECT_EQ(first.body["playerData"]["wallet"]["soft"], 1500);
    EXPECT_EQ(first.playerId, "p-000001");
    // Were the token not stored with the account, this second call would make another account and
    // answer p-000002.
    EXPECT_EQ(Call("getplayerdata", {}, "token-from-a-wiped-server").playerId, "p-000001")
        << "the adopted token is bound to its account";
    EXPECT_EQ(Call("getplayerdata", {}, "").body["error"], "missing_token") << "a missing token is still refused";
}

TEST_F(GameAccountTest, NoNoteEverHoldsATokenAPasswordOrAHashedId)
{
    const std::string password = "Pa55-word-of-the-guest";
    const GameReply registered = Call("register", {{"password", password}}, "");
    const std::string token = registered.body["token"];
    const std::string hashedId = registered.body["hashedId"];

    std::vector<GameReply> replies{registered};
    replies.push_back(Call("login", {{"password", password}, {"hashedId", hashedId}}, ""));
    replies.push_back(Call("login", {{"password", password + "x"}, {"hashedId", hashedId}}, ""));
    replies.push_back(Call("getplayerdata", {}, token));
    // These requests put the secrets where they do not belong, as a mission id, a flag, a hero id
    // and even an entry's name, because a note about a malformed field is where its value could
    // slip through.
    replies.push_back(Call("creategame", {{"missionId", token}, {"isHard", password}}, token));
    replies.push_back(Call("endgame", {{"missionId", hashedId}, {"isWin", token}, {"isHard", "x"}}, token));
    replies.push_back(SendBuffer(token, json::array({Entry("evolvehero", {{"heroId", token}}), Entry(token, {})})));
    replies.push_back(Call("getplayerdata", {}, token + "x"));

    std::size_t notes = 0;
    for (const GameReply& reply : replies)
    {
        for (const std::string& note : reply.notes)
        {
            ++notes;
            // Searching for the first 16 characters also catches a note that quotes a shortened
            // secret. It covers the values sent with an x added as well, since they begin the same
            // way.
            for (const std::string& secret : {token, password, hashedId})
                EXPECT_EQ(note.find(secret.substr(0, 16)), std::string::npos) << note;
        }
        // Only refusals are searched here: an accepted register has to hand out the token and
        // hashedId it made.
        if (reply.body.value("id", 0) != 1)
        {
            const std::string refusal = reply.body.dump();
            for (const std::string& secret : {token, password, hashedId})
                EXPECT_EQ(refusal.find(secret.substr(0, 16)), std::string::npos) << refusal;
        }
    }
    EXPECT_GT(notes, 5u) << "the malformed fields were noted";
}

TEST_F(GameAccountTest, SqlLookingTextIsStoredAndSentBackVerbatim)
{
    const std::string name = "Robert'); DROP TABLE accounts;--";
    const std::string card = "Iron' OR '1'='1";
    std::string error;
    // SeedAccount returns the new account's playerId, token and hashedId, or null with the reason
    // in error. The second argument is the password for a later login.
    const json seeded = m_Service->SeedAccount({{"playerName", name}, {"cards", {{"cards", {{card, 3}}}}}},
                                               std::string("x'); DELETE FROM games;--"), error);
    ASSERT_FALSE(seeded.is_null()) << error;

    const GameReply download = Call("getplayerdata", {{"clientVersion", "0.1.0'; --"}}, seeded["token"]);
    EXPECT_EQ(download.body["playerData"]["playerName"], name);
    // The whole list is compared: the seeded cards take the place of the new account's cards and
    // are not added to them.
    EXPECT_EQ(download.body["playerData"]["cards"]["cards"], json({{card, 3}}));
    EXPECT_EQ(download.body["configuration"]["clientVersion"], "0.1.0'; --");

    const GameReply login =
        Call("login", {{"password", "x'); DELETE FROM games;--"}, {"hashedId", seeded["hashedId"]}}, "");
    EXPECT_EQ(login.body.value("id", 0), 1) << "the SQL-looking password works as a password";
    EXPECT_EQ(PlayerData(RegisterGuest())["playerId"], "p-000002") << "the accounts table is still there";
}

TEST_F(GameAccountTest, TestControlsSeedReadReplaceAndResetAccounts)
{
    std::string error;
    const json seeded =
        m_Service->SeedAccount({{"playerId", "p-999999"}, {"wallet", {{"soft", 5}, {"hard", 1}}}}, std::nullopt, error);
    ASSERT_FALSE(seeded.is_null()) << error;
    EXPECT_EQ(seeded["playerId"], "p-000001") << "the server numbers its accounts itself";
    std::optional<json> record = m_Service->GetAccountRecord("p-000001");
    ASSERT_TRUE(record);
    EXPECT_EQ((*record)["wallet"], json({{"soft", 5}, {"hard", 1}}));
    EXPECT_EQ((*record)["nanoBots"]["nanoBots"]["nanobot1"], 3) << "members left out come from the new account";

    EXPECT_TRUE(m_Service->PutAccountRecord("p-000001", {{"wallet", {{"soft", 77}, {"hard", 0}}}}, error)) << error;
    EXPECT_EQ(PlayerData(seeded["token"])["wallet"]["soft"], 77);

    struct Case
    {
        const char* name;
        std::string playerId;
        json record;
        const char* expected;
    };
    // Each expected text is looked for inside the message, which names a bad member by its path: a
    // Vanguard count given as the text "4" must be reported at playerData.cards.cards.Vanguard.
    for (const Case& c : {Case{"UnknownAccount", "p-000042", json::object(), "no account p-000042"},
                          Case{"NegativeSoft", "p-000001", {{"wallet", {{"soft", -1}}}}, "playerData.wallet.soft"},
                          Case{"TextCount",
                               "p-000001",
                               {{"cards", {{"cards", {{"Vanguard", "4"}}}}}},
                               "playerData.cards.cards.Vanguard"},
                          Case{"NotAnObject", "p-000001", json::array(), "playerData: not an object"}})
    {
        SCOPED_TRACE(c.name);
        // Emptied so that a message left by the case before cannot satisfy the check.
        error.clear();
        EXPECT_FALSE(m_Service->PutAccountRecord(c.playerId, c.record, error));
        EXPECT_NE(error.find(c.expected), std::string::npos) << error;
    }
    EXPECT_EQ(PlayerData(seeded["token"])["wallet"]["soft"], 77) << "a refused replacement changes nothing";
    EXPECT_FALSE(m_Service->GetAccountRecord("p-000042"));

    // Reset drops the accounts along with their tokens, so the old token turns unknown. It has to
    // come last, as the checks above need the seeded account.
    ASSERT_TRUE(m_Service->Reset(error)) << error;
    EXPECT_EQ(Call("getplayerdata", {}, seeded["token"]).body["error"], "unknown_token");
    EXPECT_EQ(Call("register", {{"password", ""}}, "").playerId, "p-000001") << "numbering starts again";
}

TEST_F(GameAccountTest, AReopenedDatabaseFileKeepsAccountsRecordsAndOpenGames)
{
    tests::TempDir dir;
    zentu::server::GameServiceOptions options = FixtureOptions();
    options.databasePath = (dir.Path() / "zentu.db").string();
    Open(options);
    const std::string token = RegisterGuest();
    ASSERT_EQ(Call("creategame", {{"missionId", "1"}, {"isHard", "False"}}, token).body["energyCost"], 3);
    ASSERT_EQ(Call("endgame", {{"missionId", "1"}, {"isWin", "True"}, {"isHard", "False"}}, token).body["id"], 1);
    m_Now += 5;
    const GameReply opened = Call("creategame", {{"missionId", "2"}, {"isHard", "True"}}, token);
    const json before = PlayerData(token);

    Open(options);
    // Must run before the clock moves: the download carries a time member taken from m_Now, so a
    // changed clock alone would make the two differ.
    EXPECT_EQ(PlayerData(token), before);
    m_Now += 5;
    EXPECT_EQ(json(Call("creategame", {{"missionId", "2"}, {"isHard", "True"}}, token).body), json(opened.body))
        << "the open game survived: the repeat is recognised and not charged again";
    const GameReply ended = Call("endgame", {{"missionId", "2"}, {"isWin", "True"}, {"isHard", "True"}}, token);
    EXPECT_FALSE(ended.body["rewards"].empty());
    EXPECT_EQ(PlayerData(RegisterGuest())["playerId"], "p-000002");

    // The record is read through a separate connection, because a download does not show how it is
    // stored. Row id 1 is the account p-000001.
    sqlite3* file = nullptr;
    ASSERT_EQ(sqlite3_open(options.databasePath.c_str(), &file), SQLITE_OK);
    sqlite3_stmt* query = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(file, "SELECT record FROM accounts WHERE id = 1", -1, &query, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(query), SQLITE_ROW);
    // Copied into a string at once: the pointer from sqlite3_column_text is no longer valid after
    // sqlite3_finalize.
    const std::string stored = reinterpret_cast<const char*>(sqlite3_column_text(query, 0));
    sqlite3_finalize(query);
    sqlite3_close(file);
    // Sorted keys would put IronAssaultRifle before Vanguard and BronzeAssaultRifle before both,
    // so these positions show that the stored text keeps the order in which cards were added.
    EXPECT_LT(stored.find("\"Vanguard\""), stored.find("\"IronAssaultRifle\"")) << "cards keep their order";
    EXPECT_LT(stored.find("\"IronMines\""), stored.find("\"BronzeAssaultRifle\"")) << "new cards come last";
    EXPECT_EQ(stored.find(token), std::string::npos);
}

TEST_F(GameAccountTest, ADatabaseFileFromBeforeBatchIdsKeepsItsAccountsAndLearnsTheIds)
{
    tests::TempDir dir;
    zentu::server::GameServiceOptions options = FixtureOptions();
    options.databasePath = (dir.Path() / "zentu.db").string();
    Open(options);
    const std::string token = RegisterGuest();
    // Ends the service first, so the tables are changed while no server is running on the file.
    m_Service.reset();
    sqlite3* file = nullptr;
    ASSERT_EQ(sqlite3_open(options.databasePath.c_str(), &file), SQLITE_OK);
    // The file as a server that knew no batch ids left it.
    EXPECT_EQ(sqlite3_exec(file, "DROP TABLE batches; PRAGMA user_version = 1;", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(file);

    // This Open finds version 1 and no batches table, and has to supply the table while leaving
    // the accounts alone. Below, the token from before is still accepted and the second request is
    // recognised as a repeat, which shows both.
    Open(options);
    const Fields batch = {
        {"buffer", R"([{"Item1":"cacheheropower","Item2":{"power":"5","heroId":"Vanguard"}}])"}, {"batchId", "b-1"}};
    const GameReply first = Call("processbuffer", batch, token);
    // notes.front() is evaluated only when the check fails, that is when there is a note; calling
    // front on an empty vector would be undefined.
    EXPECT_TRUE(first.notes.empty()) << first.notes.front();
    const GameReply repeat = Call("processbuffer", batch, token);
    ASSERT_EQ(repeat.notes.size(), 1u);
    EXPECT_NE(repeat.notes.front().find("applied before"), std::string::npos) << repeat.notes.front();
}

TEST_F(GameAccountTest, AFailureInTheMiddleOfARequestRollsItBackAndEveryAccountGoesOn)
{
    tests::TempDir dir;
    zentu::server::GameServiceOptions options = FixtureOptions();
    options.databasePath = (dir.Path() / "zentu.db").string();
    Open(options);
    const std::string first = RegisterGuest();
    const std::string second = RegisterGuest();
    const json before = Progress(first);
    sqlite3* file = nullptr;
    ASSERT_EQ(sqlite3_open(options.databasePath.c_str(), &file), SQLITE_OK);
    // The first account's record cannot be written: a creategame fails after it opened its game.
    ASSERT_EQ(sqlite3_exec(file,
                           "CREATE TRIGGER broken BEFORE UPDATE ON accounts WHEN NEW.id = 1 "
                           "BEGIN SELECT RAISE(ABORT, 'the disk is failing'); END;",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);

    const GameReply failed = Call("creategame", {{"missionId", "1"}, {"isHard", "False"}}, first);
    EXPECT_EQ(failed.body["error"], "server_error") << failed.body.dump();
    // The trigger's condition is NEW.id = 1, so the second account's update passes. The extra
    // connection is in autocommit mode and holds no lock between its statements, which lets the
    // service write to the file.
    EXPECT_EQ(Call("creategame", {{"missionId", "1"}, {"isHard", "False"}}, second).body["energyCost"], 3)
        << "another account is served while the first one's record cannot be written";
    EXPECT_EQ(sqlite3_exec(file, "DROP TRIGGER broken;", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(file);

    EXPECT_EQ(Progress(first), before) << "the failed request left something behind";
    // Had the failed request's open game stayed, this would be its repeat, answered without a charge.
    EXPECT_EQ(Call("creategame", {{"missionId", "1"}, {"isHard", "False"}}, first).body["energyCost"], 3);
    // 30 at the start less one charge of 3. Two charges would leave 24, and an answer given as a
    // repeat would leave 30.
    EXPECT_EQ(Progress(first)["energy"]["amount"], 27) << "the failed request's open game was not rolled back";
    EXPECT_EQ(Call("endgame", {{"missionId", "1"}, {"isWin", "True"}, {"isHard", "False"}}, second).body["id"], 1);
}

TEST_F(GameAccountTest, ConcurrentRequestsOnOneAccountKeepItsBalancesConsistent)
{
    std::string error;
    // 150 nanobots are fewer than the 8 x 25 = 200 uses sent, so the threads compete for the last
    // ones, and a lost update would show in the balance or in the experience.
    const json seeded =
        m_Service->SeedAccount({{"nanoBots", {{"nanoBots", {{"nanobot1", 150}}}}}}, std::nullopt, error);
    ASSERT_FALSE(seeded.is_null()) << error;
    const std::string token = seeded["token"];

    constexpr int Threads = 8;
    constexpr int BatchesPerThread = 25;
    const json batch = json::array(
        {Entry("usenanobot", {{"nanoBotId", "nanobot1"}, {"heroId", "Vanguard"}, {"clientLeveledUp", "False"}})});
    std::vector<std::thread> threads;
    // One element for each thread, sized before the threads start, so they share no counter and
    // need no lock.
    std::vector<int> accepted(Threads, 0);
    for (int t = 0; t < Threads; ++t)
    {
        threads.emplace_back([&, t] {
            for (int i = 0; i < BatchesPerThread; ++i)
            {
                zentu::server::GameRequest request{
                    "/0-1-0/processbuffer", "0-1-0", "processbuffer", {{"buffer", batch.dump()}, {"token", token}}};
                // The comparison binds tighter than +=, so an accepted reply adds 1 and another
                // adds 0. The totals are checked after the threads have been joined.
                accepted[static_cast<std::size_t>(t)] += m_Service->Handle(request).body.value("id", 0) == 1;
                zentu::server::GameRequest download{
                    "/0-1-0/getplayerdata", "0-1-0", "getplayerdata", {{"token", token}}};
                static_cast<void>(m_Service->Handle(download));
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();

    // 50 of the uses find no nanobot left, and their batches still count as accepted: having too
    // few is a no-op, not a refusal.
    for (int count : accepted)
        EXPECT_EQ(count, BatchesPerThread);
    const json data = PlayerData(token);
    EXPECT_EQ(data["nanoBots"]["nanoBots"]["nanobot1"], 0) << "150 nanobots, 200 uses: exactly 150 spent";
    // 150 x 50 experience = 7500; levels 1 to 5 take 100 + 200 + 300 + 400.
    EXPECT_EQ(data["heroes"]["heroes"]["Vanguard"]["levelIndex"], 4);
    EXPECT_EQ(data["heroes"]["heroes"]["Vanguard"]["experience"], 6500);
}

TEST_F(GameAccountTest, ConcurrentRegistrationsGetDistinctNumbers)
{
    constexpr int Threads = 4;
    constexpr int PerThread = 10;
    std::vector<std::vector<std::string>> ids(Threads);
    std::vector<std::thread> threads;
    for (int t = 0; t < Threads; ++t)
    {
        threads.emplace_back([&, t] {
            for (int i = 0; i < PerThread; ++i)
                ids[static_cast<std::size_t>(t)].push_back(
                    m_Service->Handle({"/0-1-0/register", "0-1-0", "register", {{"password", ""}}}).playerId);
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    std::set<std::string> distinct;
    for (const auto& list : ids)
        distinct.insert(list.begin(), list.end());
    EXPECT_EQ(distinct.size(), static_cast<std::size_t>(Threads * PerThread));
    // The set sorts text, which matches the order of the numbers because the ids are padded to six
    // digits. Forty different ids from 1 to 40 leave no gap, so no number was skipped or given
    // twice.
    EXPECT_EQ(*distinct.begin(), "p-000001");
    EXPECT_EQ(*distinct.rbegin(), "p-000040");
}

} // namespace
