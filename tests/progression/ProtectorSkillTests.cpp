/*
 * Checks how a hero's passive armor skill reads its level table: the experience the next level
 * needs, and the armor value at the current level, plain or scaled for a leader or wingman. Each
 * test writes a table, starts a game on that content and then gets a skill by table id. The skill
 * is built on the fixture's fake hero level, so a test moves the hero by changing a field and asks
 * the same skill again. The cases also cover levels outside the table, a table replaced while the
 * game runs, unknown ids and a table without rows.
 */
#include "core/configurations/ConfigurationsModule.h"
#include "progression/IHeroLevel.h"
#include "progression/PassiveSkillParser.h"
#include "progression/ProtectorHeroPassiveSkill.h"
#include "tests/progression/ProgressionTestWorld.h"
#include "tests/support/CapturedLog.h"

#include "engine/platform/FakeHttpClient.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace
{

struct FakeHeroLevel final : zentu::IHeroLevel
{
    std::int32_t current = 1;
    // The two factors differ from 1 and from each other, so a scaled value shows which of them was
    // applied.
    float leader = 2.0f;
    float wingman = 0.5f;

    [[nodiscard]] std::int32_t level() const override { return current; }
    [[nodiscard]] float leaderPassiveSkillMultiplication() const override { return leader; }
    [[nodiscard]] float wingmanPassiveSkillMultiplication() const override { return wingman; }
};

// A level table of 10 rows: row r needs 100 r experience (row 0: 0) and raises armor by 0.01 r, except row 3,
// which raises it by 0.05.
engine::SheetRows TenLevels()
{
    // The column names and the column types come first, so data row r stands at sheet index r + 2.
    engine::SheetRows sheet = {{"heroLevel", "levelXP", "increaseArmor"}, {"int", "int", "float"}};
    for (int row = 0; row < 10; ++row)
    {
        // The text "0.0" plus the row number is right for one digit only: row 9 gives 0.09, but a
        // row 10 would give 0.010. Row 3 leaves the straight line, so a value computed from the
        // level instead of read from the row would give 0.03 and fail.
        const std::string armor = row == 3 ? "0.05" : "0.0" + std::to_string(row);
        sheet.push_back({std::to_string(row + 1), std::to_string(100 * row), armor});
    }
    return sheet;
}

class ProtectorSkillTest : public ::testing::Test
{
protected:
    void Start()
    {
        m_Game = std::make_unique<tests::ProgressionGame>(m_Http, m_Device, m_Content.Resources(),
                                                          tests::AccountSettings("http://127.0.0.1:8731"));
        m_Game->Start();
    }

    std::unique_ptr<zentu::IPassiveSkill> Skill(std::string_view id)
    {
        return zentu::PassiveSkillParser::GetSkill(m_Hero, id, m_Game->World().Configurations());
    }

    tests::CapturedLog m_Log;
    tests::ProgressionContent m_Content;
    tests::Device m_Device;
    engine::FakeHttpClient m_Http;
    // Declared after the content, device and client it is started with, so it is destroyed before
    // them.
    std::unique_ptr<tests::ProgressionGame> m_Game;
    FakeHeroLevel m_Hero;
};

struct LevelCase
{
    const char* name;
    int level;
    int xpForNextLevel; // GetRequiredXPForLevel(level + 1)
    int row;
    float value;
};

class ProtectorLevelTest : public ProtectorSkillTest, public ::testing::WithParamInterface<LevelCase>
{
};

TEST_P(ProtectorLevelTest, TheExperienceAndTheValueOfALevelComeFromTheSameRow)
{
    const LevelCase& c = GetParam();
    m_Content.WriteTable("ProtectorLevelConfig", TenLevels());
    Start();
    const auto skill = Skill("ProtectorLevelConfig");
    const auto* protector = dynamic_cast<const zentu::ProtectorHeroPassiveSkill*>(skill.get());
    ASSERT_NE(protector, nullptr);
    // Set after the skill was made, so the skill has to read the level at each call and not keep
    // the one it was built with.
    m_Hero.current = c.level;

    // Asking for level + 1 reads the row numbered by the current level: at level 3 the question is
    // for level 4 and the answer is row 3, 300.
    EXPECT_EQ(skill->GetRequiredXPForLevel(c.level + 1), c.xpForNextLevel);
    EXPECT_EQ(protector->index(), c.row);
    EXPECT_FLOAT_EQ(protector->m_CurrentValue(), c.value);
}

INSTANTIATE_TEST_SUITE_P(
    Levels, ProtectorLevelTest,
    ::testing::Values(LevelCase{"TheFirstLevelNeedsRowOne", 1, 100, 1, 0.01f},
                      LevelCase{"LevelThree", 3, 300, 3, 0.05f}, LevelCase{"TheLastRow", 9, 900, 9, 0.09f},
                      LevelCase{"OnePastTheTable", 10, 900, 9, 0.09f}, LevelCase{"FarPastTheTable", 12, 900, 9, 0.09f},
                      // A damaged record below level 1 reads the first row.
                      LevelCase{"BelowTheFirstLevel", -4, 0, 0, 0.0f}),
    [](const ::testing::TestParamInfo<LevelCase>& testCase) { return std::string(testCase.param.name); });

TEST_F(ProtectorSkillTest, TheLeaderAndWingmanValuesScaleTheRowsIncreaseByTheHerosFactors)
{
    m_Content.WriteTable("ProtectorLevelConfig", TenLevels());
    Start();
    const auto skill = Skill("ProtectorLevelConfig");
    const auto* protector = dynamic_cast<const zentu::ProtectorHeroPassiveSkill*>(skill.get());
    ASSERT_NE(protector, nullptr);
    m_Hero.current = 3;

    // Row 3 raises armor by 0.05, which gives 0.05 * 2.0 = 0.1 for a leader and 0.05 * 0.5 = 0.025
    // for a wingman.
    EXPECT_FLOAT_EQ(protector->leaderCurrentValue(), 0.1f);
    EXPECT_FLOAT_EQ(protector->wingmanCurrentValue(), 0.025f);
    EXPECT_EQ(skill->GetRequiredXPForLevel(1), 0) << "row 0, which a hero never asks for";
    EXPECT_EQ(skill->GetRequiredXPForLevel(0), 0) << "clamped to row 0";

    // The new table has two data rows, so level 3 is clamped to row 1: 40 experience, and 0.2 *
    // 2.0 = 0.4 for the leader. The skill made before the change has to see it.
    m_Game->World().Configurations().UpdateConfiguration(
        "ProtectorLevelConfig",
        {{"heroLevel", "levelXP", "increaseArmor"}, {"int", "int", "float"}, {"1", "0", "0"}, {"2", "40", "0.2"}});
    EXPECT_EQ(skill->GetRequiredXPForLevel(4), 40) << "a replaced table applies at once; level 3 reads its last row";
    EXPECT_FLOAT_EQ(protector->leaderCurrentValue(), 0.4f);
}

TEST_F(ProtectorSkillTest, OnlyTheExactTableIdGivesASkill)
{
    m_Content.WriteTable("ProtectorLevelConfig", TenLevels());
    Start();

    EXPECT_NE(Skill("ProtectorLevelConfig"), nullptr);
    EXPECT_EQ(Skill("protectorlevelconfig"), nullptr);
    EXPECT_EQ(Skill("PlayerLevelConfig"), nullptr);
    EXPECT_EQ(Skill(""), nullptr);
}

TEST_F(ProtectorSkillTest, ATableWithoutRowsHasNoLevelToRiseTo)
{
    m_Content.WriteTable("ProtectorLevelConfig", {{"heroLevel", "levelXP", "increaseArmor"}, {"int", "int", "float"}});
    Start();
    const auto skill = Skill("ProtectorLevelConfig");
    ASSERT_NE(skill, nullptr);

    // -1 means that there is no such level, which keeps it apart from the 0 that row 0 may hold.
    // The armor value is simply 0.
    EXPECT_EQ(skill->GetRequiredXPForLevel(2), -1);
    EXPECT_FLOAT_EQ(dynamic_cast<const zentu::ProtectorHeroPassiveSkill&>(*skill).leaderCurrentValue(), 0.0f);
}

} // namespace
