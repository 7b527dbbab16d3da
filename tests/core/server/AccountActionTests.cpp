/*
 * Checks the account actions at three depths: posted through a scripted transport, given reply
 * text directly through OnResponse, and run as downloads in a game with the configurations module.
 * Transport tests load an action, queue a reply and step frames until the task completes or a
 * download error is published. The download fixture notes which data objects loaded and what the
 * hub published, and tests compare these with the tables, the index and the cache files. Together
 * these show how far a reply got: player data first, then sheets and header, then the cache, with
 * the hub told last.
 */
#include "core/configurations/ConfigurationsData.h"
#include "core/configurations/ConfigurationsModule.h"
#include "core/server/DownloadError.h"
#include "core/server/GetDataServerAction.h"
#include "core/server/IGetDataServerAction.h"
#include "core/server/LoginServerAction.h"
#include "core/server/RegisterServerAction.h"
#include "core/server/RequestDoneEvent.h"
#include "core/server/SaveDataServerAction.h"
#include "core/server/ServerRequest.h"
#include "core/server/TestServerAction.h"
#include "tests/core/configurations/ConfigurationTestSupport.h"
#include "tests/core/server/AccountTestSupport.h"
#include "tests/core/server/ServerClientTestSupport.h"
#include "tests/support/CapturedLog.h"

