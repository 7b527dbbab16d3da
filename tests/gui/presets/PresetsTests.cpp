/*
 * Checks that the colour and gradient presets load with the right values, both from the shipped
 * content folder and from folders the tests fill themselves. One table of expected bytes serves
 * both sides: the shipped file and the defaults built into the code must each match it, so a
 * changed colour has to change in the table, the defaults and the content together. The fixture
 * tests write a JSON file first, then build the resources over that folder and load through them.
 * The log is captured throughout, because a bad or absent file shows itself as a warning beside a
 * usable preset and not as a failed load.
 */
#include "gui/GuiComponents.h"
#include "gui/presets/Colors.h"
#include "gui/presets/Gradients.h"

#include "tests/gui/ColorPrinting.h"
#include "tests/support/CapturedLog.h"
#include "tests/support/TempDir.h"

#include "engine/content/Resources.h"
#include "engine/math/Color.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <ostream>
#include <string>

namespace
{

using zentu::DataPresets::Colors;
using zentu::DataPresets::Gradients;

// One row of the expected palette. The pointer to member lets a single loop read the matching
// field from whichever Colors instance it is given, and the name only labels failures.
struct NamedColor
{
    const char* name;
    engine::Color32 Colors::*field;
    engine::Color32 bytes;
};

// Every colour the rest of the game names, with the value the game shows.
const NamedColor Palette[] = {
    {"azure", &Colors::azure, {63, 255, 252, 255}},
    {"azureGlow", &Colors::azureGlow, {141, 255, 248, 255}},
    {"azureHidden", &Colors::azureHidden, {63, 255, 252, 0}},
    {"azureGlowHidden", &Colors::azureGlowHidden, {141, 255, 248, 0}},
    {"white", &Colors::white, {255, 255, 255, 255}},
    {"white176", &Colors::white176, {255, 255, 255, 176}},
    {"whiteHalf", &Colors::whiteHalf, {255, 255, 255, 128}},
    {"transparent", &Colors::transparent, {255, 255, 255, 0}},
    {"black32", &Colors::black32, {0, 0, 0, 32}},
    {"orange", &Colors::orange, {255, 195, 58, 255}},
    {"red", &Colors::red, {208, 39, 50, 255}},
    {"defeatRed", &Colors::defeatRed, {255, 70, 102, 255}},
    {"green", &Colors::green, {115, 226, 137, 255}},
    {"greenUpgrade", &Colors::greenUpgrade, {49, 236, 108, 255}},
    {"yellow", &Colors::yellow, {243, 185, 36, 255}},
    {"blue", &Colors::blue, {24, 113, 232, 255}},
    {"loadingBlue", &Colors::loadingBlue, {24, 113, 232, 255}},
    {"gold", &Colors::gold, {253, 232, 3, 255}},
    {"headshot", &Colors::headshot, {62, 243, 255, 255}},
    {"critical", &Colors::critical, {255, 210, 44, 255}},
    {"healtbarRed", &Colors::healtbarRed, {255, 0, 0, 200}},
    {"healtbarGreen", &Colors::healtbarGreen, {68, 253, 137, 255}},
    {"electricBlue", &Colors::electricBlue, {43, 188, 255, 255}},
    {"kineticRed", &Colors::kineticRed, {243, 102, 119, 255}},
    {"magneticPurple", &Colors::magneticPurple, {168, 138, 255, 255}},
    {"nuclearYellow", &Colors::nuclearYellow, {243, 219, 50, 255}},
    {"toxicGreen", &Colors::toxicGreen, {118, 229, 124, 255}},
    {"ironGrade", &Colors::ironGrade, {157, 166, 179, 255}},
    {"bronzeGrade", &Colors::bronzeGrade, {222, 170, 84, 255}},
    {"silverGrade", &Colors::silverGrade, {198, 225, 233, 255}},
    {"goldGrade", &Colors::goldGrade, {255, 214, 70, 255}},
    {"platinumGrade", &Colors::platinumGrade, {64, 212, 255, 255}},
};

// Uses EXPECT and not ASSERT, so one run reports each colour that differs; the trace adds the
// colour's name, which the shared comparison line could not show.
void ExpectPalette(const Colors& colors)
{
    for (const NamedColor& named : Palette)
    {
        SCOPED_TRACE(named.name);
        EXPECT_EQ(colors.*named.field, named.bytes);
    }
}

// Presets read from a content folder of the test's own.
class PresetFilesTest : public ::testing::Test
{
protected:
    // Builds a fresh Resources over the test's folder on each call and destroys the one before it,
    // so references from an earlier call die. Call it once per test, after the files are written,
    // and use m_Resources from then on.
    engine::Resources& Content()
    {
        m_Resources = std::make_unique<engine::Resources>(m_Content.Path());
        zentu::RegisterGuiAssets(*m_Resources);
        return *m_Resources;
    }

