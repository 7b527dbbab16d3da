/*
 * Compares two implementations of the hero rules, the game's model on the device and the server's,
 * by giving both the same starting state and running one action on each. A test applies the action
 * to the game's hero, passes the server the same action with the values the game reports, and then
 * compares the outcome, what was paid and the hero's progress. Expected results aren't written
 * out: the two sides must agree. Start has to come first, since it fills the game, the hero
 * pointer and the server's record.
 */
#include "core/CoreComponents.h"
#include "progression/CardInventory.h"
#include "progression/CardsData.h"
#include "progression/Hero.h"
#include "progression/HeroManager.h"
#include "progression/NanobotManager.h"
#include "progression/NanobotsData.h"
#include "progression/ProgressionContent.h"
#include "progression/Wallet.h"
#include "progression/WalletData.h"
#include "server/PlayerRecord.h"
#include "server/RewardConstants.h"
#include "server/Rules.h"
#include "server/Tables.h"
#include "tests/progression/HeroTestContent.h"
#include "tests/progression/LocalServerRun.h"
#include "tests/progression/ProgressionTestWorld.h"
#include "tests/support/CapturedLog.h"

#include "engine/content/Resources.h"
#include "engine/platform/FakeHttpClient.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <memory>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{

using tests::ShippedServerTables;

// One shipped hero's state on both sides: the game started with it downloaded, and the server's record of it.
struct HeroState
{
    const char* heroId;
    // The tier as stored, which may lie outside 1 to 5; cases use 0 and 9 to check that both sides
    // read such a value alike.
    int tier;
    // Counts from 0, so index 18 is level 19.
    int levelIndex;
    int experience;
    int soft;
    int heroCards;
    // Must not be null, since Start reads its first character to tell whether it is empty.
    const char* nanoBotId; // the one nanobot kind owned, or empty
    int nanoBots;
};

// Both sides over one state: the game's hero model applies an action on the device, the server's rules apply what
// the game sends, and both must end in the same record.
class HeroRulesTest : public ::testing::Test
{
protected:
    // Runs before Start, so the asset types are registered by the time a game is started on the
    // shipped content.
    HeroRulesTest()
    {
        zentu::RegisterCoreAssets(m_Resources);
        zentu::RegisterProgressionAssets(m_Resources);
    }

    void Start(const HeroState& s)
    {
        nlohmann::json nanobots = nlohmann::json::object();
        if (*s.nanoBotId != '\0')
            nanobots[s.nanoBotId] = s.nanoBots;
        m_Game = tests::StartedGame(
            m_Http, m_Device, m_Resources,
            {{"wallet", {{"soft", s.soft}, {"hard", 0}}},
             {"cards", {{"cards", {{s.heroId, s.heroCards}}}}},
             {"nanoBots", {{"nanoBots", nanobots}}},
             {"heroes", {{"heroes", {{s.heroId, tests::HeroRecord(s.tier, 0, s.levelIndex, s.experience)}}}}}});
        ASSERT_NE(m_Game, nullptr);
        m_Hero = m_Game->Heroes().GetHero(s.heroId);
        ASSERT_NE(m_Hero, nullptr);

        // From here the server's record gets the same numbers as the download. Hero fields not set
        // below keep their defaults, so a test that varies another one has to set it on both
        // sides.
        m_Record.wallet = {s.soft, 0};
        m_Record.cards = {{s.heroId, s.heroCards}};
        if (*s.nanoBotId != '\0')
            m_Record.nanoBots = {{s.nanoBotId, s.nanoBots}};
        zentu::server::HeroRecord hero;
        hero.tier = s.tier;
        hero.levelIndex = s.levelIndex;
        hero.experience = s.experience;
        m_Record.heroes = {{s.heroId, hero}};
    }

    // Relies on the one hero that Start puts into the record; front() on an empty list is
    // undefined behavior.
    [[nodiscard]] const zentu::server::HeroRecord& ServerHero() const { return m_Record.heroes.front().second; }
    // Picks out the notes in which the server reports a value that differs from its own. Notes
    // without that phrase are let through.
    void ExpectNoDisagreement() const
    {
        for (const std::string& note : m_Notes)
            EXPECT_EQ(note.find("the client says"), std::string::npos) << note;
    }

    tests::CapturedLog m_Log;
    engine::Resources m_Resources{tests::ShippedContent()};
    tests::Device m_Device;
    engine::FakeHttpClient m_Http;
    std::unique_ptr<tests::ProgressionGame> m_Game;
    zentu::Hero* m_Hero = nullptr;
    zentu::server::PlayerRecord m_Record;
    std::vector<std::string> m_Notes;
    const zentu::server::Rules m_Rules{ShippedServerTables(), zentu::server::RewardConstants{}};
};

struct EvolveCase
{
    const char* name;
    // The cases sit at the edges of the costs. From tier 1, 10 cards and 1500 soft currency leave
    // 0 and 1000, while 9 cards are one short. At tier 2, 1199 is one short of 1200, and at tier
    // 4, 80 cards and 5000 are used up exactly.
    HeroState state;
};

void PrintTo(const EvolveCase& testCase, std::ostream* os)
{
    *os << testCase.name;
}

class EvolveRulesTest : public HeroRulesTest, public ::testing::WithParamInterface<EvolveCase>
{
};

