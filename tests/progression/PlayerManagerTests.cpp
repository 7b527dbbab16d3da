/*
 * Starts a headless game against a scripted HTTP client and checks how the guest account gets,
 * keeps, loses and replaces its login. A test typically plants data in the device's stores, queues
 * replies in the order the requests should go out, calls Start() and steps frames until the core
 * scene is initialized. It then reads back what was sent from the client's request list, and what
 * was kept from the credential store and the preferences. Planting has to come before Start(),
 * which builds the game over those stores.
 */
#include "progression/PlayerManager.h"

#include "core/EventAggregator.h"
#include "core/server/DownloadError.h"
#include "core/server/RequestBuffer.h"
#include "core/server/ServerModule.h"
#include "core/server/UseNanoBotAction.h"
#include "progression/EnergyData.h"
#include "progression/EnergyManager.h"
#include "progression/LoginLostEvent.h"
#include "progression/PlayerData.h"
#include "progression/PlayerLevelData.h"
#include "progression/PlayerLevelManager.h"
#include "progression/ServerTime.h"
#include "progression/Wallet.h"
#include "progression/WalletData.h"
#include "tests/progression/ProgressionTestWorld.h"
#include "tests/support/CapturedLog.h"

#include "engine/platform/FakeHttpClient.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace
{

constexpr const char* ServerUrl = "http://127.0.0.1:8731";
constexpr int Frames = 200;

std::string RegisterReply(const std::string& token, const std::string& hashedId)
{
    return nlohmann::json{{"id", 1}, {"token", token}, {"hashedId", hashedId}}.dump();
}

// A "getplayerdata" reply of a player with these balances, at server time 1735689600.
std::string PlayerDataReply(int soft = 1500, int hard = 20, int energy = 15, long long next = 1735689900, int level = 0,
                            long long levelXp = 40)
{
    // nlohmann turns a brace list of pairs with string keys into an object, so even a single pair
    // needs double braces. Levels count from 0 here: level 0 comes back as levelNumber() 1.
    // energy.next is an absolute server time, by default 300 s after the 1735689600 in time.
    const nlohmann::json playerData = {{"age", 0},
                                       {"playerId", "p-000007"},
                                       {"playerName", "Guest-000007"},
                                       {"energy", {{"amount", energy}, {"next", next}}},
                                       {"player", {{"level", level}, {"levelXp", levelXp}}},
                                       {"wallet", {{"soft", soft}, {"hard", hard}}},
                                       {"nanoBots", {{"nanoBots", {{"nanobot1", 3}}}}},
                                       {"time", {{"time", 1735689600}}}};
    return nlohmann::json{
        {"id", 1},
        {"playerData", playerData},
        {"sheets", nlohmann::json::array()},
        {"configuration", {{"variant", "default"}, {"timestamp", 1735689600}, {"clientVersion", "0.1.0"}}}}
        .dump();
}

// The 401 in the body does not set the HTTP status, which the test passes to QueueReply
// separately.
std::string RefusalReply(const std::string& error)
{
    return nlohmann::json{{"id", 2},
                          {"error", error},
                          {"status", 401},
                          {"message", "the token is not known"},
                          {"path", "/0-1-0/getplayerdata"}}
        .dump();
}

// Builds the text kept under "PlayerLoginData": a loginData object keyed by environment name, so
// logins of several environments sit side by side.
std::string StoredLogins(const nlohmann::json& logins)
{
    return nlohmann::json{{"loginData", logins}}.dump();
}

nlohmann::json Login(const std::string& token, const std::string& hashedId, const std::string& password)
{
    return {{"token", token}, {"password", password}, {"hashedId", hashedId}};
}

// An empty optional never equals a string, so expecting "" demands a field that has a value and
// that the value is empty.
std::optional<std::string> Field(const engine::FakeHttpClient::Request& request, std::string_view name)
{
    return tests::FieldValue(request.fields, name);
}

// Takes what follows the last slash: ".../0-1-0/getplayerdata" gives "getplayerdata". Without a
// slash npos + 1 wraps to 0 and the whole URL comes back.
std::string Route(const engine::FakeHttpClient::Request& request)
{
    return request.url.substr(request.url.rfind('/') + 1);
}

class PlayerManagerTest : public ::testing::Test
{
protected:
    // Call it once per test, after planting stored logins. Asking for Resources() closes m_Content
    // to further writes, while replies may still be queued later.
    tests::ProgressionGame& Start()
    {
        m_Game = std::make_unique<tests::ProgressionGame>(m_Http, m_Device, m_Content.Resources(),
                                                          tests::AccountSettings(ServerUrl));
        // Subscribed before m_Game->Start(), so that a login lost in the very first frame is
        // recorded too.
        m_Subscriptions.push_back(m_Game->World().World().Hub().GetEvent<zentu::LoginLostEvent>().Subscribe(
            [this](const zentu::LoginLostEvent& lost) { m_LostLogins.push_back(lost.environment); }));
        m_Game->Start();
        return *m_Game;
    }

    bool StepUntilInitialized()
    {
        return m_Game->World().StepUntil([this] { return m_Game->Initialized(); }, Frames);
    }

    [[nodiscard]] std::vector<std::string> Routes() const
    {
        std::vector<std::string> routes;
        for (const auto& request : m_Http.Requests())
            routes.push_back(Route(request));
        return routes;
    }

    // Gives a null value when nothing is stored, which equals no expected login.
    [[nodiscard]] nlohmann::json StoredLoginsNow() const
    {
        const std::optional<std::string> text = m_Device.credentials.Get("PlayerLoginData");
        return text ? nlohmann::json::parse(*text) : nlohmann::json();
    }

    // Looks for each secret as a substring of the messages captured so far, so it belongs at the
    // end of a test. A secret must not be empty, since find("") matches any message.
    void ExpectNoSecretLogged(const std::vector<std::string>& secrets) const
    {
        for (const std::string& secret : secrets)
        {
            for (const engine::LogEntry& entry : m_Log.Entries())
                EXPECT_EQ(entry.message.find(secret), std::string::npos) << "'" << secret << "' in: " << entry.message;
        }
    }

    // Members are destroyed in reverse order: the subscriptions go before the game, and the game
    // before the client, device and content it refers to. Moving m_Game above those would leave it
    // with dangling references while it shuts down.
    tests::CapturedLog m_Log;
    tests::ProgressionContent m_Content;
    tests::Device m_Device;
    engine::FakeHttpClient m_Http;
    std::unique_ptr<tests::ProgressionGame> m_Game;
    std::vector<std::string> m_LostLogins;
    std::vector<engine::Subscription> m_Subscriptions;
};

TEST_F(PlayerManagerTest, AFirstStartRegistersAGuestKeepsItsLoginAndDownloadsTheDataWithItsToken)
{
    // Replies are served in the order they were queued, so this must match the expected requests:
    // registration, then download.
    m_Http.QueueReply(200, RegisterReply("tok-3b1c", "hash-8e2f"));
    m_Http.QueueReply(200, PlayerDataReply());
    tests::ProgressionGame& game = Start();
    ASSERT_TRUE(StepUntilInitialized()) << "the core scene never finished starting";

    ASSERT_EQ(Routes(), (std::vector<std::string>{"register", "getplayerdata"}));
    const auto& registration = m_Http.Requests()[0];
    EXPECT_EQ(tests::FieldNames(registration.fields),
              (std::vector<std::string>{"password", "clientVersion", "variant", "timestamp", "token"}));
    EXPECT_EQ(Field(registration, "password"), tests::GuestPassword);
    EXPECT_EQ(Field(registration, "token"), "");
    EXPECT_EQ(Field(m_Http.Requests()[1], "token"), "tok-3b1c");
    EXPECT_EQ(StoredLoginsNow(),
              nlohmann::json::parse(StoredLogins({{"Local", Login("tok-3b1c", "hash-8e2f", tests::GuestPassword)}})));
    EXPECT_TRUE(game.Player().isAlreadyRegistered());

    EXPECT_EQ(game.Wallet().data()->softCurrency(), 1500);
    EXPECT_EQ(game.Wallet().data()->hardCurrency(), 20);
    EXPECT_EQ(game.Level().data()->levelNumber(), 1);
    EXPECT_EQ(game.Level().data()->experience(), 40);
    EXPECT_TRUE(game.Player().data().loaded());
    EXPECT_EQ(game.Player().data().playerId(), "p-000007");
    // The clock runs on from the reply's server time while frames are stepped, so a few seconds
    // are allowed.
    EXPECT_NEAR(game.Player().serverTime().currentTimeStamp(), 1735689600.0, 5.0);
    // 15 units, the next at +300 s of a 600 s period: none has come since.
    EXPECT_EQ(game.Energy().data()->energyNumber(), 15);
    ExpectNoSecretLogged({"tok-3b1c", "hash-8e2f", tests::GuestPassword});
}

TEST_F(PlayerManagerTest, ALaterStartDownloadsAtOnceWithTheStoredLogin)
{
    ASSERT_TRUE(m_Device.credentials.Set(
        "PlayerLoginData", StoredLogins({{"Local", Login("tok-stored", "hash-stored", tests::GuestPassword)}})));
    // No registration reply is queued: a register request would take this one and show up in
    // Routes().
    m_Http.QueueReply(200, PlayerDataReply());
    Start();
    ASSERT_TRUE(StepUntilInitialized());

    ASSERT_EQ(Routes(), std::vector<std::string>{"getplayerdata"});
    EXPECT_EQ(Field(m_Http.Requests()[0], "token"), "tok-stored");
    ExpectNoSecretLogged({"tok-stored", "hash-stored"});
}

TEST_F(PlayerManagerTest, ALoginOfAnotherEnvironmentIsLeftAloneAndANewGuestIsRegisteredBesideIt)
{
    // The password differs from the guest password, so the comparison of the whole stored document
    // also fails if this entry is rewritten rather than kept.
    const nlohmann::json staging = Login("tok-staging", "hash-staging", "other-pw");
    ASSERT_TRUE(m_Device.credentials.Set("PlayerLoginData", StoredLogins({{"Staging", staging}})));
    m_Http.QueueReply(200, RegisterReply("tok-local", "hash-local"));
    m_Http.QueueReply(200, PlayerDataReply());
    Start();
    ASSERT_TRUE(StepUntilInitialized());

    EXPECT_EQ(Routes(), (std::vector<std::string>{"register", "getplayerdata"}));
    EXPECT_EQ(Field(m_Http.Requests()[1], "token"), "tok-local");
    EXPECT_EQ(StoredLoginsNow(),
              nlohmann::json::parse(StoredLogins(
                  {{"Local", Login("tok-local", "hash-local", tests::GuestPassword)}, {"Staging", staging}})));
}

TEST_F(PlayerManagerTest, ALoginKeptAmongThePreferencesByAnOlderVersionMovesToTheCredentialStore)
{
    const std::string logins = StoredLogins({{"Local", Login("tok-old", "hash-old", tests::GuestPassword)}});
    m_Device.preferences.SetString("PlayerLoginData", logins);
    ASSERT_TRUE(m_Device.preferences.Save());
    m_Http.QueueReply(200, PlayerDataReply());
    Start();
    ASSERT_TRUE(StepUntilInitialized());

    EXPECT_EQ(Routes(), std::vector<std::string>{"getplayerdata"});
    EXPECT_EQ(Field(m_Http.Requests()[0], "token"), "tok-old");
    EXPECT_FALSE(m_Device.preferences.HasKey("PlayerLoginData")) << "the login stayed in the clear";
    // Compared as raw text, not as parsed JSON: the move must carry the logins over unchanged.
    EXPECT_EQ(m_Device.credentials.Get("PlayerLoginData"), logins);
}

// A stored text that cannot be fully read and where it must end up. A free ".unreadable" key is
// used first; an occupied one leads to ".unreadable.2".
struct DamagedLoginCase
{
    // Becomes the suffix of the test's name, so gtest needs it unique and without spaces or
    // punctuation.
    const char* name;
    std::string stored;
    std::string keptBefore; // under the first backup key already; empty for none
    std::string backupKey; // where the damaged text is expected
    bool stagingKept; // the readable login of another environment survives
};

class DamagedLoginTest : public PlayerManagerTest, public ::testing::WithParamInterface<DamagedLoginCase>
{
};

// The Local login is unusable in each case, so the run must look like a first start, register and
// then download, while the old text is logged as unreadable and preserved.
TEST_P(DamagedLoginTest, IsLoggedAndKeptAsideAndTheEnvironmentWithoutALoginRegistersAgain)
{
    const DamagedLoginCase& damaged = GetParam();
    ASSERT_TRUE(m_Device.credentials.Set("PlayerLoginData", damaged.stored));
    if (!damaged.keptBefore.empty())
    {
        ASSERT_TRUE(m_Device.credentials.Set("PlayerLoginData.unreadable", damaged.keptBefore));
    }
    m_Http.QueueReply(200, RegisterReply("tok-new", "hash-new"));
    m_Http.QueueReply(200, PlayerDataReply());
    Start();
    ASSERT_TRUE(StepUntilInitialized()) << "a damaged login held the start";

    EXPECT_TRUE(m_Log.ContainsError("#PlayerData# stored login unreadable"));
    EXPECT_EQ(Routes(), (std::vector<std::string>{"register", "getplayerdata"}));
    EXPECT_EQ(m_Device.credentials.Get(damaged.backupKey), damaged.stored) << "the damaged text was lost";
    if (!damaged.keptBefore.empty())
    {
        EXPECT_EQ(m_Device.credentials.Get("PlayerLoginData.unreadable"), damaged.keptBefore);
    }
    const nlohmann::json stored = StoredLoginsNow();
    EXPECT_EQ(stored["loginData"]["Local"], Login("tok-new", "hash-new", tests::GuestPassword));
    EXPECT_EQ(stored["loginData"].contains("Staging"), damaged.stagingKept) << stored.dump();
}

// NotJson breaks off inside a string, so it does not parse at all. OneEntryOfTheWrongKind is valid
// JSON, but Local is a string where an object belongs, so that entry is lost and Staging survives.
// "[1, 2]" is valid JSON of the wrong shape, and with the first backup key occupied it must land
// under ".unreadable.2" without touching the earlier text.
INSTANTIATE_TEST_SUITE_P(
    Records, DamagedLoginTest,
    ::testing::Values(DamagedLoginCase{"NotJson", R"({"loginData": {"Local": {"token": "tok-cut)", "",
                                       "PlayerLoginData.unreadable", false},
                      DamagedLoginCase{
                          "OneEntryOfTheWrongKind",
                          R"({"loginData": {"Local": "tok-loose", "Staging": {"token": "t", "password": "p",)"
                          R"( "hashedId": "h"}}})",
                          "", "PlayerLoginData.unreadable", true},
                      DamagedLoginCase{"AnEarlierDamagedTextKeptAlready", "[1, 2]", "an earlier damaged text",
                                       "PlayerLoginData.unreadable.2", false}),
    [](const ::testing::TestParamInfo<DamagedLoginCase>& testCase) { return std::string(testCase.param.name); });

