/*
 * Reads JSON text into a struct holding an easing curve and a gradient through its field table,
 * then checks the resulting values and the warnings logged on the way. The tests share one path:
 * Read starts from a default FadeLook, applies the parsed text under a fixed file label and
 * returns the result. A CapturedLog has to exist before Read is called, because the warnings are
 * raised during that call. One test also goes the other way, writing a look and reading its text
 * back.
 */
#include "engine/serial/FieldTable.h"

#include "tests/support/CapturedLog.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace
{

using engine::Json;

// An authored look with an easing curve and a trail gradient, as a window or a bullet template carries them.
struct FadeLook
{
    // Each key is time, value, in tangent, out tangent. The key times 0 and 1 are what the cases
    // below expect when the curve falls back to this default.
    engine::AnimationCurve fade{{{0.0f, 0.0f, 1.0f, 1.0f}, {1.0f, 1.0f, 1.0f, 1.0f}}};
    engine::Gradient tracer;

    static void DeclareFields(engine::FieldTable<FadeLook>& fields)
    {
        fields.Add("fade", &FadeLook::fade);
        fields.Add("tracer", &FadeLook::tracer);
    }
};

constexpr const char* FileLabel = "GUI/Looks/Fade.json";

// Whatever the text omits or the reader rejects keeps the value the member initializers gave it,
// which is how the tests tell a kept default from a value that was read.
FadeLook Read(const std::string& text)
{
    FadeLook look;
    engine::FieldReadContext context(FileLabel, engine::FieldReadMode::Authored);
    engine::FieldsOf<FadeLook>().Read(look, Json::parse(text), context);
    return look;
}

TEST(CurveFields, AuthoredCurveAndGradientReadAsWritten)
{
    tests::CapturedLog log;
    // The first key gives no tangents and the second no out tangent; both are expected to read as
    // 0 without a warning. The colors use both accepted spellings, a hex string and a list of four
    // numbers.
    const FadeLook look = Read(R"({
        "fade": {"keys": [{"time": 0, "value": 0}, {"time": 2, "value": 1, "inTangent": 0.5}],
                 "preWrapMode": "Loop", "postWrapMode": "Loop"},
        "tracer": {"colorKeys": [{"color": "#FF0000", "time": 0}, {"color": [0, 0, 1, 1], "time": 1}],
                   "alphaKeys": [{"alpha": 1, "time": 0}, {"alpha": 0, "time": 1}]}})");

    EXPECT_FALSE(log.HasProblems());
    EXPECT_TRUE(log.Messages(engine::LogLevel::Warning).empty());
    const engine::AnimationCurve expected({{0.0f, 0.0f, 0.0f, 0.0f}, {2.0f, 1.0f, 0.5f, 0.0f}},
                                          engine::CurveWrapMode::Loop, engine::CurveWrapMode::Loop);
    EXPECT_EQ(look.fade, expected);
    // The keys span times 0 to 2, so with looping on, time 3 wraps round to time 1.
    EXPECT_FLOAT_EQ(look.fade.Evaluate(3.0f), expected.Evaluate(1.0f)) << "the loop was not read";
    // Halfway between the stops red falls from 1 to 0, blue rises from 0 to 1 and alpha falls from
    // 1 to 0, so all three are 0.5.
    const engine::Color middle = look.tracer.Evaluate(0.5f);
    EXPECT_FLOAT_EQ(middle.r, 0.5f);
    EXPECT_FLOAT_EQ(middle.b, 0.5f);
    EXPECT_FLOAT_EQ(middle.a, 0.5f);
}

TEST(CurveFields, WrittenFieldsReadBackTheSame)
{
    FadeLook look;
    // The two wrap modes differ, so swapping them on write or read would fail the comparison.
    // Values such as 0.1 and 0.7 have no exact binary form and so exercise the digits that are
    // written.
    look.fade = engine::AnimationCurve({{0.0f, 0.1f, 0.0f, 2.5f}, {0.7f, -3.0f, 1.0f, 0.0f}},
                                       engine::CurveWrapMode::Clamp, engine::CurveWrapMode::Loop);
    look.tracer = engine::Gradient({{engine::Color{0.2f, 0.4f, 0.6f, 1.0f}, 0.3f}}, {{0.25f, 0.9f}});
    const Json written = engine::FieldsOf<FadeLook>().Write(look);

    tests::CapturedLog log;
    // Going through dumped text rather than the Json value puts number formatting and parsing into
    // the round trip.
    const FadeLook read = Read(written.dump());
    EXPECT_TRUE(log.Messages(engine::LogLevel::Warning).empty()) << written.dump();
    EXPECT_EQ(read.fade, look.fade);
    EXPECT_EQ(read.tracer, look.tracer);
}