TEST_P(EvolveRulesTest, TheServerEvolvesExactlyWhenTheGameDoesAndBothPayTheSame)
{
    const HeroState& s = GetParam().state;
    Start(s);
    // Both costs are read before evolving, because Evolve moves the hero on a tier and they would
    // then belong to the step after.
    const std::int32_t cards = m_Hero->cardsForNextTier();
    const std::int32_t soft = m_Hero->nextTierSoftCost();

    const bool evolved = m_Hero->Evolve();
    // The server gets the game's two costs as claims to compare with its own; the empty values
    // claim nothing.
    const bool applied = m_Rules.EvolveHero(m_Record, s.heroId, {cards, soft, std::nullopt, std::nullopt}, m_Notes);

    EXPECT_EQ(applied, evolved) << "the server evolves exactly when the game does";
    ExpectNoDisagreement();
    EXPECT_EQ(m_Record.wallet.soft, m_Game->Wallet().data()->softCurrency());
    EXPECT_EQ(zentu::server::CountOf(m_Record.cards, s.heroId), m_Game->Cards().data()->GetCardAmount(s.heroId));
    // The record can hold a tier such as 9 where the game shows 5, so the server's value is
    // brought into range before the two are compared.
    EXPECT_EQ(std::clamp(ServerHero().tier, 1, 5), m_Hero->tier()) << "the tier both read";
}

// Shipped tiers 1..5 cost 10, 20, 40, 80 hero cards and 500, 1200, 2500, 5000 soft currency.
INSTANTIATE_TEST_SUITE_P(
    ShippedHeroes, EvolveRulesTest,
    ::testing::Values(EvolveCase{"TheFirstEvolve", {"Vanguard", 1, 0, 0, 1500, 10, "", 0}},
                      EvolveCase{"AStoredTierBelowTheStart", {"Vanguard", 0, 0, 0, 1500, 10, "", 0}},
                      EvolveCase{"ACardShort", {"Vanguard", 1, 0, 0, 1500, 9, "", 0}},
                      EvolveCase{"TheCurrencyShort", {"Bulwark", 2, 0, 0, 1199, 40, "", 0}},
                      EvolveCase{"IntoTheTopTier", {"Hawkeye", 4, 0, 0, 5000, 80, "", 0}},
                      EvolveCase{"AtTheTopTier", {"Hawkeye", 5, 0, 0, 9999, 999, "", 0}},
                      EvolveCase{"AStoredTierAboveTheTop", {"Warden", 9, 0, 0, 9999, 999, "", 0}}),
    [](const ::testing::TestParamInfo<EvolveCase>& testCase) { return std::string(testCase.param.name); });

struct NanobotCase
{
    const char* name;
    HeroState state;
    // The kind to use. It should match the id in the state, or the game would own none of it.
    zentu::Nanobot kind;
};

void PrintTo(const NanobotCase& testCase, std::ostream* os)
{
    *os << testCase.name;
}

class NanobotRulesTest : public HeroRulesTest, public ::testing::WithParamInterface<NanobotCase>
{
};

// Some cases worked through: 50 stored plus 50 meets the 100 of level 1 exactly. From level 1,
// 1000 equals 100 + 200 + 300 + 400, so several levels go at once. At level 19, 1900 + 1000 pays
// 1900 and carries 1000 into level 20, the top.
TEST_P(NanobotRulesTest, TheServerLevelsTheHeroAsTheGameDidAndAgreesOnTheLevelUpFlag)
{
    const NanobotCase& c = GetParam();
    Start(c.state);
    const std::string id(zentu::NanobotsData::IdOf(c.kind));

    // Taken before the nanobot is used, since the level-up flag comes from comparing the two
    // levels. A rise of several levels is still a single true.
    const int levelBefore = m_Hero->level();
    const bool used = m_Game->Nanobots().data()->UseNanobot(c.kind, *m_Hero);
    const bool leveledUp = m_Hero->level() > levelBefore;
    // The level-up flag is the one value claimed here. It is passed even when the game refused the
    // nanobot, and is then false, because the level did not move.
    const bool applied = m_Rules.UseNanobot(m_Record, id, c.state.heroId,
                                            {std::nullopt, std::nullopt, std::nullopt, leveledUp}, m_Notes);

    EXPECT_EQ(applied, used) << "the server spends a nanobot exactly when the game does";
    ExpectNoDisagreement();
    EXPECT_EQ(zentu::server::CountOf(m_Record.nanoBots, id), m_Game->Nanobots().data()->GetNanobotCount(c.kind));
    EXPECT_EQ(ServerHero().levelIndex + 1, m_Hero->level());
    EXPECT_EQ(ServerHero().experience, m_Hero->experience());
}

// Shipped nanobots give 50, 150, 400 and 1000; leaving level L takes 100 L, up to level 20.
INSTANTIATE_TEST_SUITE_P(
    ShippedHeroes, NanobotRulesTest,
    ::testing::Values(
        NanobotCase{"BelowALevel", {"Vanguard", 1, 0, 0, 0, 0, "nanobot1", 1}, zentu::Nanobot::Id1},
        NanobotCase{"ExactlyTheRequirement", {"Vanguard", 1, 0, 50, 0, 0, "nanobot1", 2}, zentu::Nanobot::Id1},
        NanobotCase{"SeveralLevelsAtOnce", {"Bulwark", 1, 0, 0, 0, 0, "nanobot4", 1}, zentu::Nanobot::Id4},
        NanobotCase{
            "IntoTheTopLevelKeepingTheRest", {"Hawkeye", 1, 18, 1900, 0, 0, "nanobot4", 1}, zentu::Nanobot::Id4},
        NanobotCase{"AtTheTopLevel", {"Hawkeye", 1, 19, 5, 0, 0, "nanobot2", 1}, zentu::Nanobot::Id2},
        NanobotCase{"NoneOfTheKindLeft", {"Vanguard", 1, 0, 0, 0, 0, "nanobot3", 0}, zentu::Nanobot::Id3}),
    [](const ::testing::TestParamInfo<NanobotCase>& testCase) { return std::string(testCase.param.name); });

} // namespace