TEST_F(PlayerManagerTest, ARegistrationReplyWithoutALoginIsRefusedAndNothingIsStored)
{
    // Status 200 and a hashedId are not enough: with an empty token the reply counts as having no
    // login.
    m_Http.QueueReply(200, R"({"id":1,"token":"","hashedId":"hash-9"})");
    Start();
    ASSERT_TRUE(m_Game->World().StepUntilErrors(1, Frames));

    EXPECT_FALSE(m_Device.credentials.Get("PlayerLoginData").has_value());
    EXPECT_EQ(Routes(), std::vector<std::string>{"register"}) << "the download went out without a login";
    EXPECT_FALSE(m_Game->Initialized());
}

TEST_F(PlayerManagerTest, ALoginTheServerNoLongerKnowsIsReplacedByANewGuestAndTheDownloadGoesAgain)
{
    ASSERT_TRUE(m_Device.credentials.Set(
        "PlayerLoginData", StoredLogins({{"Local", Login("tok-gone", "hash-gone", tests::GuestPassword)}})));
    m_Http.QueueReply(401, RefusalReply("unknown_token"));
    m_Http.QueueReply(200, RegisterReply("tok-fresh", "hash-fresh"));
    // 700 differs from the default 1500, so the wallet check below shows that the repeated
    // download's data arrived.
    m_Http.QueueReply(200, PlayerDataReply(700));
    tests::ProgressionGame& game = Start();
    ASSERT_TRUE(StepUntilInitialized()) << "the refused login held the start";

    EXPECT_EQ(Routes(), (std::vector<std::string>{"getplayerdata", "register", "getplayerdata"}));
    EXPECT_EQ(Field(m_Http.Requests()[1], "token"), "") << "the registration carried the refused token";
    EXPECT_EQ(Field(m_Http.Requests()[2], "token"), "tok-fresh");
    EXPECT_EQ(m_LostLogins, std::vector<std::string>{"Local"});
    EXPECT_TRUE(m_Game->World().Events().downloadErrors.empty()) << "the player was asked to retry";
    EXPECT_EQ(StoredLoginsNow()["loginData"]["Local"], Login("tok-fresh", "hash-fresh", tests::GuestPassword));
    EXPECT_EQ(game.Wallet().data()->softCurrency(), 700);
    ExpectNoSecretLogged({"tok-gone", "hash-gone", "tok-fresh", "hash-fresh"});
}

