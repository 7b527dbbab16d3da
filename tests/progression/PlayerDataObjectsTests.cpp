/*
 * Checks the energy, player level, wallet and server clock of a started game that receives its
 * player data from queued HTTP replies. Start builds one download from defaults plus the test's
 * changes and steps the world until the game is initialized; after that a test may load new energy
 * or clock records directly. Energy is read from three inputs together, the record, the server
 * clock and the Energy table, so moving the clock alone changes it. Changes to the level and the
 * wallet are followed through their events as well as their values. The parameterized suites run
 * one test body over a table of cases.
 */
#include "progression/EnergyData.h"
#include "progression/EnergyManager.h"
#include "progression/PlayerLevelData.h"
#include "progression/PlayerLevelManager.h"
#include "progression/PlayerManager.h"
#include "progression/ServerTime.h"
#include "progression/Wallet.h"
#include "progression/WalletData.h"
#include "tests/progression/ProgressionTestWorld.h"
#include "tests/support/CapturedLog.h"

#include "engine/platform/FakeHttpClient.h"
#include "engine/time/Time.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace
{

// Whole server seconds are used as the base so that the expected times below can be written as T
// plus a number of periods R.
constexpr std::int64_t T = 1735689600; // a server second
constexpr std::int64_t R = 600; // the tests' refill seconds; the stock holds 20

// A started game whose core scene has applied a download (of the player data given), so that its managers tick.
class PlayerDataObjectsTest : public ::testing::Test
{
protected:
    // Starts the game with a default download in which playerData replaces whole top-level
    // members: passing a player object drops both default player fields, not just the ones it
    // names. A member given as null is removed from the download. Events raised while starting are
    // over before a test can subscribe.
    void Start(const nlohmann::json& playerData = nlohmann::json::object())
    {
        nlohmann::json data = {{"playerId", "p-1"},
                               {"wallet", {{"soft", 100}, {"hard", 4}}},
                               {"energy", {{"amount", 20}, {"next", -1}}},
                               {"player", {{"level", 0}, {"levelXp", 0}}},
                               {"time", {{"time", T}}}};
        data.update(playerData);
        // Erasing invalidates the iterator, so the loop continues from the one erase returns and
        // advances by itself only when the member stays.
        for (auto member = data.begin(); member != data.end();)
            member = member->is_null() ? data.erase(member) : std::next(member);
        // Replies are queued in the order the game asks for them, the login first and then the
        // download, and both must be in place before the game starts.
        m_Http.QueueReply(200, R"({"id":1,"token":"tok-1","hashedId":"hash-1"})");
        m_Http.QueueReply(200, nlohmann::json{{"id", 1},
                                              {"playerData", data},
                                              {"sheets", nlohmann::json::array()},
                                              {"configuration", {{"variant", "default"}, {"timestamp", 1735689600}}}}
                                   .dump());
        m_Game = std::make_unique<tests::ProgressionGame>(m_Http, m_Device, m_Content.Resources(),
                                                          tests::AccountSettings("http://127.0.0.1:8731"));
        m_Game->Start();
        ASSERT_TRUE(m_Game->World().StepUntil([this] { return m_Game->Initialized(); }, 200));
    }

    // Sets the server clock to now (Unix seconds) and the energy record.
    void SetEnergy(std::int32_t amount, std::int64_t next, std::int64_t now)
    {
        // The clock goes first so that the new record is not read against the old time.
        SetClock(now);
        Energy().Load(std::make_shared<zentu::EnergyDataRaw>(zentu::EnergyDataRaw{amount, next}));
    }
    void SetClock(std::int64_t now)
    {
        m_Game->Player().serverTime().Load(std::make_shared<zentu::ServerTimeData>(zentu::ServerTimeData{now}));
    }

    // These accessors go through the started game on each call, so they are valid only after
    // Start.
    zentu::EnergyData& Energy() { return *m_Game->Energy().data(); }
    zentu::PlayerLevelData& Level() { return *m_Game->Level().data(); }
    zentu::WalletData& Wallet() { return *m_Game->Wallet().data(); }

    tests::CapturedLog m_Log;
    tests::ProgressionContent m_Content;
    tests::Device m_Device;
    engine::FakeHttpClient m_Http;
    // Declared last, hence destroyed before the HTTP client, device and content it was built from.
    std::unique_ptr<tests::ProgressionGame> m_Game;
};

struct EnergyReadCase
{
    // Becomes the suffix of the test's name, so it has to be unique in its table and made of
    // letters and digits.
    const char* name;
    std::int32_t amount;
    std::int64_t next;
    std::int64_t now;
    std::int32_t energy;
    std::int64_t nextUnit; // m_NextEnergyTimestamp
};

class EnergyReadTest : public PlayerDataObjectsTest, public ::testing::WithParamInterface<EnergyReadCase>
{
};

TEST_P(EnergyReadTest, TheEnergyComesFromTheRecordTheClockAndTheTable)
{
    const EnergyReadCase& reading = GetParam();
    Start();
    SetEnergy(reading.amount, reading.next, reading.now);

    EXPECT_EQ(Energy().energyNumber(), reading.energy);
    EXPECT_EQ(Energy().m_NextEnergyTimestamp(), reading.nextUnit);
    // Full has to agree with the number read, even when the record's own amount says otherwise.
    EXPECT_EQ(Energy().isFull(), reading.energy == 20);
    EXPECT_EQ(Energy().maxEnergyNumber(), 20);
}

// The rows with a running refill fit one rule: units = (now - next) / R rounded down, plus 1;
// energy = amount + units, held within 0 to 20; next moves on by units * R. For 15 at T + 2R that
// is 3 units, giving 18 and T + 3R. A second before T it is -1 + 1 = 0 units, so nothing changes.
// A debt of -3 at T + 3R gains 4 units and reads 1. A next time of -1 means full, whatever the
// amount.
INSTANTIATE_TEST_SUITE_P(
    Records, EnergyReadTest,
    ::testing::Values(EnergyReadCase{"FullWhateverItsAmount", 3, -1, T, 20, -1},
                      EnergyReadCase{"ASecondBeforeTheNextUnit", 5, T, T - 1, 5, T},
                      EnergyReadCase{"TheNextUnitArrives", 5, T, T, 6, T + R},
                      EnergyReadCase{"AWholePeriodLater", 5, T, T + R, 7, T + 2 * R},
                      EnergyReadCase{"SeveralPeriodsAtOnce", 15, T, T + 2 * R, 18, T + 3 * R},
                      EnergyReadCase{"RefillStopsAtTheMaximum", 15, T, T + 1000 * R, 20, -1},
                      EnergyReadCase{"ANegativeTimeOtherThanFull", 0, -5, T, 20, -1},
                      EnergyReadCase{"AnAmountBelowZeroReadsZero", -3, T, T, 0, T + R},
                      EnergyReadCase{"AndRegeneratesFromItsDebt", -3, T, T + 3 * R, 1, T + 4 * R},
                      EnergyReadCase{"AClockFarBehindTheRecord", 4, T, T - 1000 * R, 0, T - 999 * R}),
    [](const ::testing::TestParamInfo<EnergyReadCase>& testCase) { return std::string(testCase.param.name); });

TEST_F(PlayerDataObjectsTest, SpendingFoldsTheRegeneratedUnitsInFirst)
{
    Start();
    // Two periods past T the record is worth 18, so spending 4 leaves 14. The refill already under
    // way keeps its time, T + 3R, instead of starting again.
    SetEnergy(15, T, T + 2 * R);
    Energy().SpendEnergy(4);

    EXPECT_EQ(Energy().energyNumber(), 14) << "not the maximum";
    EXPECT_EQ(Energy().m_NextEnergyTimestamp(), T + 3 * R);
    EXPECT_TRUE(m_Log.Contains(engine::LogLevel::Log, "#Energy# Spend energy 4"));
    SetClock(T + 3 * R);
    EXPECT_EQ(Energy().energyNumber(), 15);
}

TEST_F(PlayerDataObjectsTest, AHardMissionFromAFullStockStartsItsRefillAtOnce)
{
    Start();
    SetEnergy(20, -1, T);
    ASSERT_EQ(Energy().hardModeMultiplier(), 2);
    ASSERT_TRUE(Energy().CanEnterMission(3 * Energy().hardModeMultiplier()));
    // The cost is 3 * 2 = 6, leaving 14. The refill time must also change from -1 to T + R,
    // because a record still marked -1 would read as 20.
    Energy().SpendEnergy(3 * Energy().hardModeMultiplier());

    EXPECT_EQ(Energy().energyNumber(), 14) << "a full stock hid the spend";
    EXPECT_EQ(Energy().m_NextEnergyTimestamp(), T + R);
    SetClock(T + R);
    EXPECT_EQ(Energy().energyNumber(), 15);
}

TEST_F(PlayerDataObjectsTest, GrantsFillOnlyTheRoomBelowTheMaximum)
{
    Start();
    SetEnergy(18, T + R, T);
    // Only 2 of the 10 fit above 18, and reaching 20 ends the refill.
    Energy().AddEnergy(10);
    EXPECT_EQ(Energy().energyNumber(), 20);
    EXPECT_TRUE(Energy().isFull());

    SetEnergy(7, T + R, T);
    // A negative grant takes nothing away, yet the call is still logged.
    Energy().AddEnergy(-3);
    EXPECT_EQ(Energy().energyNumber(), 7);
    EXPECT_TRUE(m_Log.Contains(engine::LogLevel::Log, "#Energy# Add energy -3"));
}

TEST_F(PlayerDataObjectsTest, TheEnergyManagerAnnouncesEachChangeOnce)
{
    Start();
    std::vector<std::int32_t> announced;
    // Subscribing after Start keeps the energy of the download out of the list.
    Energy().EnergyChanged().Add([&announced](std::int32_t energy) { announced.push_back(energy); });
    SetEnergy(5, T + R, T);
    // Two steps follow each change so that a repeated announcement in the second would show up.
    // The 6 comes from the clock alone, with no new record loaded.
    m_Game->World().Step(2);
    SetClock(T + R);
    m_Game->World().Step(2);
    Energy().SpendEnergy(2);
    m_Game->World().Step(2);

    EXPECT_EQ(announced, (std::vector<std::int32_t>{5, 6, 4}));
}

TEST_F(PlayerDataObjectsTest, RecordsAtTheEndsOfTimeReadWithoutOverflow)
{
    Start();
    // The extremes would overflow a plain now - next or next + R. The third value, -601, lands
    // exactly on -1 after one period, the value that otherwise marks a full stock. Only the range
    // is checked, since the point is that spending and granting the largest amounts keeps the
    // reading bounded.
    for (const std::int64_t next : {INT64_MAX, INT64_MIN, std::int64_t{-1} - R})
    {
        SCOPED_TRACE(next);
        SetEnergy(INT32_MAX, next, T);
        EXPECT_GE(Energy().energyNumber(), 0);
        EXPECT_LE(Energy().energyNumber(), 20);
        Energy().SpendEnergy(INT32_MAX);
        Energy().AddEnergy(INT32_MAX);
        EXPECT_LE(Energy().energyNumber(), 20);
    }
}

struct DamagedEnergyCase
{
    const char* name;
    engine::SheetRows sheet;
    std::int32_t max;
    // With an intact table this is 3600 / 600 + 1 = 7 units, so 5 becomes 12. Without a refill
    // time it stays 5, and without a maximum it is held at 0.
    std::int32_t energyAfterAnHour; // from {amount 5, next T} at T + 3600
    std::int32_t hardModeMultiplier;
    const char* logged;
};

class DamagedEnergyTableTest : public PlayerDataObjectsTest, public ::testing::WithParamInterface<DamagedEnergyCase>
{
};

TEST_P(DamagedEnergyTableTest, ReadsItsStatedDefaultsAndSaysSoOnce)
{
    const DamagedEnergyCase& damaged = GetParam();
    // The table has to be written before Start, because the game reads its content from there.
    m_Content.WriteTable("Energy", damaged.sheet);
    Start();
    SetEnergy(5, T, T + 3600);
    // Several steps, plus the reads below, give the warning chances to repeat; the count at the
    // end must still be 1.
    m_Game->World().Step(3);

    EXPECT_EQ(Energy().maxEnergyNumber(), damaged.max);
    EXPECT_EQ(Energy().energyNumber(), damaged.energyAfterAnHour);
    EXPECT_EQ(Energy().hardModeMultiplier(), damaged.hardModeMultiplier);
    std::size_t warnings = 0;
    for (const std::string& line : m_Log.Messages(engine::LogLevel::Error))
        warnings += line.find(damaged.logged) != std::string::npos ? 1 : 0;
    EXPECT_EQ(warnings, 1u) << "warned " << warnings << " times about: " << damaged.logged;
}

INSTANTIATE_TEST_SUITE_P(
    Tables, DamagedEnergyTableTest,
    ::testing::Values(
        DamagedEnergyCase{"NoRefillTime",
                          {{"id", "Value"}, {"string", "int"}, {"Max", "20"}, {"HardMissionEnergyCoef", "2"}},
                          20,
                          5,
                          2,
                          "nothing regenerates"},
        DamagedEnergyCase{
            "ARefillTimeOfZero",
            {{"id", "Value"}, {"string", "int"}, {"Max", "20"}, {"RefillTime", "0"}, {"HardMissionEnergyCoef", "2"}},
            20,
            5,
            2,
            "nothing regenerates"},
        DamagedEnergyCase{"NoMax",
                          {{"id", "Value"}, {"string", "int"}, {"RefillTime", "600"}, {"HardMissionEnergyCoef", "2"}},
                          0,
                          0,
                          2,
                          "the stock holds 0"},
        DamagedEnergyCase{"NoCoefficient",
                          {{"id", "Value"}, {"string", "int"}, {"Max", "20"}, {"RefillTime", "600"}},
                          20,
                          12,
                          1,
                          "hard missions cost the normal price"}),
    [](const ::testing::TestParamInfo<DamagedEnergyCase>& testCase) { return std::string(testCase.param.name); });

TEST_F(PlayerDataObjectsTest, TheServerClockRunsOnWithRealTimeWhateverTheTimeScale)
{
    Start();
    // A scale of 0 stops scaled game time, so a server clock that followed it would stay at T.
    m_Game->World().World().Test().GetTime().SetTimeScale(0.0f);
    const double loadedAt = m_Game->World().Now();
    SetClock(T);
    m_Game->World().Advance(10.0);
    // The elapsed time is measured rather than taken as 10, as stepping may go slightly past the
    // request.
    const double elapsed = m_Game->World().Now() - loadedAt;

    EXPECT_GE(elapsed, 10.0);
    // The tolerance leaves room for rounding: near T, neighbouring doubles lie about 2.4e-7 apart.
    EXPECT_NEAR(m_Game->Player().serverTime().currentTimeStamp(), static_cast<double>(T) + elapsed, 1e-6);
    EXPECT_TRUE(m_Log.Contains(engine::LogLevel::Log, "ServerTime: 1735689600 real time:"));
}

struct LevelCase
{
    const char* name;
    std::int32_t level; // index
    std::int64_t experience;
    std::vector<std::int32_t> gains;
    std::int32_t levelAfter; // index
    std::int64_t experienceAfter;
    // Level numbers as announced, which are the index plus 1. A gain that crosses several levels
    // announces only the last.
    std::vector<std::int32_t> levelUps;
    float progressAfter;
};

class PlayerLevelTest : public PlayerDataObjectsTest, public ::testing::WithParamInterface<LevelCase>
{
};

TEST_P(PlayerLevelTest, ExperiencePastTheThresholdRaisesTheLevelWithOneLevelUp)
{
    const LevelCase& levelCase = GetParam();
    Start({{"player", {{"level", levelCase.level}, {"levelXp", levelCase.experience}}}});
    std::vector<std::int32_t> levelUps;
    std::vector<float> progress;
    // Both handlers are added after the download was applied, so they record only the gains below.
    Level().LevelUp().Add([&levelUps](std::int32_t level) { levelUps.push_back(level); });
    Level().ExperienceProgress().Add([&progress](float value) { progress.push_back(value); });
    for (const std::int32_t gain : levelCase.gains)
        Level().AddXp(gain);

    EXPECT_EQ(Level().levelNumber(), levelCase.levelAfter + 1);
    EXPECT_EQ(Level().experience(), levelCase.experienceAfter);
    EXPECT_EQ(levelUps, levelCase.levelUps);
    // Each gain reports progress once, whether it crosses no level, one or several.
    ASSERT_EQ(progress.size(), levelCase.gains.size());
    EXPECT_FLOAT_EQ(progress.back(), levelCase.progressAfter);
    EXPECT_FLOAT_EQ(Level().experienceProgress(), levelCase.progressAfter);
}

// The thresholds are 100, 200 and 300 for indexes 0 to 2, and a level is left only when experience
// exceeds its threshold. A gain of 400 pays 100 and then 200, ending at index 2 with 100 of 300.
// Index 3 is the top: 350 - 300 = 50 arrives there, the next 500 is simply added, and progress
// reads 0.
INSTANTIATE_TEST_SUITE_P(
    Gains, PlayerLevelTest,
    ::testing::Values(LevelCase{"PastTheFirstThreshold", 0, 0, {150}, 1, 50, {2}, 0.25f},
                      LevelCase{"ExactlyTheThresholdStays", 0, 0, {100}, 0, 100, {}, 1.0f},
                      LevelCase{"SeveralLevelsFromOneReward", 0, 0, {400}, 2, 100, {3}, 100.0f / 300.0f},
                      LevelCase{"UpToTheTopWhereExperienceOnlyGrows", 2, 0, {350, 500}, 3, 550, {4}, 0.0f}),
    [](const ::testing::TestParamInfo<LevelCase>& testCase) { return std::string(testCase.param.name); });

TEST_F(PlayerDataObjectsTest, ADownloadPastTheThresholdLevelsUpWhenTheDataArrives)
{
    // The same carry applies to loaded data: 250 exceeds the 200 of index 1, so 50 moves on to
    // index 2, shown as level 3.
    Start({{"player", {{"level", 1}, {"levelXp", 250}}}});

    EXPECT_EQ(Level().levelNumber(), 3);
    EXPECT_EQ(Level().experience(), 50);
    EXPECT_EQ(Level().maxExperience(), 300);
    EXPECT_TRUE(m_Log.Contains(engine::LogLevel::Log, "#PlayerLevelManager# Data loaded"));
}

TEST_F(PlayerDataObjectsTest, TheWalletNeitherClampsNorRefusesAndRaisesAfterEachChange)
{
    Start();
    std::vector<std::pair<std::int32_t, std::int32_t>> soft;
    std::vector<std::pair<std::int32_t, std::int32_t>> hard;
    Wallet().SoftCurrencyChanged().Add([&](std::int32_t balance, std::int32_t change) {
        // Reading the balance inside the handler proves that it was stored before the event was
        // raised.
        EXPECT_EQ(Wallet().softCurrency(), balance) << "raised before the change";
        soft.emplace_back(balance, change);
    });
    Wallet().HardCurrencyChanged().Add(
        [&](std::int32_t balance, std::int32_t change) { hard.emplace_back(balance, change); });
    EXPECT_FALSE(Wallet().HasEnoughSoftCurrency(150));
    // Spending more than the balance goes through: 100 - 150 = -50. HasEnoughSoftCurrency only
    // answers the question, so callers must ask it first.
    Wallet().SpendSoftCurrency(150);
    Wallet().AddSoftCurrency(90);
    // Setting the balance it already has still raises the event, with a change of 0.
    Wallet().SetSoftCurrency(40);
    Wallet().SetSoftCurrency(40);
    Wallet().AddHardCurrency(3);
    // The sum stops at INT32_MAX instead of wrapping, while the event reports the full amount
    // asked for, not the 2147483607 that fitted above 40.
    Wallet().AddSoftCurrency(INT32_MAX);

    EXPECT_EQ(soft, (std::vector<std::pair<std::int32_t, std::int32_t>>{
                        {-50, -150}, {40, 90}, {40, 0}, {40, 0}, {INT32_MAX, INT32_MAX}}));
    EXPECT_EQ(hard, (std::vector<std::pair<std::int32_t, std::int32_t>>{{7, 3}}));
}

TEST_F(PlayerDataObjectsTest, ADownloadWithoutAWalletKeepsThePreviousOne)
{
    // Start removes the null member, so the download has no wallet at all. The balance stays at
    // the 0 it had before, an error is logged, and the remaining parts still load.
    Start({{"wallet", nullptr}});

    EXPECT_EQ(Wallet().softCurrency(), 0);
    EXPECT_TRUE(m_Log.ContainsError("Null server data for: WalletData"));
    EXPECT_EQ(Level().levelNumber(), 1) << "the other parts were applied";
}

} // namespace