#include "engine/async/Subscription.h"
#include "engine/content/Resources.h"
#include "engine/platform/FakeHttpClient.h"
#include "engine/platform/MemoryPreferences.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace
{

using tests::ReplacementRows;
using tests::ReplacementSheet;
using tests::account::PlayerDataObjects;
using tests::account::TestDownload;
using tests::account::TestPlayerData;
using Fields = std::vector<std::pair<std::string, std::string>>;
using OrderedJson = nlohmann::ordered_json;

constexpr const char* ServerUrl = "http://127.0.0.1:8731";

// Keeps order and repeated names, so comparing two results checks the sequence of the posted
// fields as well as their values.
[[nodiscard]] Fields FieldsOf(const engine::HttpForm& form)
{
    Fields fields;
    for (const engine::HttpField& field : form)
        fields.emplace_back(field.name, field.value);
    return fields;
}

// Demands the complete line at exactly this level, where the log's own Contains functions are used
// for parts of a line.
[[nodiscard]] bool Logged(const tests::CapturedLog& log, engine::LogLevel level, const std::string& message)
{
    for (const std::string& line : log.Messages(level))
    {
        if (line == message)
            return true;
    }
    return false;
}

// What the server sees of each account action, and what its accepted reply leaves in the log.
struct ActionCase
{
    const char* name;
    // A factory, because the cases are built when the suite is registered, before any fixture
    // exists, and each run needs an action that has not been sent yet.
    std::function<std::shared_ptr<zentu::ServerAction<>>()> make;
    std::string route;
    // Holds just what the action adds; the test appends clientVersion, which the server module
    // puts behind these on each request.
    Fields ownFields;
    std::string reply;
    // The full text of the line, at level Log, including the spelling of its prefix, which differs
    // between actions.
    std::string logged;
    std::vector<std::string> secrets; // never in the log
};

void PrintTo(const ActionCase& actionCase, std::ostream* out)
{
    *out << actionCase.name;
}

class AccountActionTest : public ::testing::TestWithParam<ActionCase>
{
protected:
    // Members with initialisers are complete when the constructor's body runs, so the world can be
    // started here.
    AccountActionTest() { m_Game.Start(); }

    tests::CapturedLog m_Log;
    engine::FakeHttpClient m_Http;
    engine::MemoryPreferences m_Preferences;
    // Built from the transport and the preferences, so it must stay below them; it is also
    // destroyed before them.
    tests::ServerClientWorld m_Game{m_Http, m_Preferences, tests::ServerSettings(ServerUrl)};
};

TEST_P(AccountActionTest, PostsItsOwnFieldsInOrderToItsRouteAndLogsItsResultWithoutASecret)
{
    const ActionCase& actionCase = GetParam();
    const auto task = m_Game.Load(actionCase.make());
    // The transport is scripted, so the reply is supplied after the load and before the frames
    // that deliver it. A limit of 20 frames is enough without waiting for real time.
    m_Http.QueueReply(200, actionCase.reply);
    ASSERT_TRUE(m_Game.StepUntil([&] { return task.IsCompleted(); }, 20));

    ASSERT_EQ(m_Http.Requests().size(), 1u);
    const engine::FakeHttpClient::Request& post = m_Http.Requests()[0];
    EXPECT_EQ(post.url, std::string(ServerUrl) + "/0-1-0/" + actionCase.route);
    Fields expected = actionCase.ownFields;
    expected.emplace_back("clientVersion", "0.1.0");
    EXPECT_EQ(FieldsOf(post.fields), expected);

    // The done event carries the route's name, and the vector comparison rules out a second event
    // for the same request.
    EXPECT_EQ(m_Game.Events().requestsDone, std::vector<std::string>{actionCase.route});
    EXPECT_TRUE(m_Game.Events().downloadErrors.empty());
    EXPECT_TRUE(Logged(m_Log, engine::LogLevel::Log, actionCase.logged)) << "no log line: " << actionCase.logged;
    for (const std::string& secret : actionCase.secrets)
    {
        for (const engine::LogEntry& entry : m_Log.Entries())
            EXPECT_EQ(entry.message.find(secret), std::string::npos) << "'" << secret << "' in: " << entry.message;
    }
}

// Both calls that take a hashed id pass it first, yet the form posts the password first. In the
// GetPlayerData case the reply leaves out parts, and the logged line shows what becomes of them:
// absent records print as null, an absent playerId as empty text, and the wallet's absent soft as
// 0 beside hard 5.
INSTANTIATE_TEST_SUITE_P(
    Actions, AccountActionTest,
    ::testing::Values(
        ActionCase{"RegisterWithThePassword",
                   [] { return std::make_shared<zentu::RegisterServerAction>("pass-5c3b"); },
                   "register",
                   {{"password", "pass-5c3b"}},
                   R"({"id":1,"token":"tok-9d2e","hashedId":"hash-41aa"})",
                   "#Plenk# DatabaseResult = Success",
                   {"pass-5c3b", "tok-9d2e", "hash-41aa"}},
        ActionCase{"RegisterWithHashedIdAndPassword",
                   [] { return std::make_shared<zentu::RegisterServerAction>("hash-41aa", "pass-5c3b"); },
                   "register",
                   {{"password", "pass-5c3b"}, {"hashedId", "hash-41aa"}},
                   R"({"id":1,"token":"tok-9d2e","hashedId":"hash-41aa"})",
                   "#Plenk# DatabaseResult = Success",
                   {"pass-5c3b", "tok-9d2e", "hash-41aa"}},
        ActionCase{"Login",
                   [] { return std::make_shared<zentu::LoginServerAction>("hash-41aa", "pass-5c3b"); },
                   "login",
                   {{"password", "pass-5c3b"}, {"hashedId", "hash-41aa"}},
                   R"({"id":1,"token":"tok-9d2e"})",
                   "#Plenk# DatabaseResult = Success",
                   {"pass-5c3b", "tok-9d2e", "hash-41aa"}},
        ActionCase{"GetPlayerData",
                   [] { return std::make_shared<TestDownload>(); },
                   "getplayerdata",
                   {},
                   R"({"id":1,"playerData":{"playerName":"Ada","wallet":{"hard":5}}})",
                   R"(#PLENK# Get Data Result = Success, player data = {"playerId":"","playerName":"Ada",)"
                   R"("energy":null,"player":null,"wallet":{"soft":0,"hard":5}})",
                   {}},
        ActionCase{
            "SavePlayerData",
            [] {
                // Three kinds of value in one save: text goes out unchanged, the integer 1500 as
                // "1500", and the flag true as "True" with a capital. The token is posted ahead of
                // them all.
                return std::make_shared<zentu::SaveDataServerAction>(
                    zentu::SaveDataServerAction::Values{
                        {"level", "3"}, {"coins", std::int64_t{1500}}, {"tutorialDone", true}, {"note", "a b"}},
                    "tok-9d2e");
            },
            "saveplayerdata",
            {{"token", "tok-9d2e"}, {"level", "3"}, {"coins", "1500"}, {"tutorialDone", "True"}, {"note", "a b"}},
            R"({"id":1})",
            "#PLENK# DatabaseResult = Success",
            {"tok-9d2e"}},
        ActionCase{"HealthCheck",
                   [] { return std::make_shared<zentu::TestServerAction>(); },
                   "healthcheck",
                   {{"exampleKey", "exampleValue"}},
                   R"({"id":1})",
                   "Success",
                   {}}),
    [](const ::testing::TestParamInfo<ActionCase>& testCase) { return std::string(testCase.param.name); });

// OnResponse is called directly, so no world or transport is involved. The unknown member "extra"
// must be ignored, and a login reply needs no hashedId, unlike a registration.
TEST(AccountActionReplies, TheLoginOfARegistrationOrALoginIsLeftInTheResultForTheSender)
{
    auto registration = std::make_shared<zentu::RegisterServerAction>("pass-5c3b");
    registration->OnResponse(R"({"id":1,"token":"tok-9d2e","hashedId":"hash-41aa","extra":3})");
    auto login = std::make_shared<zentu::LoginServerAction>("hash-41aa", "pass-5c3b");
    login->OnResponse(R"({"id":1,"token":"tok-77ab"})");

    ASSERT_NE(registration->serverResult, nullptr);
    EXPECT_EQ(registration->serverResult->token, "tok-9d2e");
    EXPECT_EQ(registration->serverResult->hashedId, "hash-41aa");
    ASSERT_NE(login->serverResult, nullptr);
    EXPECT_EQ(login->serverResult->token, "tok-77ab");
}

TEST(AccountActionReplies, ASuccessWithoutTheLoginItMustCarryIsRefused)
{
    // An id of 1 means success, but the sender cannot go on without the login, so such a reply is
    // refused. The second case has the member with empty text, which counts as missing.
    const struct
    {
        const char* name;
        std::function<std::shared_ptr<zentu::ServerAction<>>()> make;
        const char* reply;
    } cases[] = {
        {"RegisterWithoutToken", [] { return std::make_shared<zentu::RegisterServerAction>("pass-5c3b"); },
         R"({"id":1,"hashedId":"hash-41aa"})"},
        {"RegisterWithoutHashedId", [] { return std::make_shared<zentu::RegisterServerAction>("pass-5c3b"); },
         R"({"id":1,"token":"tok-9d2e","hashedId":""})"},
        {"LoginWithoutToken", [] { return std::make_shared<zentu::LoginServerAction>("hash-41aa", "pass-5c3b"); },
         R"({"id":1})"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A new action for each case, so no result of an earlier reply can influence the next.
        const auto action = c.make();
        EXPECT_THROW(action->OnResponse(c.reply), zentu::ServerReplyError);
    }
}

TEST(AccountActionReplies, ADataObjectIsRegisteredOnlyOnce)
{
    PlayerDataObjects objects;
    TestDownload download;
    objects.RegisterWith(download);

    // Written as try and catch instead of EXPECT_THROW because the message matters too: it has to
    // name the data object that was registered twice.
    try
    {
        download.AddData(objects.wallet,
                         [](const std::shared_ptr<TestPlayerData>& data) { return zentu::RecordRef(data->wallet); });
        FAIL() << "a second registration of the wallet was taken";
    }
    catch (const std::invalid_argument& error)
    {
        EXPECT_NE(std::string(error.what()).find("WalletData"), std::string::npos) << error.what();
    }
}

// A download reading a reply it cannot use: the reply is refused, and what serverResult holds afterwards.
enum class LeftResult
{
    // serverResult is null afterwards, even though an earlier reply had filled it.
    None,
    // The reply could be read, so its result was stored before its content was judged and refused.
    TheRefusedOne,
    // Reading failed before a new result existed, so the previous one is untouched.
    TheEarlierOne,
};

struct UnusableReplyCase
{
    const char* name;
    std::string reply;
    // A part of the exception's message, not all of it.
    std::string error; // in the refusal
    LeftResult left;
};

void PrintTo(const UnusableReplyCase& unusable, std::ostream* out)
{
    *out << unusable.name;
}

class UnusableDownloadReplyTest : public ::testing::TestWithParam<UnusableReplyCase>
{
};

TEST_P(UnusableDownloadReplyTest, IsRefusedBeforeAnyDataObjectLoads)
{
    tests::CapturedLog log;
    PlayerDataObjects objects;
    TestDownload download;
    objects.RegisterWith(download);
    // A good reply comes first so that the three outcomes can be told apart; with no earlier
    // result, an untouched pointer and a cleared one would both be null.
    download.OnResponse(R"({"id":1,"playerData":{"playerName":"Earlier"}})");
    // Holding the earlier result keeps its address in use, so a new result cannot be mistaken for
    // it by a reused address.
    const std::shared_ptr<zentu::GetDataServerResult<TestPlayerData>> earlier = download.serverResult;
    // The accepted reply loaded data objects; clearing the list makes a load caused by the refused
    // reply visible.
    objects.loads.clear();

    try
    {
        download.OnResponse(GetParam().reply);
        FAIL() << "the reply was accepted";
    }
    catch (const zentu::ServerReplyError& error)
    {
        EXPECT_NE(std::string(error.what()).find(GetParam().error), std::string::npos) << error.what();
    }

    EXPECT_TRUE(objects.loads.empty());
    switch (GetParam().left)
    {
    case LeftResult::None:
        EXPECT_EQ(download.serverResult, nullptr);
        break;
    case LeftResult::TheRefusedOne:
        ASSERT_NE(download.serverResult, nullptr);
        EXPECT_NE(download.serverResult, earlier);
        break;
    case LeftResult::TheEarlierOne:
        EXPECT_EQ(download.serverResult, earlier);
        break;
    }
}

// The point of failure decides what is left. Text that is not JSON and a wallet whose soft is
// "plenty" fail while being read, so the earlier result stays. An id of 2 and absent player data
// are noticed in a result that was read, so the refused one stays. Empty text leaves none.
INSTANTIATE_TEST_SUITE_P(
    Replies, UnusableDownloadReplyTest,
    ::testing::Values(UnusableReplyCase{"Empty", "", "is empty", LeftResult::None},
                      UnusableReplyCase{"NotJson", "{\"id\":1,", "not valid JSON", LeftResult::TheEarlierOne},
                      UnusableReplyCase{"RefusedByTheServer", R"({"id":2,"error":"unknown_token"})", "unknown_token",
                                        LeftResult::TheRefusedOne},
                      UnusableReplyCase{"PlayerDataOfTheWrongKind",
                                        R"({"id":1,"playerData":{"wallet":{"soft":"plenty"}},"sheets":[]})",
                                        "does not have the expected form", LeftResult::TheEarlierOne},
                      UnusableReplyCase{"WithoutPlayerData", R"({"id":1,"sheets":[]})", "has no \"playerData\"",
                                        LeftResult::TheRefusedOne}),
    [](const ::testing::TestParamInfo<UnusableReplyCase>& testCase) { return std::string(testCase.param.name); });

// The values differ from the records' defaults, so a test that finds soft 1500 or level 2 knows
// that the reply was loaded.
[[nodiscard]] OrderedJson PlayerDataJson()
{
    return {{"playerId", "p-000007"},
            {"playerName", "Guest-000007"},
            {"energy", {{"amount", 27}, {"next", 1735689900}}},
            {"player", {{"level", 2}, {"levelXp", 40}}},
            {"wallet", {{"soft", 1500}, {"hard", 20}}}};
}

// The client has no use for version, timestamp and hash of a single sheet; they are here because a
// reply contains them, and another test sets them to null.
[[nodiscard]] OrderedJson SheetJson(const std::string& id, const engine::SheetRows& rows)
{
    return {{"sheetId", id}, {"data", rows}, {"version", "3"}, {"timestamp", 1767225600}, {"hash", 0}};
}

// Each value the index takes over differs from the shipped 1.0.0, blue and 1700000000. The member
// clientVersion becomes the index's version.
[[nodiscard]] OrderedJson ConfigurationJson()
{
    return {{"variant", "green"},   {"sheetVersions", OrderedJson::object()},
            {"userId", "p-000007"}, {"timestamp", 1767225600},
            {"message", ""},        {"clientVersion", "2.4.0"}};
}

// A complete reply: player data, one sheet for TestTable, the header.
[[nodiscard]] OrderedJson FullReply()
{
    return {{"id", 1},
            {"playerData", PlayerDataJson()},
            {"sheets", OrderedJson::array({SheetJson("TestTable", ReplacementSheet())})},
            {"configuration", ConfigurationJson()}};
}

// A game with the configurations module over the tests' content, on a scripted transport, and the data objects the
// downloads fill. The hub's RequestDoneEvents and published downloads are noted in the order they came.
class PlayerDataDownloadTest : public ::testing::Test
{
protected:
    // Content changes go before this: the content is read from here on.
    void StartGame()
    {
        // The hub belongs to the game's world, so the game is built first; the subscriptions are
        // then made before Start, so that nothing published while starting is missed.
        m_Game = std::make_unique<tests::ConfigurationGame>(m_Content);
        zentu::EventAggregator& hub = m_Game->World().World().Hub();
        m_Subscriptions.push_back(hub.GetEvent<zentu::RequestDoneEvent>().Subscribe(
            [this](const zentu::RequestDoneEvent& done) { m_Hub.push_back("done:" + done.requestName); }));
        m_Subscriptions.push_back(
            hub.GetEvent<zentu::IGetDataServerAction>().Subscribe([this](const zentu::IGetDataServerAction& download) {
                m_Hub.push_back("download");
                // Just an address is kept. It may be used while the test still holds the download,
                // as the action is not owned here.
                m_Published.push_back(&download);
            }));
        m_Game->Start();
    }

    [[nodiscard]] std::shared_ptr<TestDownload> MakeDownload(bool withConfigurations = true)
    {
        // Without the module the action has nothing to apply sheets to. Each call makes a new
        // action, so the same data objects can be registered again without counting as duplicates.
        auto download =
            withConfigurations ? std::make_shared<TestDownload>(m_Game->Module()) : std::make_shared<TestDownload>();
        m_Objects.RegisterWith(*download);
        return download;
    }

    // Sends the download and answers it with reply; true once it was accepted.
    bool Download(const std::shared_ptr<TestDownload>& download, const OrderedJson& reply)
    {
        // A refused reply leaves the task open, so the result is then false after 20 frames. Tests
        // that expect a refusal step the world themselves and wait for the error event.
        const auto task = m_Game->World().Load(download);
        m_Game->Http().QueueReply(200, reply.dump());
        return m_Game->World().StepUntil([&] { return task.IsCompleted(); }, 20);
    }

    [[nodiscard]] zentu::ConfigurationsModule& Module() { return m_Game->Module(); }
    [[nodiscard]] std::shared_ptr<tests::TestTable> Table(const std::string& id = "TestTable")
    {
        return Module().GetConfig<tests::TestTable>(id);
    }
    // Dereferences the index, so a test that removed the index file must not call this or
    // ExpectHeader.
    [[nodiscard]] zentu::ConfigurationsData& Index() { return *Module().GetConfigurationsData(); }
    void ExpectHeader(const std::string& version, const std::string& variant, std::int64_t timestamp)
    {
        EXPECT_EQ(Index().version, version);
        EXPECT_EQ(Index().variant, variant);
        EXPECT_EQ(Index().timestamp, timestamp);
    }

    tests::CapturedLog m_Log;
    tests::ConfigurationContent m_Content;
    PlayerDataObjects m_Objects;
    std::unique_ptr<tests::ConfigurationGame> m_Game;
    std::vector<std::string> m_Hub;
    std::vector<const zentu::IGetDataServerAction*> m_Published;
    std::vector<engine::Subscription> m_Subscriptions; // last: they end before the game
};

TEST_F(PlayerDataDownloadTest, FillsEveryDataObjectWithItsVeryPartOfTheReplyInRegistrationOrder)
{
    StartGame();
    auto download = MakeDownload();
    ASSERT_TRUE(Download(download, FullReply()));

    EXPECT_EQ(m_Objects.loads, PlayerDataObjects::RegistrationOrder);
    const std::shared_ptr<TestPlayerData>& playerData = download->serverResult->playerData;
    ASSERT_NE(playerData, nullptr);
    // Pointer comparisons: a data object takes the very record inside the reply's result, not an
    // equal copy.
    EXPECT_EQ(m_Objects.whole.Raw(), playerData);
    EXPECT_EQ(m_Objects.wallet.Raw(), playerData->wallet);
    EXPECT_EQ(m_Objects.level.Raw(), playerData->player);
    EXPECT_EQ(m_Objects.energy.Raw(), playerData->energy);
    EXPECT_EQ(m_Objects.wallet.Raw()->soft, 1500);
    EXPECT_EQ(m_Objects.energy.Raw()->next, 1735689900);
    ASSERT_EQ(m_Game->Http().Requests().size(), 1u);
    EXPECT_EQ(FieldsOf(m_Game->Http().Requests()[0].fields),
              (Fields{{"clientVersion", "0.1.0"}, {"variant", "blue"}, {"timestamp", "1700000000"}}))
        << "the download posts only the common fields";

    // The request's done event precedes the published download, so a listener to the latter finds
    // the request already finished.
    EXPECT_EQ(m_Hub, (std::vector<std::string>{"done:getplayerdata", "download"}));
    ASSERT_EQ(m_Published.size(), 1u);
    // The hub hands out the interface; casting back shows that it published this action and not
    // some other object.
    EXPECT_EQ(dynamic_cast<const TestDownload*>(m_Published[0]), download.get());
    EXPECT_TRUE(m_Game->World().Events().downloadErrors.empty());
    EXPECT_FALSE(m_Log.HasProblems());
}

TEST_F(PlayerDataDownloadTest, AppliesTheSheetsRewritesTheHeaderAndCachesBothForTheNextStart)
{
    StartGame();
    ASSERT_TRUE(Download(MakeDownload(), FullReply()));

    EXPECT_EQ(Table()->rows, ReplacementRows());
    // The lookup must point into the present rows: omega is the second replacement row, so its
    // entry is the address of rows[1]. A lookup left from before the replacement would not give
    // that.
    EXPECT_EQ(Table()->FindRow("omega"), &Table()->rows[1]) << "the table's lookup was not rebuilt";
    EXPECT_EQ(Table("OtherTable")->rows, tests::ShippedOtherRows());
    ExpectHeader("2.4.0", "green", 1767225600);
    // The new header takes effect in this run too, with the very next request, and not just after
    // a restart.
    const std::optional<engine::HttpForm> next = m_Game->PostProbe();
    ASSERT_TRUE(next.has_value());
    EXPECT_EQ(tests::FieldValue(*next, "variant"), "green");
    EXPECT_EQ(tests::FieldValue(*next, "timestamp"), "1767225600");
    // OtherTable was not in the reply, so it gets no cache file.
    EXPECT_EQ(m_Content.CacheFiles().size(), 2u) << "the header and the one sheet";
    EXPECT_TRUE(std::filesystem::exists(Index().GetConfigurationCryptoPath("TestTable")));
    EXPECT_TRUE(std::filesystem::exists(Index().GetConfigurationCryptoPath("ConfigurationsData")));

    // The next start: the same data folder and credentials, the content read afresh.
    const std::unique_ptr<engine::Resources> resources = m_Content.NewResources();
    // Shares the data folder but not the loaded tables, so whatever differs from the shipped
    // content has been read from the cache.
    tests::ConfigurationGame nextStart(m_Content, *resources);
    nextStart.Start();
    const auto table = nextStart.Module().GetConfig<tests::TestTable>("TestTable");
    ASSERT_NE(table, nullptr);
    EXPECT_NE(table, Table()) << "the next start shares the first one's table";
    EXPECT_EQ(table->rows, ReplacementRows());
    const auto index = nextStart.Module().GetConfigurationsData();
    ASSERT_NE(index, nullptr);
    EXPECT_EQ(index->version, "2.4.0");
    EXPECT_EQ(index->variant, "green");
    EXPECT_EQ(index->timestamp, 1767225600);
}

TEST_F(PlayerDataDownloadTest, AMissingPartSkipsOnlyItsDataObjectWhichKeepsItsRecord)
{
    StartGame();
    // Keeps the record from before the download, to show that a skipped object retains the same
    // record and does not get an empty one.
    const std::shared_ptr<tests::account::WalletRecord> walletBefore = m_Objects.wallet.Raw();
    OrderedJson reply = FullReply();
    reply["playerData"].erase("wallet");

    ASSERT_TRUE(Download(MakeDownload(), reply));

    EXPECT_TRUE(Logged(m_Log, engine::LogLevel::Error, "Null server data for: WalletData"));
    EXPECT_EQ(m_Objects.wallet.Raw(), walletBefore);
    // The list omits WalletData and is otherwise in registration order: a null part is logged and
    // passed over, and the objects behind it still load.
    EXPECT_EQ(m_Objects.loads, (std::vector<std::string>{"WholeRecordData", "PlayerLevelData", "EnergyData"}));
    EXPECT_EQ(m_Objects.level.Raw()->level, 2);
    // A missing part does not count as a refusal, so the sheets are applied as usual.
    EXPECT_EQ(Table()->rows, ReplacementRows());
    EXPECT_EQ(m_Hub, (std::vector<std::string>{"done:getplayerdata", "download"}));
}

TEST_F(PlayerDataDownloadTest, AReplyWithoutPlayerDataIsRefusedWholeAndTheRetriedDownloadRunsInFull)
{
    StartGame();
    const std::shared_ptr<TestPlayerData> wholeBefore = m_Objects.whole.Raw();
    OrderedJson refused = FullReply();
    // Unlike a missing wallet, a missing playerData makes the whole reply unusable, including the
    // sheets it still carries.
    refused.erase("playerData");

    auto download = MakeDownload();
    const auto task = m_Game->World().Load(download);
    m_Game->Http().QueueReply(200, refused.dump());
    // The load does not end with an exception here; the failure arrives as a download error event
    // while the task waits for a retry.
    ASSERT_TRUE(m_Game->World().StepUntilErrors(1, 20));

    EXPECT_TRUE(m_Objects.loads.empty()) << "a data object loaded from a refused reply";
    EXPECT_EQ(m_Objects.whole.Raw(), wholeBefore);
    EXPECT_EQ(Table()->rows, tests::ShippedTestRows()) << "the sheets of a refused reply were applied";
    ExpectHeader("1.0.0", "blue", 1700000000);
    EXPECT_TRUE(m_Content.CacheFiles().empty()) << "a refused reply was cached";
    // Neither the done event nor the download may be published for a refused reply, since
    // listeners would act on data that was not loaded.
    EXPECT_TRUE(m_Hub.empty());
    EXPECT_NE(m_Game->World().Events().downloadErrors[0].error().find("playerData"), std::string::npos)
        << m_Game->World().Events().downloadErrors[0].error();

    m_Game->Http().QueueReply(200, FullReply().dump());
    // The reply is queued before the retry, which posts the same action again. The original task
    // then completes, so whoever waited for it needs no new one.
    m_Game->World().Events().downloadErrors[0].Retry();
    ASSERT_TRUE(m_Game->World().StepUntil([&] { return task.IsCompleted(); }, 20));

    // One request for the refused attempt and one for the retry.
    EXPECT_EQ(m_Game->Http().Requests().size(), 2u);
    EXPECT_EQ(m_Objects.loads, PlayerDataObjects::RegistrationOrder);
    EXPECT_EQ(m_Objects.whole.Raw(), download->serverResult->playerData);
    EXPECT_EQ(Table()->rows, ReplacementRows());
    EXPECT_EQ(m_Hub, (std::vector<std::string>{"done:getplayerdata", "download"}));
}

TEST_F(PlayerDataDownloadTest, AFailingSelectorRefusesTheReplyAndTheRetryLoadsEveryObjectFromTheNextReply)
{
    StartGame();
    // Registered by hand in the usual order, so that the third selector can be made to fail with
    // two objects before it and one after it.
    auto download = std::make_shared<TestDownload>(Module());
    download->AddData(m_Objects.whole,
                      [](const std::shared_ptr<TestPlayerData>& data) { return zentu::RecordRef(data); });
    download->AddData(m_Objects.wallet,
                      [](const std::shared_ptr<TestPlayerData>& data) { return zentu::RecordRef(data->wallet); });
    download->AddData(m_Objects.level, [](const std::shared_ptr<TestPlayerData>& data) {
        // Depends on the reply, not on a counter: "Broken" throws, while the name in the full
        // reply lets the same selector succeed on the retry.
        if (data->playerName == "Broken")
            throw std::runtime_error("the level part of a broken record");
        return zentu::RecordRef(data->player);
    });
    download->AddData(m_Objects.energy,
                      [](const std::shared_ptr<TestPlayerData>& data) { return zentu::RecordRef(data->energy); });
    OrderedJson broken = FullReply();
    broken["playerData"]["playerName"] = "Broken";
    // Marks the refused reply's wallet, so that 1 and then 1500 show which reply the record came
    // from.
    broken["playerData"]["wallet"]["soft"] = 1;

    const auto task = m_Game->World().Load(download);
    m_Game->Http().QueueReply(200, broken.dump());
    ASSERT_TRUE(m_Game->World().StepUntilErrors(1, 20));

    // Objects load one after another and are not rolled back: the two before the failure hold the
    // refused reply's records until the retry loads them again.
    EXPECT_EQ(m_Objects.loads, (std::vector<std::string>{"WholeRecordData", "WalletData"}))
        << "the objects after the failing one were loaded";
    EXPECT_EQ(m_Objects.wallet.Raw()->soft, 1);
    EXPECT_EQ(Table()->rows, tests::ShippedTestRows()) << "the sheets of a refused reply were applied";
    EXPECT_TRUE(m_Content.CacheFiles().empty());
    EXPECT_TRUE(m_Hub.empty());
    EXPECT_NE(m_Game->World().Events().downloadErrors[0].error().find("the level part of a broken record"),
              std::string::npos)
        << m_Game->World().Events().downloadErrors[0].error();

    // Cleared so that the retry's list stands alone; it must start again from the first object and
    // not continue at the failed one.
    m_Objects.loads.clear();
    m_Game->Http().QueueReply(200, FullReply().dump());
    m_Game->World().Events().downloadErrors[0].Retry();
    ASSERT_TRUE(m_Game->World().StepUntil([&] { return task.IsCompleted(); }, 20));

    EXPECT_EQ(m_Objects.loads, PlayerDataObjects::RegistrationOrder);
    const std::shared_ptr<TestPlayerData>& playerData = download->serverResult->playerData;
    EXPECT_EQ(m_Objects.whole.Raw(), playerData);
    EXPECT_EQ(m_Objects.wallet.Raw(), playerData->wallet) << "the wallet kept the refused reply's record";
    EXPECT_EQ(m_Objects.wallet.Raw()->soft, 1500);
    EXPECT_EQ(Table()->rows, ReplacementRows());
    EXPECT_EQ(m_Hub, (std::vector<std::string>{"done:getplayerdata", "download"}));
}

TEST_F(PlayerDataDownloadTest, ACacheThatCannotBeWrittenIsLoggedAndTheDownloadedConfigurationStays)
{
    // A file where the cache folder belongs: no cache file can be written.
    std::ofstream(m_Content.DataFolder().Root() / "Configurations") << "in the way";
    // The obstacle is placed before the start, and the download is still accepted, because writing
    // the cache is not a condition for accepting a reply.
    StartGame();
    ASSERT_TRUE(Download(MakeDownload(), FullReply()));

    EXPECT_TRUE(m_Log.ContainsError("Configuration data were not encrypted serialized"));
    // This is the line of a failed update, after which the cache is applied again. A failed write
    // must not take that path, or the new tables could be undone.
    EXPECT_FALSE(m_Log.ContainsError("Player Manager - Error in configurations update!"));
    EXPECT_EQ(Table()->rows, ReplacementRows());
    ExpectHeader("2.4.0", "green", 1767225600);
    EXPECT_EQ(m_Objects.loads, PlayerDataObjects::RegistrationOrder);
    EXPECT_EQ(m_Hub, (std::vector<std::string>{"done:getplayerdata", "download"}));
    EXPECT_TRUE(m_Game->World().Events().downloadErrors.empty());
}

TEST_F(PlayerDataDownloadTest, AnEmptyListOfSheetsLeavesTheTablesAndStillRewritesAndCachesTheHeader)
{
    StartGame();
    OrderedJson reply = FullReply();
    // An empty list is a valid answer meaning that no table changes. Leaving the member out is
    // treated as an error, as the unusable configuration cases show.
    reply["sheets"] = OrderedJson::array();
    ASSERT_TRUE(Download(MakeDownload(), reply));

    EXPECT_EQ(Table()->rows, tests::ShippedTestRows());
    ExpectHeader("2.4.0", "green", 1767225600);
    // The header is cached on its own, so the next start posts the new timestamp although no sheet
    // came.
    EXPECT_EQ(m_Content.CacheFiles().size(), 1u) << "the header alone";
    EXPECT_TRUE(std::filesystem::exists(Index().GetConfigurationCryptoPath("ConfigurationsData")));
    EXPECT_FALSE(m_Log.HasProblems());
}

TEST_F(PlayerDataDownloadTest, SheetsWhoseUnreadMembersAreNullAreAppliedAllTheSame)
{
    StartGame();
    OrderedJson reply = FullReply();
    for (OrderedJson& sheet : reply["sheets"])
    {
        // Members the client does not read must not be converted strictly: null here is harmless,
        // whereas null in a cell makes the sheets unreadable.
        sheet["version"] = nullptr;
        sheet["timestamp"] = nullptr;
        sheet["hash"] = nullptr;
    }
    ASSERT_TRUE(Download(MakeDownload(), reply));

    EXPECT_EQ(Table()->rows, ReplacementRows());
    ExpectHeader("2.4.0", "green", 1767225600);
    EXPECT_FALSE(m_Log.HasProblems());
    EXPECT_TRUE(m_Game->World().Events().downloadErrors.empty());
}

TEST_F(PlayerDataDownloadTest, WithoutTheConfigurationsModuleOnlyThePlayerDataIsApplied)
{
    StartGame();
    // The reply still brings sheets and a header; a download made without the module leaves both
    // aside and logs no problem about it.
    ASSERT_TRUE(Download(MakeDownload(false), FullReply()));

    EXPECT_EQ(m_Objects.loads, PlayerDataObjects::RegistrationOrder);
    EXPECT_EQ(Table()->rows, tests::ShippedTestRows());
    ExpectHeader("1.0.0", "blue", 1700000000);
    EXPECT_TRUE(m_Content.CacheFiles().empty());
    EXPECT_EQ(m_Hub, (std::vector<std::string>{"done:getplayerdata", "download"}));
    EXPECT_FALSE(m_Log.HasProblems());
}

TEST_F(PlayerDataDownloadTest, WithoutAConfigurationIndexTheDataIsLoadedAndNothingMoreIsDone)
{
    m_Content.RemoveFile("Configurations/ConfigurationsData.json");
    StartGame();
    ASSERT_TRUE(Download(MakeDownload(), FullReply()));

    EXPECT_EQ(m_Objects.loads, PlayerDataObjects::RegistrationOrder);
    EXPECT_TRUE(Logged(m_Log, engine::LogLevel::Error, "Player Manager - ConfigurationsData not found!"));
    EXPECT_TRUE(m_Content.CacheFiles().empty());
    // The result line belongs to the steps after the configuration update, and those are skipped
    // when there is no index. The hub events below come all the same.
    for (const std::string& line : m_Log.Messages(engine::LogLevel::Log))
        EXPECT_EQ(line.rfind("#PLENK# Get Data Result", 0), std::string::npos) << line;
    EXPECT_EQ(m_Hub, (std::vector<std::string>{"done:getplayerdata", "download"}));
}

// A reply whose configuration part cannot be applied: the player data is applied all the same, and the tables and
// the header come back from the cache the first download wrote.
struct UnusableConfigurationCase
{
    const char* name;
    // Changes a complete reply in one place, so the failure can be traced to that change alone.
    std::function<void(OrderedJson&)> spoil;
    std::string failure; // in the logged exception
    // Left empty where the reply could be read but lacks something; the test then skips the checks
    // for unreadable members.
    std::string member = {}; // named in the log when it could not be read
};

void PrintTo(const UnusableConfigurationCase& unusable, std::ostream* out)
{
    *out << unusable.name;
}

class UnusableConfigurationTest : public PlayerDataDownloadTest,
                                  public ::testing::WithParamInterface<UnusableConfigurationCase>
{
};

TEST_P(UnusableConfigurationTest, IsLoggedAndTheCacheIsAppliedAgainWhileTheReplyStaysAccepted)
{
    StartGame();
    ASSERT_TRUE(Download(MakeDownload(), FullReply()));
    // What the cache holds now differs from the tables and the header, so its second application shows.
    Table()->ReplaceRows(tests::ShippedTestSheet());
    // Values found neither in the shipped content nor in the reply: if the cache were not applied
    // again, "stale" and 5 would remain.
    Index().variant = "stale";
    Index().timestamp = 5;
    m_Objects.loads.clear();
    m_Hub.clear();
    m_Log.Clear();

    OrderedJson reply = FullReply();
    reply["playerData"]["wallet"]["soft"] = 999;
    // A legal change: row 2 is the first data row and cell 1 its second column. Had the spoilt
    // reply's sheet stayed in the table, its rows would differ from the cached ones compared
    // below.
    reply["sheets"][0]["data"][2][1] = "44";
    // Runs after the edit above because a case may overwrite the same cell, replacing the text
    // "44" by the number 44.
    GetParam().spoil(reply);
    const std::shared_ptr<TestDownload> download = MakeDownload();
    ASSERT_TRUE(Download(download, reply));

    EXPECT_EQ(m_Objects.loads, PlayerDataObjects::RegistrationOrder);
    EXPECT_EQ(m_Objects.wallet.Raw()->soft, 999);
    const std::vector<std::string> errors = m_Log.Messages(engine::LogLevel::Error);
    ASSERT_FALSE(errors.empty());
    // The last error is the one examined, since steps of the failing update may have logged errors
    // before it.
    const std::string& logged = errors.back();
    EXPECT_EQ(logged.rfind("Player Manager - Error in configurations update!\n\n Exception:\n", 0), 0u) << logged;
    EXPECT_NE(logged.find(GetParam().failure), std::string::npos) << logged;
    if (!GetParam().member.empty())
    {
        EXPECT_TRUE(m_Log.Contains(engine::LogLevel::Log, GetParam().member)) << "the unreadable member is not named";
        // Both parts are dropped when either is unreadable, so no later reader of the result can
        // take half a list of sheets for a complete one.
        EXPECT_FALSE(download->serverResult->sheets.has_value()) << "sheets read in part were left in the result";
        EXPECT_FALSE(download->serverResult->configuration.has_value());
    }
    EXPECT_EQ(Table()->rows, ReplacementRows()) << "the cached sheet was not applied again";
    // The refused header carried the same three values, but the index had been made stale, so they
    // had to be written again.
    ExpectHeader("2.4.0", "green", 1767225600);
    EXPECT_EQ(m_Hub, (std::vector<std::string>{"done:getplayerdata", "download"}));
    EXPECT_TRUE(m_Game->World().Events().downloadErrors.empty());
}

// Two ways to fail: the first three cases can be read but lack a part or a row 0, and the other
// three hold a value of the wrong kind. For those the log names the place by path, so
// sheets[0].data[2][1] is the first sheet, its row 2, cell 1. In the case with the second sheet,
// the first one is usable by itself, yet the cached rows must win.
INSTANTIATE_TEST_SUITE_P(
    Replies, UnusableConfigurationTest,
    ::testing::Values(
        UnusableConfigurationCase{"WithoutSheets", [](OrderedJson& reply) { reply.erase("sheets"); }, "\"sheets\""},
        UnusableConfigurationCase{"WithoutTheHeader", [](OrderedJson& reply) { reply.erase("configuration"); },
                                  "\"configuration\""},
        UnusableConfigurationCase{"WithASheetWithoutRowZero",
                                  [](OrderedJson& reply) { reply["sheets"].push_back(SheetJson("OtherTable", {})); },
                                  "row 0"},
        // The same sheets would come back at every retry: refusing the reply would keep the player out for good.
        UnusableConfigurationCase{"WithACellThatIsNotText",
                                  [](OrderedJson& reply) { reply["sheets"][0]["data"][2][1] = 44; },
                                  "could not be read", "sheets[0].data[2][1]"},
        UnusableConfigurationCase{"WithANullCell",
                                  [](OrderedJson& reply) { reply["sheets"][0]["data"][3][0] = nullptr; },
                                  "could not be read", "sheets[0].data[3][0]"},
        UnusableConfigurationCase{"WithAHeaderValueOfTheWrongKind",
                                  [](OrderedJson& reply) { reply["configuration"]["timestamp"] = "soon"; },
                                  "could not be read", "configuration.timestamp"}),
    [](const ::testing::TestParamInfo<UnusableConfigurationCase>& testCase) {
        return std::string(testCase.param.name);
    });

} // namespace