// Registering again whenever a newly issued token is refused could repeat without end, so this
// refusal must surface as a download error and wait for the player's retry.
TEST_F(PlayerManagerTest, ALoginRefusedRightAfterItsRegistrationAsksThePlayerInsteadOfRegisteringAgain)
{
    m_Http.QueueReply(200, RegisterReply("tok-new", "hash-new"));
    m_Http.QueueReply(401, RefusalReply("unknown_token"));
    Start();
    ASSERT_TRUE(m_Game->World().StepUntilErrors(1, Frames));
    // Gives an unwanted second registration twenty more frames in which to show up in Routes().
    m_Game->World().Step(20);

    EXPECT_EQ(Routes(), (std::vector<std::string>{"register", "getplayerdata"}));
    EXPECT_TRUE(m_LostLogins.empty());

    // Queued before Retry(), so the reply is ready when the request goes out. The retry repeats
    // the download with the login already registered, hence tok-new again.
    m_Http.QueueReply(200, PlayerDataReply());
    m_Game->World().Events().downloadErrors.front().Retry();
    ASSERT_TRUE(StepUntilInitialized());
    EXPECT_EQ(Routes(), (std::vector<std::string>{"register", "getplayerdata", "getplayerdata"}));
    EXPECT_EQ(Field(m_Http.Requests()[2], "token"), "tok-new");
}