    // Members are destroyed in reverse order: the resources go before the folder they read, and
    // the log capture ends last.
    tests::CapturedLog m_Log;
    tests::TempDir m_Content;
    std::unique_ptr<engine::Resources> m_Resources;
};

TEST(ShippedPresets, HoldEveryColourTheGameNamesAndLoadWithoutAWord)
{
    tests::CapturedLog log;
    engine::Resources resources(std::filesystem::path(ZENTU_SOURCE_DIR) / "content");
    zentu::RegisterGuiAssets(resources);

    const std::shared_ptr<const Colors> colors = Colors::Load(resources);
    const std::shared_ptr<const Gradients> gradients = Gradients::Load(resources);

    ExpectPalette(*colors);
    // Compares the shared pointers themselves, not the colours, so Load must hand back the same
    // instance for the same path.
    EXPECT_EQ(colors, resources.Load<Colors>(Colors::Path)) << "one shared preset";
    EXPECT_EQ(gradients->alienBulletGradient.ColorKeys().size(), 2u);
    EXPECT_FALSE(log.HasProblems());
    EXPECT_TRUE(log.Messages(engine::LogLevel::Warning).empty());
}

TEST(ShippedPresets, AlienBulletTrailFadesFromOrangeToTransparentYellow)
{
    engine::Resources resources(std::filesystem::path(ZENTU_SOURCE_DIR) / "content");
    zentu::RegisterGuiAssets(resources);
    const engine::Gradient& trail = Gradients::Load(resources)->alienBulletGradient;

    // Expected values follow from two keys, {255, 90, 40, 255} at 0 and {255, 200, 60, 0} at 1. At
    // 0.2 green is 90 + 0.2 * 110 = 112, blue 40 + 0.2 * 20 = 44 and alpha 255 * 0.8 = 204; at 0.5
    // alpha is 127.5, which rounds up to 128. Times outside 0 to 1 hold the nearer end key.
    struct Case
    {
        const char* name;
        float time;
        engine::Color32 color;
    };
    const Case cases[] = {
        {"Head", 0.0f, {255, 90, 40, 255}},
        {"Middle", 0.5f, {255, 145, 50, 128}},
        {"AFifthOfTheWay", 0.2f, {255, 112, 44, 204}},
        {"Tail", 1.0f, {255, 200, 60, 0}},
        {"PastTheTailHoldsTheLastKey", 2.0f, {255, 200, 60, 0}},
        {"BeforeTheHeadHoldsTheFirstKey", -1.0f, {255, 90, 40, 255}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(engine::ToColor32(trail.Evaluate(c.time)), c.color);
    }
}

TEST_F(PresetFilesTest, ANewColourPresetHoldsTheDefaults)
{
    // Only the type is given, so each colour checked below comes from the defaults in code.
    m_Content.WriteFile("Definitions/Presets/Colors.json", R"({"assetType": "Colors"})");

    const std::shared_ptr<const Colors> colors = Colors::Load(Content());

    ExpectPalette(*colors);
    EXPECT_EQ(colors->healtbarRed.a, 200);
    EXPECT_EQ(colors->black32.a, 32);
    EXPECT_FALSE(m_Log.HasProblems());
}

TEST_F(PresetFilesTest, BlueAndLoadingBlueShareADefaultButNotAField)
{
    // The hex form carries no alpha and must come out opaque: 10, 20 and 30 in hex are 16, 32 and
    // 48. loadingBlue has the same default as blue, so it would change too if the two shared
    // storage.
    m_Content.WriteFile("Definitions/Presets/Colors.json", R"({"assetType": "Colors", "blue": "#102030"})");

    const std::shared_ptr<const Colors> colors = Colors::Load(Content());

    EXPECT_EQ(colors->blue, (engine::Color32{16, 32, 48, 255}));
    EXPECT_EQ(colors->loadingBlue, (engine::Color32{24, 113, 232, 255}));
}

TEST_F(PresetFilesTest, ABadColourWarnsNamingTheFileAndKeyAndKeepsItsDefault)
{
    // 300 does not fit a byte, so red is refused as a whole and keeps its default instead of being
    // clamped to 255. The valid gold beside it must still be read, alpha included.
    m_Content.WriteFile("Definitions/Presets/Colors.json",
                        R"({"assetType": "Colors", "red": [300, 0, 0, 255], "gold": [1, 2, 3, 4]})");

    const std::shared_ptr<const Colors> colors = Colors::Load(Content());

    EXPECT_EQ(colors->red, (engine::Color32{208, 39, 50, 255}));
    EXPECT_EQ(colors->gold, (engine::Color32{1, 2, 3, 4}));
    EXPECT_TRUE(m_Log.ContainsWarning("Definitions/Presets/Colors.json")) << "the warning names the file";
    EXPECT_TRUE(m_Log.ContainsWarning("red: bad value"));
}

TEST_F(PresetFilesTest, MissingPresetsLeaveTheDefaultsInPlaceAndSaySo)
{
    const std::shared_ptr<const Colors> colors = Colors::Load(Content());
    // Goes through m_Resources because a second Content() call would replace the resources the
    // colours were just loaded with.
    const std::shared_ptr<const Gradients> gradients = Gradients::Load(*m_Resources);

    ExpectPalette(*colors);
    EXPECT_EQ(engine::ToColor32(gradients->alienBulletGradient.Evaluate(0.5f)), (engine::Color32{255, 255, 255, 255}));
    EXPECT_TRUE(m_Log.ContainsWarning("the default colours stand in"));
    EXPECT_TRUE(m_Log.ContainsWarning("plain white gradients stand in"));
}

} // namespace
