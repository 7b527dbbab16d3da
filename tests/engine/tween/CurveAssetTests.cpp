/*
 * Checks that an animation curve can be read from a JSON file and used as the ease of a tween, and
 * that malformed files are refused. Both fixtures share one loader, which writes the JSON into a
 * temporary content folder, registers the curve asset type with a fresh resource store and loads
 * the asset by path. The good file then drives a tween; the bad ones are table cases whose one
 * logged error must name the file and the member at fault.
 */
#include "engine/tween/CurveAsset.h"

#include "engine/content/Resources.h"
#include "engine/tween/Tweens.h"

#include "tests/support/CapturedLog.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

class CurveAssetTest : public ::testing::Test
{
protected:
    std::shared_ptr<engine::AnimationCurveAsset> Load(const std::string& name, const std::string& json)
    {
        // The file is written before the load, and the path given to the store leaves out the
        // content root and the .json ending.
        m_Folder.WriteFile("content/Animation/Curves/" + name + ".json", json);
        engine::Resources resources(m_Folder.Path() / "content");
        engine::RegisterCurveAssets(resources);
        return resources.Load<engine::AnimationCurveAsset>("Animation/Curves/" + name);
    }

    tests::TempDir m_Folder;
};

TEST_F(CurveAssetTest, ACurveFileLoadsAndEasesATween)
{
    tests::CapturedLog log;
    const auto bell = Load("GlowAlpha", R"({"assetType": "AnimationCurveAsset", "labels": ["Curves"],
        "keys": [{"time": 0, "value": 0}, {"time": 0.3, "value": 1}, {"time": 1, "value": 0}],
        "preWrapMode": "Clamp", "postWrapMode": "Loop"})");
    ASSERT_NE(bell, nullptr);
    EXPECT_FALSE(log.HasProblems());
    EXPECT_EQ(bell->curve.Keys().size(), 3u);
    EXPECT_EQ(bell->curve.PostWrapMode(), engine::CurveWrapMode::Loop);
    EXPECT_FLOAT_EQ(bell->curve.Evaluate(0.3f), 1.0f);

    engine::Tweens tweens;
    float alpha = 0.0f;
    tweens.To<float>(nullptr, [&] { return alpha; }, [&](float v) { alpha = v; }, 1.0f, 1.0f).SetEase(bell);
    // 18 steps of 1/60 s are 0.3 s of a 1 s tween, which is the curve's middle key with value 1. A
    // linear ease would have left alpha near 0.3.
    for (int i = 0; i < 18; ++i)
        tweens.Advance(1.0f / 60.0f, 1.0f / 60.0f);
    EXPECT_NEAR(alpha, 1.0f, 1e-3f) << "the asset's curve did not ease the tween";
}

struct BadCurveCase
{
    const char* name;
    const char* members; // after "assetType"
    const char* member; // what the refusal must name
};

class BadCurveFileTest : public CurveAssetTest, public ::testing::WithParamInterface<BadCurveCase>
{
};

TEST_P(BadCurveFileTest, IsRefusedNamingTheFileAndTheMember)
{
    const BadCurveCase& c = GetParam();
    tests::CapturedLog log;
    // The case's text follows the first member directly, so a non-empty one has to begin with a
    // comma.
    const auto curve = Load(c.name, std::string(R"({"assetType": "AnimationCurveAsset")") + c.members + "}");
    EXPECT_EQ(curve, nullptr) << "a malformed curve was loaded";
    const auto errors = log.Messages(engine::LogLevel::Error);
    // An assertion rather than an expectation, because errors[0] is read below.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find(std::string("Animation/Curves/") + c.name + ".json"), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find(c.member), std::string::npos) << errors[0];
}

// The case name serves as both file name and test name, so it must be unique and alphanumeric. The
// third field is matched as a substring of the error.
INSTANTIATE_TEST_SUITE_P(
    Faults, BadCurveFileTest,
    ::testing::Values(BadCurveCase{"NoKeys", "", "keys"}, BadCurveCase{"EmptyKeys", R"(, "keys": [])", "keys"},
                      BadCurveCase{"KeyWithoutValue", R"(, "keys": [{"time": 0, "value": 0}, {"time": 1}])",
                                   "keys[1].value"},
                      BadCurveCase{"TimeNotANumber", R"(, "keys": [{"time": "soon", "value": 1}])", "keys[0].time"},
                      BadCurveCase{"UnknownMember", R"(, "keys": [{"time": 0, "value": 1}], "speed": 2)", "speed"},
                      BadCurveCase{"UnknownWrapMode", R"(, "keys": [{"time": 0, "value": 1}], "postWrapMode": "Bounce")",
                                   "postWrapMode"},
                      BadCurveCase{"TwoKeysAtOneTime", R"(, "keys": [{"time": 0, "value": 0}, {"time": 0, "value": 1}])",
                                   "keys[0]"}),
    [](const ::testing::TestParamInfo<BadCurveCase>& testInfo) { return std::string(testInfo.param.name); });

} // namespace