TEST_F(PlayerManagerTest, ABatchMadeBeforeThereIsALoginWaitsForItAndGoesWithItsToken)
{
    // With no reply queued, the registration stays open and the game has no token while the action
    // is buffered.
    Start();
    m_Game->World().Server().BufferAction(std::make_shared<zentu::UseNanoBotAction>("nanobot2", "Bulwark", true));
    // Well past the batch's delay, with the registration still unanswered.
    m_Game->World().Advance(3.0);
    ASSERT_EQ(Routes(), std::vector<std::string>{"register"});

    m_Http.QueueReply(200, RegisterReply("tok-late", "hash-late"));
    m_Http.QueueReply(200, PlayerDataReply());
    // Two replies for three requests: the batch itself stays unanswered, which keeps it in the
    // preferences for the checks below.
    ASSERT_TRUE(m_Game->World().StepUntil([this] { return Routes().size() == 3; }, Frames));
    EXPECT_EQ(Routes(), (std::vector<std::string>{"register", "getplayerdata", "processbuffer"}));
    EXPECT_EQ(Field(m_Http.Requests()[2], "token"), "tok-late");
    const auto stored = m_Device.preferences.Find("BufferedActionsData");
    ASSERT_TRUE(stored.has_value());
    const nlohmann::json batch = nlohmann::json::parse(std::get<std::string>(*stored))["buffers"].at(0);
    EXPECT_EQ(batch["environment"], "Local");
    // The batch records the account it was made for, but in a form that does not contain the
    // hashedId as text.
    EXPECT_FALSE(batch["account"].get<std::string>().empty());
    EXPECT_EQ(std::get<std::string>(*stored).find("hash-late"), std::string::npos) << "the account id is in the clear";

    // Answers the open batch request, after which the backlog has to empty.
    m_Http.QueueReply(200, R"({"id":1})");
    ASSERT_TRUE(
        m_Game->World().StepUntil([this] { return m_Game->World().Buffer().Backlog().buffers.empty(); }, Frames));
    ExpectNoSecretLogged({"tok-late", "hash-late"});
}

} // namespace