struct BadFieldCase
{
    // Becomes the last part of the test's name, so it must be unique in the suite and hold only
    // letters, digits and underscores.
    const char* name;
    const char* json;
    // Looked for directly after the file label and a colon, so it has to begin with the key's
    // path. It may stop before the end of the message.
    std::string warning; // names the key
    std::vector<float> keptTimes; // of the curve's keys after reading
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// BadFieldCase; without it a failure would print the raw bytes of the case.
void PrintTo(const BadFieldCase& badCase, std::ostream* out)
{
    *out << badCase.name;
}

class CurveFieldWarningTest : public ::testing::TestWithParam<BadFieldCase>
{
};

TEST_P(CurveFieldWarningTest, WarnsNamingTheKeyAndKeepsWhatIsUsable)
{
    const BadFieldCase& c = GetParam();
    tests::CapturedLog log;
    const FadeLook look = Read(c.json);

    EXPECT_TRUE(log.ContainsWarning(std::string(FileLabel) + ": " + c.warning))
        << "no warning with '" << c.warning << "'";
    // Comparing whole vectors checks the number of keys and their order as well as the times.
    std::vector<float> times;
    for (const engine::Keyframe& key : look.fade.Keys())
        times.push_back(key.time);
    EXPECT_EQ(times, c.keptTimes);
}

// A bad key costs only itself: a first key without a value leaves just the one at 1. Unknown
// members and wrap modes cost no key at all. Keys written at 0.5 then 0.2 come back sorted as 0.2,
// 0.5, with the warning on index 1, where the order breaks. With no usable key, or no object, the
// times are the default's 0 and 1.
INSTANTIATE_TEST_SUITE_P(
    Curve, CurveFieldWarningTest,
    ::testing::Values(
        BadFieldCase{"KeyWithoutTime",
                     R"({"fade": {"keys": [{"time": 0, "value": 0}, {"value": 1}]}})",
                     "fade.keys[1].time: is missing; the key is left out",
                     {0.0f}},
        BadFieldCase{"KeyWithoutValue",
                     R"({"fade": {"keys": [{"time": 0}, {"time": 1, "value": 1}]}})",
                     "fade.keys[0].value: is missing",
                     {1.0f}},
        BadFieldCase{"KeyTimeNotANumber",
                     R"({"fade": {"keys": [{"time": "soon", "value": 0}, {"time": 1, "value": 1}]}})",
                     "fade.keys[0].time",
                     {1.0f}},
        BadFieldCase{"KeyNotAnObject", R"({"fade": {"keys": [3, {"time": 1, "value": 1}]}})", "fade.keys[0]", {1.0f}},
        BadFieldCase{"UnknownMemberOfAKey",
                     R"({"fade": {"keys": [{"time": 0, "value": 0, "tangent": 1}, {"time": 1, "value": 1}]}})",
                     "fade.keys[0].tangent: unknown key",
                     {0.0f, 1.0f}},
        BadFieldCase{"UnknownWrapMode",
                     R"({"fade": {"keys": [{"time": 0, "value": 0}], "postWrapMode": "PingPong"}})",
                     "fade.postWrapMode",
                     {0.0f}},
        BadFieldCase{"UnknownCurveMember",
                     R"({"fade": {"keys": [{"time": 0, "value": 0}], "ease": 1}})",
                     "fade.ease: unknown key",
                     {0.0f}},
        BadFieldCase{"KeysOutOfOrder",
                     R"({"fade": {"keys": [{"time": 0.5, "value": 0}, {"time": 0.2, "value": 1}]}})",
                     "fade.keys[1]: its time 0.2 comes before the one above it",
                     {0.2f, 0.5f}},
        BadFieldCase{
            "TwoKeysAtOneTime",
            R"({"fade": {"keys": [{"time": 0, "value": 0}, {"time": 1, "value": 5}, {"time": 1, "value": 1}]}})",
            "fade.keys[1]: a later key has the same time 1",
            {0.0f, 1.0f}},
        BadFieldCase{"NoUsableKeyKeepsTheDefault",
                     R"({"fade": {"keys": [{"value": 1}]}})",
                     "fade.keys: no usable key; the curve keeps its default",
                     {0.0f, 1.0f}},
        BadFieldCase{"NotAnObject", R"({"fade": [0, 1]})", "fade: ", {0.0f, 1.0f}}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST(CurveFields, GradientStopsOutOfRangeAreLeftOutNamingTheKey)
{
    tests::CapturedLog log;
    // Each list has one usable stop, the last. The others fail for a color that is not readable, a
    // time of 1.5 beyond the end, an alpha of 2, and a missing time.
    const FadeLook look = Read(R"({"tracer": {
        "colorKeys": [{"color": "red", "time": 0}, {"color": "#00FF00", "time": 1.5}, {"color": "#0000FF", "time": 1}],
        "alphaKeys": [{"alpha": 2, "time": 0}, {"alpha": 0.5}, {"alpha": 0.25, "time": 0.5}]}})");

    for (const char* key : {"tracer.colorKeys[0].color", "tracer.colorKeys[1].time", "tracer.alphaKeys[0].alpha",
                            "tracer.alphaKeys[1].time: is missing"})
        EXPECT_TRUE(log.ContainsWarning(key)) << "no warning naming " << key;
    // The size is asserted, not just expected, so that a wrong count ends the test before the
    // indexing below.
    ASSERT_EQ(look.tracer.ColorKeys().size(), 1u);
    EXPECT_EQ(look.tracer.ColorKeys()[0].time, 1.0f);
    ASSERT_EQ(look.tracer.AlphaKeys().size(), 1u);
    EXPECT_EQ(look.tracer.AlphaKeys()[0].alpha, 0.25f);
}

} // namespace
