/*
 * Checks how game content gets from CSV and JSON files into the service, and how faults in it are
 * reported. The sheet tests parse text directly. The content tests damage a private copy of the
 * fixture folder and expect GameService::Open to fail with a message that leads to the fault. The
 * override tests open a service with a second folder of sheets, then check that clients receive
 * those sheets and that the server's own rules use them.
 */
#include "server/GameService.h"
#include "server/Sheet.h"

#include "tests/server/fixtures/GameServiceFixture.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace
{

using tests::server::FixtureContentDir;
using tests::server::FixtureOptions;
using zentu::server::Sheet;

using Rows = std::vector<std::vector<std::string>>;

// Returns a usable sheet even when parsing fails: the failure is recorded and a one-cell sheet
// stands in, so the caller never dereferences an empty optional.
Sheet ParseOrFail(const std::string& text)
{
    std::string error;
    std::optional<Sheet> sheet = Sheet::Parse(text, "Test.csv", error);
    EXPECT_TRUE(sheet) << error;
    return sheet ? *sheet : *Sheet::Parse("a\n", "Test.csv", error);
}

TEST(GameSheet, QuotedCellsKeepCommasQuotesAndLineBreaks)
{
    // The text starts with a UTF-8 byte order mark and mixes CRLF with LF. The mark must not
    // become part of the first column name, the blank line must not become a row, and a doubled
    // quote inside a quoted cell stands for one quote.
    const Sheet sheet = ParseOrFail("\xEF\xBB\xBFid,cards\r\nstring,string\r\n\r\n"
                                    "reward1,\"{\"\"Iron\"\": 2, \"\"Gold\"\": 0.5}\"\r\n"
                                    "reward2,\"two\nlines\"\n"
                                    "reward3,\n");
    const Rows expected{{"id", "cards"},
                        {"string", "string"},
                        {"reward1", "{\"Iron\": 2, \"Gold\": 0.5}"},
                        {"reward2", "two\nlines"},
                        {"reward3", ""}};
    EXPECT_EQ(sheet.Rows(), expected);
    // The header and the type row are not data, so five rows count as three.
    EXPECT_EQ(sheet.DataRowCount(), 3);
}

TEST(GameSheet, CellsConvertAsTheClientConvertsThem)
{
    const Sheet sheet = ParseOrFail("n,f,b\nint,float,bool\n +42 ,1.5,true\n-7,-0.25, FALSE \n+-1,nan,yes\n");
    std::string error;
    // Row numbers passed to the converters count data rows from 0. Spaces around a cell, a leading
    // plus sign and the letter case of a boolean are accepted.
    EXPECT_EQ(sheet.Int(0, "n", error), 42);
    EXPECT_DOUBLE_EQ(sheet.Float(0, "f", error), 1.5);
    EXPECT_TRUE(sheet.Bool(0, "b", error));
    EXPECT_EQ(sheet.Int(1, "n", error), -7);
    EXPECT_DOUBLE_EQ(sheet.Float(1, "f", error), -0.25);
    EXPECT_FALSE(sheet.Bool(1, "b", error));
    EXPECT_TRUE(error.empty()) << error;
    EXPECT_EQ(sheet.Int(1, "absent", error), 0) << "a column row 0 does not name reads as the default";
    EXPECT_TRUE(error.empty()) << error;

    for (const char* column : {"n", "f", "b"})
    {
        SCOPED_TRACE(column);
        error.clear();
        // Data row 2 holds cells that do not convert. Messages count sheet rows from 0 with the
        // header and type row included, so data row 2 is reported as sheet row 4.
        static_cast<void>(sheet.Float(2, column, error));
        static_cast<void>(sheet.Int(2, column, error));
        static_cast<void>(sheet.Bool(2, column, error));
        EXPECT_NE(error.find("Test.csv sheet row 4, column \"" + std::string(column) + "\""), std::string::npos)
            << error;
    }
}

TEST(GameSheet, BrokenSheetsAreRefusedNamingTheRow)
{
    struct Case
    {
        const char* name;
        const char* text;
        const char* expected;
    };
    const Case cases[] = {
        {"RowLongerThanTheHeader", "a,b\nint,int\n1,2,3\n", "sheet row 2: it has 3 cells"},
        {"UnterminatedQuote", "a,b\nint,int\n1,\"open\n2,3\n", "starts in line 3 never ends"},
        {"Empty", "\n\n", "no row 0"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::string error;
        EXPECT_FALSE(Sheet::Parse(c.text, "Broken.csv", error));
        EXPECT_NE(error.find("Broken.csv"), std::string::npos) << error;
        EXPECT_NE(error.find(c.expected), std::string::npos) << error;
    }
}

// A copy of the fixture content that a case may break.
class GameContentTest : public ::testing::Test
{
protected:
    void SetUp() override { Restore(); }

    // Empties the folder before copying. Otherwise files added by an earlier case would remain,
    // and std::filesystem::copy without an overwrite option fails on files that already exist.
    void Restore()
    {
        std::filesystem::remove_all(m_Dir.Path());
        std::filesystem::create_directories(m_Dir.Path());
        std::filesystem::copy(FixtureContentDir(), m_Dir.Path(), std::filesystem::copy_options::recursive);
    }

    // The stream is a temporary that closes at the end of the statement, so the text is on disk
    // before the service reads it.
    void Write(const std::string& file, const std::string& text)
    {
        std::ofstream(m_Dir.Path() / file, std::ios::trunc) << text;
    }

    // Expects Open to fail and returns its message. The options are the fixture's, except that the
    // content comes from the damaged copy and the override folder from the argument.
    std::string OpenError(const std::string& sheetsDir = "")
    {
        zentu::server::GameServiceOptions options = FixtureOptions();
        options.contentDir = m_Dir.Path().string();
        options.sheetsDir = sheetsDir;
        std::string error;
        const std::unique_ptr<zentu::server::GameService> service = zentu::server::GameService::Open(options, error);
        EXPECT_FALSE(service) << "opened in spite of the broken content";
        return error;
    }

    tests::TempDir m_Dir;
};

TEST_F(GameContentTest, AMissingTableIndexNamesTheFile)
{
    // Removes the whole folder, index included. The message has to give the path inside the
    // content folder, not just the bare file name.
    std::filesystem::remove_all(m_Dir.Path() / "Configurations");
    const std::string error = OpenError();
    EXPECT_NE(error.find("Configurations/ConfigurationsData.json: no such file"), std::string::npos) << error;
}

TEST_F(GameContentTest, BrokenContentIsRefusedNamingFileRowAndColumn)
{
    struct Case
    {
        const char* name;
        const char* file;
        const char* text; // nullptr removes the file
        const char* expected;
    };
    // Expected rows count the header as 0: in BadCell the cell abc is in the second data row,
    // hence sheet row 3. A weaponId names a table, so a value shaped like a path is refused. An
    // unknown reward constant is an error too, since ignoring it would leave a misspelt setting
    // without effect. 1e999 follows JSON's grammar but does not fit a double.
    const Case cases[] = {
        {"MissingItemTable", "Configurations/AssaultRifleConfig.csv", nullptr, "AssaultRifleConfig.csv: no such file"},
        {"BadCell", "Configurations/PlayerLevelConfig.csv", "playerLevel,levelXP\nint,int\n1,0\n2,abc\n",
         "PlayerLevelConfig.csv sheet row 3, column \"levelXP\": \"abc\" is not a 32-bit integer"},
        {"MissingColumn", "Configurations/HeroTierConfig.csv", "tier,tierCards\nint,int\n1,0\n",
         "HeroTierConfig.csv: no column \"softCurrencyCost\""},
        {"UnreadableRewardCell", "Configurations/RewardSets.csv",
         "id,softMin,softMax,cards,bots\nstring,int,int,string,string\nreward1,1,2,{oops,\n",
         "RewardSets.csv sheet row 2, column \"cards\": not a JSON object of numbers"},
        {"RefillTimeZero", "Configurations/Energy.csv", "id,Value\nstring,int\nMax,30\nRefillTime,0\n",
         "RefillTime > 0"},
        {"ItemIdThatIsAPath", "Configurations/HeroesConfig.csv",
         "heroId,heroLevelConfig,weaponId,armorId,abilityId,unlocked,startTier,maxTier,maxHeroLevel\n"
         "string,string,string,string,string,bool,int,int,int\n"
         "Vanguard,ProtectorLevelConfig,../../secrets,LightArmorConfig,RocketLauncherConfig,True,1,3,5\n",
         "\"../../secrets\" is not a table id"},
        {"MisspeltRewardConstant", "Server/Rewards.json", "{\"lossPlayerXP\": 10}",
         "Rewards.json: \"lossPlayerXP\" is not a reward constant"},
        {"BadNewAccount", "Server/NewAccount.json", "{\"wallet\": {\"soft\": \"lots\"}}",
         "NewAccount.json: playerData.wallet.soft: must be an integer"},
        {"NumberBeyondADouble", "Server/Rewards.json", "{\"winPlayerXP\": 1e999}", "Rewards.json: not valid JSON"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Starts from whole content again, so a case fails for its own fault and not for one left
        // by the case before.
        Restore();
        if (c.text)
            Write(c.file, c.text);
        else
            std::filesystem::remove(m_Dir.Path() / c.file);
        const std::string error = OpenError();
        EXPECT_NE(error.find(c.expected), std::string::npos) << error;
    }
}

TEST_F(GameContentTest, AnOverrideFolderMayHoldOnlyKnownTables)
{
    tests::TempDir sheets;
    // The known override sheets are copied first, so the extra file is the one thing wrong with
    // the folder.
    std::filesystem::copy(FixtureContentDir() / "Sheets", sheets.Path(), std::filesystem::copy_options::recursive);
    std::ofstream(sheets.Path() / "Weather.csv") << "id,Value\nstring,int\nRain,1\n";
    const std::string error = OpenError(sheets.Path().string());
    EXPECT_NE(error.find("\"Weather\" is not a table of the shipped configuration index"), std::string::npos) << error;
}

// Does not call the base SetUp but opens the service itself, because the override folder has to be
// in the options at that moment. No guest is registered here, so each test gets its own token.
class GameSheetsOverrideTest : public tests::server::GameServiceFixture
{
protected:
    void SetUp() override
    {
        zentu::server::GameServiceOptions options = FixtureOptions();
        options.sheetsDir = (FixtureContentDir() / "Sheets").string();
        Open(options);
    }
};

// The fixture override folder replaces Energy (Max 40, RefillTime 120, HardMissionEnergyCoef 3) with its own
// timestamp 1735776000.
TEST_F(GameSheetsOverrideTest, AClientWithAnotherTimestampGetsEveryOverrideSheet)
{
    const std::string token = RegisterGuest();
    const zentu::server::GameReply reply = Call("getplayerdata", {}, token);
    // An assertion that stops the test, because the next line takes element 0 and indexing an
    // empty const array is undefined.
    ASSERT_EQ(reply.body["sheets"].size(), 1u) << reply.body.dump();
    const nlohmann::json& sheet = reply.body["sheets"][0];
    EXPECT_EQ(sheet["sheetId"], "Energy");
    // The sheet is sent as rows of text with the header and type row included, so numbers stay
    // strings such as "40".
    const nlohmann::json expectedData =
        Rows{{"id", "Value"}, {"string", "int"}, {"Max", "40"}, {"RefillTime", "120"}, {"HardMissionEnergyCoef", "3"}};
    EXPECT_EQ(sheet["data"], expectedData);
    EXPECT_EQ(sheet["timestamp"], 1735776000);
    EXPECT_EQ(reply.body["configuration"]["timestamp"], 1735776000);

    // Built by hand instead of through Call, so that the request can carry the same timestamp as
    // the overrides.
    zentu::server::GameRequest current{
        "/0-1-0/getplayerdata", "0-1-0", "getplayerdata", {{"timestamp", "1735776000"}, {"token", token}}};
    EXPECT_EQ(m_Service->Handle(current).body["sheets"], nlohmann::json::array())
        << "a client that holds the overrides gets none";
}

TEST_F(GameSheetsOverrideTest, TheServersRulesReadTheOverriddenTables)
{
    const std::string token = RegisterGuest();
    // A new account starts with a full stock by the overridden Max, 40 and not 30. The hard game
    // then costs 9 and leaves 31, and the refill period is 120 seconds.
    EXPECT_EQ(PlayerData(token)["energy"]["amount"], 40);
    const zentu::server::GameReply reply = Call("creategame", {{"missionId", "1"}, {"isHard", "True"}}, token);
    EXPECT_EQ(reply.body["energyCost"], 9) << "3 x the overridden coefficient 3";
    EXPECT_EQ(reply.body["energy"]["amount"], 31);
    EXPECT_EQ(reply.body["energy"]["next"], m_Now + 120);
}

} // namespace
