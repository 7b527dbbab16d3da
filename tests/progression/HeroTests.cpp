/*
 * Checks the hero model without a server: a game is started on the test content with a made-up
 * download, a hero is changed or read, and the test looks at the hero, the wallet and cards, the
 * published analytics events and the actions waiting to be sent. Each test begins with Start,
 * which everything else in the fixture depends on. Most cases give the heroes records whose cached
 * powers are already right, so that the waiting list starts empty and whatever appears in it comes
 * from the step under test. Reading a changed power queues an action itself, so the order of reads
 * and checks matters.
 */
#include "core/EventAggregator.h"
#include "core/server/RequestBuffer.h"
#include "core/server/ServerActionsBuffer.h"
#include "core/server/ServerRequest.h"
#include "progression/CardInventory.h"
#include "progression/CardsData.h"
#include "progression/Hero.h"
#include "progression/HeroManager.h"
#include "progression/HeroesData.h"
#include "progression/IItem.h"
#include "progression/Wallet.h"
#include "progression/WalletData.h"
#include "progression/analytics/CommonAnalytlytics.h"
#include "tests/progression/HeroTestContent.h"
#include "tests/support/CapturedLog.h"

#include "engine/platform/FakeHttpClient.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <ostream>
#include <string>
#include <variant>
#include <vector>

namespace
{

using Fields = std::vector<std::pair<std::string, std::string>>;

// Vanguard (assault rifle, light armor from tier 2, rocket launcher from tier 3, levels up to 5), Scout (the
// sniper rifle of power 101, neither armor nor ability ever counted, its element written "electric"), Drifter (its
// level table named in lower case, so it has none), Ghost (locked by the table) and Nobody (no look).
std::vector<tests::TestHero> Roster()
{
    tests::TestHero vanguard{.id = "Vanguard"};
    // Both unlock tiers of 9 lie above the default maxTier of 3, so they are never reached.
    // Rifleman is not a class word the game knows, which the last test uses to see the fallback.
    tests::TestHero scout{.id = "Scout",
                          .classType = "Rifleman",
                          .damageType = "electric",
                          .factionType = "Elites",
                          .weaponId = "SniperRifleConfig",
                          .armorUnlockTier = 9,
                          .abilityUnlockTier = 9};
    tests::TestHero drifter{.id = "Drifter", .heroLevelConfig = "protectorLevelConfig"};
    tests::TestHero ghost{.id = "Ghost", .classType = "Sniper", .unlocked = false};
    tests::TestHero nobody{.id = "Nobody", .look = false};
    return {vanguard, scout, drifter, ghost, nobody};
}

// A game over the roster whose download gave these hero records, cards and soft currency; the analytics events
// the heroes publish are kept in order.
class HeroTest : public ::testing::Test
{
protected:
    // Called from the test body, not from SetUp, because each test brings its own download. The
    // defaults give no cards and 100 soft currency, less than any paid tier costs.
    void Start(const nlohmann::json& records, const nlohmann::json& cards = nlohmann::json::object(), int soft = 100)
    {
        // The tables and files have to exist before the game starts, since the game takes its
        // resources from this content.
        tests::WriteHeroContent(m_Content, Roster());
        m_Game = tests::StartedGame(m_Http, m_Device, m_Content.Resources(),
                                    {{"heroes", {{"heroes", records}}},
                                     {"cards", {{"cards", cards}}},
                                     {"wallet", {{"soft", soft}, {"hard", 0}}}});
        // A failure here leaves only Start, not the calling test.
        ASSERT_NE(m_Game, nullptr);
        // Subscribed after the game has started, so m_Published holds only what the test's own
        // actions publish.
        m_Analytics =
            m_Game->World().World().Hub().GetEvent<zentu::CommonAnalytlytics::CommonAnalyticsData>().Subscribe(
                [this](const zentu::CommonAnalytlytics::CommonAnalyticsData& event) {
                    std::string line = event.name;
                    // Values are appended as key=value in the event's own order, giving lines such
                    // as "hero_tier_upgraded hero_id=Vanguard tier=2". A value that is not a
                    // string has to be an int32, or std::get throws.
                    for (const auto& [key, value] : event.values)
                        line += " " + key + "=" +
                                (std::holds_alternative<std::string>(value)
                                     ? std::get<std::string>(value)
                                     : std::to_string(std::get<std::int32_t>(value)));
                    m_Published.push_back(line);
                });
    }

    zentu::Hero& TheHero(const char* id)
    {
        zentu::Hero* hero = m_Game->Heroes().GetHero(id);
        // An exception, because a fatal assertion cannot be used where a reference must be
        // returned; GoogleTest reports it as a failure of the test.
        if (hero == nullptr)
            throw std::logic_error(std::string("no hero ") + id);
        return *hero;
    }
    [[nodiscard]] std::vector<tests::BufferedAction> Waiting() { return tests::WaitingActions(*m_Game); }
    [[nodiscard]] std::string BufferText()
    {
        // Asks for the request that would be sent and gives its "buffer" field, so a test sees the
        // JSON after the buffer has put its actions together. Without such a field the result is
        // empty and the comparison fails.
        const auto request = m_Game->World().Buffer().CurrentBuffer().GetFinalServerRequest(0.0f);
        for (const auto& [name, value] : request->serverAction->postData)
        {
            if (name == "buffer")
                return value;
        }
        return {};
    }

    tests::CapturedLog m_Log;
    tests::ProgressionContent m_Content;
    tests::Device m_Device;
    engine::FakeHttpClient m_Http;
    // Declared after the content, the device and the HTTP client it is started with, so it is
    // destroyed before them.
    std::unique_ptr<tests::ProgressionGame> m_Game;
    std::vector<std::string> m_Published;
    // Its callback writes to m_Published through this; as the last member it is destroyed first,
    // before the list and the game.
    engine::Subscription m_Analytics;
};

// Records whose cached powers are the ones the heroes work out, so the download sends nothing.
nlohmann::json SettledRecords()
{
    // Vanguard, Drifter and Ghost count only the level 1 rifle of 100 at tier 1. Scout at tier 2
    // has 1.5 x 101 = 151.5, rounded up to 152. A test that changes a tier or a weapon index has
    // to change the power with it, or a cacheheropower is waiting from the start. Nobody needs no
    // record, as it never joins the roster.
    return {{"Vanguard", tests::HeroRecord(1, 0, 0, 0, 100)},
            {"Scout", tests::HeroRecord(2, 0, 0, 0, 152)},
            {"Drifter", tests::HeroRecord(1, 0, 0, 0, 100)},
            {"Ghost", tests::HeroRecord(1, 0, 0, 0, 100)}};
}

struct ExperienceCase
{
    // Becomes part of the test's name, so it has to be unique within its suite and made of
    // characters GoogleTest accepts there.
    const char* name;
    const char* heroId;
    // Counted from 0 as in the record, while the level expected afterwards counts from 1: index 4
    // is level 5.
    int levelIndex;
    int experience;
    int added;
    int level; // after
    int left;
    bool leveledUp;
    const char* published; // the analytics line; empty for none
};

// GoogleTest finds this by its argument type and prints the case's name instead of the raw bytes
// of the struct.
void PrintTo(const ExperienceCase& testCase, std::ostream* os)
{
    *os << testCase.name;
}

class HeroExperienceTest : public HeroTest, public ::testing::WithParamInterface<ExperienceCase>
{
};

// 350 experience at level 1 pays 100 to leave level 1 and 200 to leave level 2; the remaining 50
// is short of the 300 that level 3 asks for. 10000 at level 3 pays 300 and 400, then stops at the
// cap of 5 with 9300 left over. Reaching a requirement exactly is enough: 30 + 70 gives level 2
// with 0 left, while 150 + 49 stays one short of 200.
TEST_P(HeroExperienceTest, ExperienceLevelsUpAsFarAsItReachesAndKeepsTheRest)
{
    const ExperienceCase& c = GetParam();
    nlohmann::json records = SettledRecords();
    // A power of 100 is right for both heroes used here at tier 1, so an action found waiting at
    // the end could only come from the added experience.
    records[c.heroId] = tests::HeroRecord(1, 0, c.levelIndex, c.experience, 100);
    Start(records);
    zentu::Hero& hero = TheHero(c.heroId);
    std::vector<bool> experienceChanged;
    std::vector<bool> dataChanged;
    m_Game->Heroes().data()->HeroExperienceChanged().Add([&](bool up) { experienceChanged.push_back(up); });
    hero.HeroDataChanged().Add([&](bool background) { dataChanged.push_back(background); });

    // The result tells whether at least one level was gained; the second argument is the
    // background flag that comes back through HeroDataChanged.
    EXPECT_EQ(hero.AddXp(c.added, true), c.leveledUp);

    EXPECT_EQ(hero.level(), c.level);
    EXPECT_EQ(hero.experience(), c.left);
    EXPECT_EQ(experienceChanged, std::vector<bool>{c.leveledUp}) << "one experience change per addition";
    EXPECT_EQ(dataChanged, std::vector<bool>{true}) << "the background flag is passed on";
    // A gain of several levels publishes one event, with the level finally reached.
    EXPECT_EQ(m_Published,
              std::string(c.published).empty() ? std::vector<std::string>{} : std::vector<std::string>{c.published});
    EXPECT_TRUE(Waiting().empty()) << "experience alone sends nothing: its source reports itself";
}

// Rows need 100 L to leave level L; Vanguard's highest level is 5.
INSTANTIATE_TEST_SUITE_P(
    Heroes, HeroExperienceTest,
    ::testing::Values(ExperienceCase{"SeveralLevelsFromOneReward", "Vanguard", 0, 0, 350, 3, 50, true,
                                     "hero_level_upgraded hero_id=Vanguard level=3"},
                      ExperienceCase{"ExactlyTheRequirementLeavesNothing", "Vanguard", 0, 30, 70, 2, 0, true,
                                     "hero_level_upgraded hero_id=Vanguard level=2"},
                      ExperienceCase{"BelowTheRequirementStays", "Vanguard", 1, 150, 49, 2, 199, false, ""},
                      ExperienceCase{"IntoTheTopLevelTheRestIsKept", "Vanguard", 2, 0, 10000, 5, 9300, true,
                                     "hero_level_upgraded hero_id=Vanguard level=5"},
                      ExperienceCase{"AtTheTopLevelItOnlyGrows", "Vanguard", 4, 20, 30, 5, 50, false, ""},
                      ExperienceCase{"WithoutALevelTableNoLevelIsReached", "Drifter", 0, 0, 500, 1, 500, false, ""}),
    [](const ::testing::TestParamInfo<ExperienceCase>& testCase) { return std::string(testCase.param.name); });

TEST_F(HeroTest, TheTopLevelShowsAFullBarAndNoNextRequirement)
{
    nlohmann::json records = SettledRecords();
    // Index 4 is level 5, Vanguard's last. The 20 experience would be a small part of any
    // requirement, so the full bar below can only come from the cap.
    records["Vanguard"] = tests::HeroRecord(1, 0, 4, 20, 100);
    Start(records);
    EXPECT_TRUE(TheHero("Vanguard").isMaxLevel());
    EXPECT_EQ(TheHero("Vanguard").currentXPProgress(), 1.0f);
    EXPECT_EQ(TheHero("Vanguard").currentLevelMaxXP(), -1);
    EXPECT_EQ(TheHero("Scout").currentLevelMaxXP(), 100) << "level 1 needs row 1's experience";
    EXPECT_EQ(TheHero("Drifter").currentLevelMaxXP(), -1) << "no level table";
}

TEST_F(HeroTest, EvolvingSpendsTheNextTiersCostsAndTheNextPowerReadSendsTheNewPowerOnce)
{
    // Tier 2 costs 10 cards and 500 soft currency, so 2 cards and 100 have to be left: a wrong
    // price would show in either.
    Start(SettledRecords(), {{"Vanguard", 12}}, 600);
    zentu::Hero& hero = TheHero("Vanguard");
    std::vector<bool> dataChanged;
    hero.HeroDataChanged().Add([&](bool background) { dataChanged.push_back(background); });
    ASSERT_TRUE(Waiting().empty()) << "the downloaded powers were right";

    ASSERT_TRUE(hero.Evolve());

    EXPECT_EQ(hero.tier(), 2);
    EXPECT_EQ(m_Game->Wallet().data()->softCurrency(), 100);
    EXPECT_EQ(m_Game->Cards().data()->GetCardAmount("Vanguard"), 2);
    EXPECT_EQ(m_Published, std::vector<std::string>{"hero_tier_upgraded hero_id=Vanguard tier=2"});
    EXPECT_EQ(dataChanged, std::vector<bool>{false});
    // Has to come before the first call of power(), which adds an action of its own.
    EXPECT_EQ(Waiting(),
              (std::vector<tests::BufferedAction>{
                  {"evolvehero", Fields{{"heroId", "Vanguard"}, {"cardsUsed", "10"}, {"currencySpent", "500"}}}}))
        << "the evolve is reported before anything reads the new power";

    EXPECT_EQ(hero.power(), 240) << "tier 2: (rifle 100 + the armor, now counted, 60) x 1.5";
    // The second read finds the cached value already right and must not queue another power.
    EXPECT_EQ(hero.power(), 240);
    EXPECT_EQ(BufferText(),
              R"([{"Item1":"evolvehero","Item2":{"heroId":"Vanguard","cardsUsed":"10","currencySpent":"500"}},)"
              R"({"Item1":"cacheheropower","Item2":{"power":"240","heroId":"Vanguard"}}])")
        << "the batch holds the evolve and then one power, however often the power is read";
    // The new power is now the cached one as well, which is what keeps later reads quiet.
    EXPECT_EQ(m_Game->Heroes().data()->GetPower("Vanguard"), 240);
}

// One attempt to evolve that has to be refused, with the tier, cards and soft currency it starts
// from.
struct RefusedEvolveCase
{
    const char* name;
    int tier;
    int cards;
    int soft;
    // A piece of the expected warning; the two price cases look for different halves, the cost and
    // what the player has.
    const char* logged;
};

void PrintTo(const RefusedEvolveCase& testCase, std::ostream* os)
{
    *os << testCase.name;
}

class RefusedEvolveTest : public HeroTest, public ::testing::WithParamInterface<RefusedEvolveCase>
{
};

TEST_P(RefusedEvolveTest, ChangesNothingAndSendsNothing)
{
    const RefusedEvolveCase& c = GetParam();
    nlohmann::json records = SettledRecords();
    // At tier 3 all three items count, 2 x (100 + 60 + 40) = 400, so the top tier case needs this
    // power to start with nothing waiting.
    records["Vanguard"] = tests::HeroRecord(c.tier, 0, 0, 0, c.tier == 3 ? 400 : 100);
    Start(records, {{"Vanguard", c.cards}}, c.soft);
    ASSERT_TRUE(Waiting().empty());

    EXPECT_FALSE(TheHero("Vanguard").Evolve());

    EXPECT_EQ(TheHero("Vanguard").tier(), c.tier);
    EXPECT_EQ(m_Game->Wallet().data()->softCurrency(), c.soft);
    EXPECT_EQ(m_Game->Cards().data()->GetCardAmount("Vanguard"), c.cards);
    // Checked after the refusal to show that no evolve was queued and that no payment was made
    // halfway: wallet, cards and tier are all as before.
    EXPECT_TRUE(Waiting().empty());
    EXPECT_TRUE(m_Published.empty());
    EXPECT_TRUE(m_Log.ContainsWarning(c.logged));
}

// Each price case is short by exactly one, 9 of 10 cards or 499 of 500, and has precisely enough
// of the other. At the highest tier there is plenty of both, so only the tier can be the reason.
INSTANTIATE_TEST_SUITE_P(
    Heroes, RefusedEvolveTest,
    ::testing::Values(RefusedEvolveCase{"AtTheHighestTier", 3, 99, 9999, "Vanguard is at its highest tier 3"},
                      RefusedEvolveCase{"ACardShort", 1, 9, 500, "tier 2 costs 500 soft currency and 10 cards"},
                      RefusedEvolveCase{"TheCurrencyShort", 1, 10, 499, "the player has 499 and 10"}),
    [](const ::testing::TestParamInfo<RefusedEvolveCase>& testCase) { return std::string(testCase.param.name); });

TEST_F(HeroTest, TheStoredTierReadsInsideTheHerosRangeAndTheTopTierHasNoNextCosts)
{
    nlohmann::json records = SettledRecords();
    // The power belongs to the tier as it is read, not as it is stored: 100 for tier 1 here, and 2
    // x 101 = 202 for tier 3 below.
    records["Vanguard"] = tests::HeroRecord(0, 0, 0, 0, 100);
    records["Scout"] = tests::HeroRecord(7, 0, 0, 0, 202);
    Start(records, {{"Vanguard", 10}}, 500);

    zentu::Hero& low = TheHero("Vanguard");
    EXPECT_EQ(low.tier(), 1) << "a stored 0 reads as the start tier";
    EXPECT_EQ(low.cardsForNextTier(), 10);
    EXPECT_EQ(low.nextTierSoftCost(), 500);
    EXPECT_EQ(low.nextTierPowerMultiplier(), 1.5f);
    // The player holds exactly the price, 10 cards and 500, which has to be enough.
    ASSERT_TRUE(low.Evolve());
    // Had the stored 0 been raised instead, the result would be 1, the tier the hero already
    // showed.
    EXPECT_EQ(m_Game->Heroes().data()->GetTier("Vanguard"), 2) << "the read tier + 1 is stored";

    zentu::Hero& high = TheHero("Scout");
    EXPECT_EQ(high.tier(), 3) << "a stored 7 reads as the maximum tier";
    EXPECT_TRUE(high.isMaxTier());
    // -1 marks a cost that does not exist; the multipliers below repeat the current tier's values
    // instead, so a comparison of now and next shows no change.
    EXPECT_EQ(high.cardsForNextTier(), -1);
    EXPECT_EQ(high.nextTierSoftCost(), -1);
    EXPECT_EQ(high.nextTierPowerMultiplier(), high.powerMultiplier());
    EXPECT_EQ(high.nextTierHpMultiplier(), 1.4f);
    EXPECT_EQ(high.power(), 202) << "ceiling(2 x 101)";
}

// A tier and a weapon level, with the power and the locks that have to follow from them.
struct PowerCase
{
    const char* name;
    const char* heroId;
    int tier;
    // Index of the bought weapon level, counted from 0; armor and ability stay at their first
    // levels.
    int weaponIndex;
    int power;
    bool armorLocked;
    bool abilityLocked;
};

void PrintTo(const PowerCase& testCase, std::ostream* os)
{
    *os << testCase.name;
}

class HeroPowerTest : public HeroTest, public ::testing::WithParamInterface<PowerCase>
{
};

// With everything unlocked at tier 3 and the rifle at index 4, the sum is 180 + 60 + 40 = 280, and
// the multiplier 2 makes it 560. Locked items add nothing: at tier 1 Vanguard has only the rifle's
// 100. Scout's 1.5 x 101 = 151.5 becomes 152, which rounding down would miss.
TEST_P(HeroPowerTest, ThePowerIsTheTiersMultipleOfTheCountedItemsRoundedUp)
{
    const PowerCase& c = GetParam();
    nlohmann::json records = SettledRecords();
    // A cached power of -1 matches no real one, so this hero's power has to be worked out and
    // sent; the other heroes keep their settled records and add nothing to the list.
    records[c.heroId] = tests::HeroRecord(c.tier, c.weaponIndex, 0, 0, -1);
    Start(records);
    zentu::Hero& hero = TheHero(c.heroId);

    EXPECT_EQ(hero.isArmorLocked(), c.armorLocked);
    EXPECT_EQ(hero.isAbilityLocked(), c.abilityLocked);
    EXPECT_EQ(hero.power(), c.power);
    // The power has been read at least once by now, and still a single action may be waiting.
    EXPECT_EQ(Waiting(), (std::vector<tests::BufferedAction>{
                             {"cacheheropower", Fields{{"power", std::to_string(c.power)}, {"heroId", c.heroId}}}}))
        << "the download's -1 was replaced, once";
}

// Vanguard: rifle 100..180 by level, armor 60 from tier 2, ability 40 from tier 3; Scout: sniper rifle 101 or 121
// alone.
INSTANTIATE_TEST_SUITE_P(
    Heroes, HeroPowerTest,
    ::testing::Values(PowerCase{"TheWeaponAloneBelowTheUnlockTiers", "Vanguard", 1, 0, 100, true, true},
                      PowerCase{"TheArmorCountsFromItsUnlockTier", "Vanguard", 2, 0, 240, false, true},
                      PowerCase{"EveryItemAtTheTopTier", "Vanguard", 3, 4, 560, false, false},
                      PowerCase{"OneAndAHalfTimes101RoundsUpTo152", "Scout", 2, 0, 152, true, true},
                      PowerCase{"TheBoughtLevelsPower", "Scout", 1, 1, 121, true, true}),
    [](const ::testing::TestParamInfo<PowerCase>& testCase) { return std::string(testCase.param.name); });

// The maximum ignores what the hero owns now: Vanguard stands at tier 1 with a rifle of 100, yet
// 180, 72 and 48 at their last levels and the top multiplier 2 are counted. For Scout this
// includes an armor and an ability that its unlock tiers never let into its actual power.
TEST_F(HeroTest, TheMaximumPowerCountsEveryItemsTopLevelAtTheTopTier)
{
    Start(SettledRecords());
    EXPECT_EQ(TheHero("Vanguard").maxPower(), 600) << "2 x (180 + 72 + 48)";
    EXPECT_EQ(TheHero("Scout").maxPower(), 482) << "2 x (121 + 72 + 48), the locked items included";
    // The present power of 100 against the maximum of 600.
    EXPECT_FLOAT_EQ(TheHero("Vanguard").powerProgress(), 100.0f / 600.0f);
}

// Drifter is missing from the download, so it has no cached power to match and its 100 is queued
// during the start. Retired is the opposite case, a record without a row in the table.
TEST_F(HeroTest, TheDownloadSendsThePowerOfEveryHeroItDoesNotListAndKeepsRecordsOfUnknownHeroes)
{
    Start({{"Vanguard", tests::HeroRecord(1, 0, 0, 0, 100)},
           {"Scout", tests::HeroRecord(2, 0, 0, 0, 152)},
           {"Ghost", tests::HeroRecord(1, 0, 0, 0, 100)},
           {"Retired", tests::HeroRecord(3, 0, 0, 0, 777)}});

    EXPECT_EQ(Waiting(),
              (std::vector<tests::BufferedAction>{{"cacheheropower", Fields{{"power", "100"}, {"heroId", "Drifter"}}}}))
        << "only the hero without a record had a power to send";
    EXPECT_EQ(m_Game->Heroes().data()->GetPower("Retired"), 777) << "a record no hero reads is kept";
    // Roster() has five rows, and Nobody is the one that drops out.
    EXPECT_EQ(m_Game->Heroes().roster().size(), 4u) << "the row without a look is left out";
    EXPECT_EQ(m_Game->Heroes().GetHero("Nobody"), nullptr);
    EXPECT_TRUE(m_Log.ContainsError("#HeroManager# There is no such hero with id Nobody"));
}

TEST_F(HeroTest, UpgradingAnItemPaysItsNextLevelAndReportsTheLevelItStoodAt)
{
    nlohmann::json records = SettledRecords();
    // Index 1 is the rifle's level 2 with power 120, so the start queues nothing.
    records["Vanguard"] = tests::HeroRecord(1, 1, 0, 0, 120);
    Start(records, {{"BronzeAssaultRifle", 5}}, 300);
    zentu::Hero& hero = TheHero("Vanguard");
    ASSERT_NE(hero.weaponItem(), nullptr);
    ASSERT_TRUE(Waiting().empty());

    // The next level costs 200 soft currency and 3 Bronze cards, leaving 100 of 300 and 2 of 5.
    ASSERT_TRUE(hero.UpgradeItem(*hero.weaponItem()));

    EXPECT_EQ(hero.weaponBoughtIndex(), 2);
    EXPECT_EQ(hero.weaponItem()->level(), 3);
    EXPECT_EQ(m_Game->Wallet().data()->softCurrency(), 100);
    EXPECT_EQ(m_Game->Cards().data()->GetCardAmount("BronzeAssaultRifle"), 2);
    // The 2 here and the boughtIndex 2 below are different things: level 2, counted from 1, is
    // where the rifle stood, and index 2, counted from 0, is where it stands now.
    EXPECT_EQ(m_Published, std::vector<std::string>{"item_upgraded item_id=Vanguard-AssaultRifleConfig level=2"});
    // This read queues the cacheheropower expected below, after the upgrade; without it the list
    // might hold the upgrade alone.
    EXPECT_EQ(hero.power(), 140);
    EXPECT_EQ(Waiting(),
              (std::vector<tests::BufferedAction>{
                  {"upgradeslot",
                   Fields{{"heroId", "Vanguard"}, {"slotId", "weaponId"}, {"boughtIndex", "2"}, {"paidSoft", "200"}}},
                  {"cacheheropower", Fields{{"power", "140"}, {"heroId", "Vanguard"}}}}));
}

// Uses two heroes to keep the reasons apart: Vanguard's rifle is at its last index, 4, while
// Drifter's could go on but has 2 of the 3 Bronze cards it needs. The 9999 soft currency rules out
// money as a reason in both.
TEST_F(HeroTest, AnItemAtItsLastLevelOrWithoutItsCardsIsNotUpgraded)
{
    nlohmann::json records = SettledRecords();
    records["Vanguard"] = tests::HeroRecord(1, 4, 0, 0, 180);
    records["Drifter"] = tests::HeroRecord(1, 1, 0, 0, 120);
    Start(records, {{"BronzeAssaultRifle", 2}, {"PlatinumAssaultRifle", 99}}, 9999);

    EXPECT_FALSE(TheHero("Vanguard").UpgradeItem(*TheHero("Vanguard").weaponItem()));
    EXPECT_TRUE(m_Log.ContainsWarning("AssaultRifleConfig is at its last level"));
    EXPECT_FALSE(TheHero("Drifter").UpgradeItem(*TheHero("Drifter").weaponItem()));
    EXPECT_TRUE(m_Log.ContainsWarning("the next level of AssaultRifleConfig costs 200 soft currency and 3"));

    EXPECT_EQ(TheHero("Vanguard").weaponBoughtIndex(), 4);
    EXPECT_EQ(TheHero("Drifter").weaponBoughtIndex(), 1);
    // Nothing was spent, although the currency part of Drifter's price was covered.
    EXPECT_EQ(m_Game->Wallet().data()->softCurrency(), 9999);
    EXPECT_TRUE(Waiting().empty());
    EXPECT_TRUE(m_Published.empty());
}

// A hero's row and stored flag, with the lock state and card progress expected from them.
struct LockCase
{
    const char* name;
    const char* heroId; // Vanguard's row says unlocked, Ghost's locked
    bool storedFlag;
    bool locked;
    float cardsProgress; // with 5 of its cards at tier 1: 5 of 15 to unlock, 5 of 10 to evolve
};

void PrintTo(const LockCase& testCase, std::ostream* os)
{
    *os << testCase.name;
}

class HeroLockTest : public HeroTest, public ::testing::WithParamInterface<LockCase>
{
};

TEST_P(HeroLockTest, ALockedRowStaysLockedAndOtherwiseTheStoredFlagDecides)
{
    const LockCase& c = GetParam();
    nlohmann::json records = SettledRecords();
    records[c.heroId] = tests::HeroRecord(1, 0, 0, 0, 100, c.storedFlag);
    Start(records, {{c.heroId, 5}});
    EXPECT_EQ(TheHero(c.heroId).isLockedHero(), c.locked);
    // The two targets come from different rows of HeroTierConfig: a locked hero is measured
    // against unlockTierCards of its own tier, 15, and an unlocked one against tierCards of the
    // next tier, 10.
    EXPECT_FLOAT_EQ(TheHero(c.heroId).cardsProgress(), c.cardsProgress);
}

INSTANTIATE_TEST_SUITE_P(Heroes, HeroLockTest,
                         ::testing::Values(LockCase{"LockedRowUnflagged", "Ghost", false, true, 5.0f / 15.0f},
                                           LockCase{"LockedRowFlagged", "Ghost", true, true, 5.0f / 15.0f},
                                           LockCase{"UnlockedRowUnflagged", "Vanguard", false, false, 0.5f},
                                           LockCase{"UnlockedRowFlagged", "Vanguard", true, true, 5.0f / 15.0f}),
                         [](const ::testing::TestParamInfo<LockCase>& testCase) {
                             return std::string(testCase.param.name);
                         });

TEST_F(HeroTest, TextsAndLooksComeFromTheDefinitionTheLookTablesAndTheRowsWords)
{
    Start(SettledRecords());
    zentu::Hero& vanguard = TheHero("Vanguard");
    EXPECT_EQ(vanguard.name(), "Vanguard");
    // The text from the localization file is put in quotation marks and colour tags, with the
    // hero's name on a line of its own; the item description below is built in the same way.
    EXPECT_EQ(vanguard.quote(), "<color=#3FFFFC>\"Hold the line.\"</color>\n- Vanguard");
    EXPECT_EQ(vanguard.GetHeroItemDescription(*vanguard.weaponItem()),
              "<color=#3FFFFC>\"Never jams.\"</color>\n- Vanguard");
    EXPECT_EQ(vanguard.factionName(), "Agents");
    EXPECT_EQ(vanguard.bigCardSpriteName(), "zentu-menu-hero-Vanguard-card");
    // Stops the test here if there is no colour, since the next line reads through the optional.
    ASSERT_TRUE(vanguard.damageTypeColor().has_value());
    EXPECT_EQ(vanguard.damageTypeColor()->r, 0xF3);
    EXPECT_EQ(vanguard.weaponTypeIconSpriteName(), "") << "the tests' look tables have no class icons";

    // Scout's row holds words the game does not match, so its class and element show what an
    // unmatched word falls back to.
    zentu::Hero& scout = TheHero("Scout");
    EXPECT_EQ(scout.classType(), zentu::WeaponType::AssaultRifle) << "an unknown class word";
    EXPECT_EQ(scout.damageType(), zentu::ElementType::Toxic) << "element words are matched with their case";
    EXPECT_EQ(scout.faction(), zentu::Faction::Elites);
    // The element it falls back to has no colour in the tests' look tables, and that reads as an
    // empty optional, not as a default colour.
    EXPECT_FALSE(scout.damageTypeColor().has_value());
    // Sniper is a known class word, which shows that Scout's AssaultRifle is a fallback and not
    // what every hero gets.
    EXPECT_EQ(TheHero("Ghost").classType(), zentu::WeaponType::SniperRifle);
}

} // namespace
