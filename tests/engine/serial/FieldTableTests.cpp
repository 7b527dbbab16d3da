/*
 * Reads JSON into plain structs through their declared field tables, writes them back, and checks
 * the resulting values together with the captured log lines. Each struct lists its fields in
 * DeclareFields, and engine::FieldsOf, engine::ReadRecord and engine::WriteRecord work from that
 * list. Authored reads are expected to warn about a bad or unknown member, while tolerant reads
 * pass over unknown members and note a bad one without its value. Loadout has no equality
 * operator, so whole loadouts are compared by their written text. Tests that inspect messages
 * create their CapturedLog before the read.
 */
#include "engine/serial/FieldTable.h"

#include "engine/math/Math.h"
#include "engine/serial/Records.h"
#include "tests/support/CapturedLog.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace
{

// The gap between 1 and 7 is needed: it leaves numbers such as 3 that fit the underlying int but
// belong to no enumerator.
enum class Stance
{
    Idle,
    Crouch,
    Prone = 7,
};

} // namespace

// A specialization of an engine template cannot be declared inside the unnamed namespace, so that
// namespace is closed before this and opened again after it.
template <>
struct engine::EnumNames<Stance>
{
    // These strings are what JSON holds for a stance, in both directions. A value with no entry
    // here, such as 3, has no name to write and falls back to its number.
    static constexpr engine::EnumName<Stance> entries[] = {
        {Stance::Idle, "Idle"}, {Stance::Crouch, "Crouch"}, {Stance::Prone, "Prone"}};
};

namespace
{

using engine::Json;

// Serves both as a nested struct and as a list element in Loadout. It has to stay an aggregate,
// because EveryFieldChanged fills it with braces such as {0.05f, "spark"}.
struct Muzzle
{
    float flashSeconds = 0.1f; // at least 0
    std::string effect = "flash";

    // The order of the Add calls is the order of the members in the written text, which some tests
    // compare literally.
    static void DeclareFields(engine::FieldTable<Muzzle>& fields)
    {
        // Negative zero passes this limit, since -0.0f is not less than 0.0f;
        // FloatsReadBackBitForBit relies on that.
        fields.Add("flashSeconds", &Muzzle::flashSeconds).AtLeast(0.0f);
        fields.Add("effect", &Muzzle::effect);
    }
};

// A weapon loadout with one field of every plain kind a table reads.
struct Loadout
{
    int clipSize = 30;
    std::uint8_t level = 1;
    std::int64_t serial = 0;
    unsigned spareRounds = 90;
    float reloadSeconds = 2.0f;
    double weight = 3.5;
    bool automatic = true;
    std::string name = "Rifle";
    std::string sound = "rifle";
    Stance stance = Stance::Idle;
    engine::Vector3 offset{0.0f, 1.0f, 0.0f};
    engine::Vector2 spread{1.0f, 1.0f};
    engine::Quaternion aim = engine::Identity();
    engine::Color tint;
    std::vector<int> damageSteps{10, 20};
    std::vector<std::string> tags;
    std::map<std::string, int> ammoByType;
    std::map<int, std::string> levelNames;
    std::vector<std::pair<std::string, int>> nanobots; // insertion-ordered
    std::optional<int> damageOverride;
    Muzzle muzzle;
    std::vector<Muzzle> attachments;

    // Keys are given as text, independent of the member names, so renaming a key here changes the
    // JSON format. The limits set here must admit the defaults and the values of
    // EveryFieldChanged, or the authored round trip would warn.
    static void DeclareFields(engine::FieldTable<Loadout>& fields)
    {
        fields.Add("clipSize", &Loadout::clipSize).AtLeast(1);
        // Gives two separate grounds for refusal: 300 does not fit into eight bits, while 11 fits
        // but lies above the declared maximum.
        fields.Add("level", &Loadout::level).Range(1, 10);
        fields.Add("serial", &Loadout::serial);
        fields.Add("spareRounds", &Loadout::spareRounds);
        // The nearest float to 30.3 is about 30.2999992, yet the warning has to show the limit as
        // 30.3, so this bound also tests how limits are printed.
        fields.Add("reloadSeconds", &Loadout::reloadSeconds).Range(0.0f, 30.3f);
        fields.Add("weight", &Loadout::weight);
        fields.Add("automatic", &Loadout::automatic);
        fields.Add("name", &Loadout::name).NotEmpty();
        fields.Add("sound", &Loadout::sound).OneOf({"rifle", "pistol"});
        fields.Add("stance", &Loadout::stance);
        fields.Add("offset", &Loadout::offset);
        fields.Add("spread", &Loadout::spread);
        // Reads from four quaternion components, which must have unit length, or from three Euler
        // angles in degrees.
        fields.Add("aim", &Loadout::aim);
        fields.Add("tint", &Loadout::tint);
        // On a list the limit applies to each element: [5, -1] loses the -1 and keeps the 5.
        fields.Add("damageSteps", &Loadout::damageSteps).AtLeast(0);
        fields.Add("tags", &Loadout::tags);
        fields.Add("ammoByType", &Loadout::ammoByType);
        fields.Add("levelNames", &Loadout::levelNames);
        // A vector of pairs is a JSON object in the text, not a list, and unlike a std::map it
        // keeps the order in which the members were written.
        fields.Add("nanobots", &Loadout::nanobots);
        // The limit concerns a value that is present. Null is accepted and empties the optional.
        fields.Add("damageOverride", &Loadout::damageOverride).AtLeast(0);
        fields.Add("muzzle", &Loadout::muzzle);
        fields.Add("attachments", &Loadout::attachments);
    }
};

constexpr const char* FileLabel = "Game/Weapons/Rifle.json";
constexpr const char* ObjectPath = "Rifle/Muzzle";

// Takes the starting loadout by value, so the caller's object stays as it was and can be compared
// with the result. Members that the document does not name, or whose value is refused, keep what
// they had in that starting loadout, which is a default one unless a test passes its own.
Loadout ReadLoadout(const Json& document, engine::FieldReadMode mode = engine::FieldReadMode::Authored,
                    Loadout loadout = {})
{
    engine::FieldReadContext context(FileLabel, mode);
    // Must come before the read, because the warnings put this path between the file label and the
    // key.
    context.SetObjectPath(ObjectPath);
    engine::FieldsOf<Loadout>().Read(loadout, document, context);
    return loadout;
}

// Stands in for an equality check: two loadouts with the same text agree in all declared fields as
// far as the writer shows them.
std::string Written(const Loadout& loadout)
{
    return engine::WriteRecord(loadout);
}

// One authored object with a single bad member. The value is text that the warning must contain,
// so it may include the reason too, as in "31: more than the maximum 30.3".
struct BadInputCase
{
    const char* name;
    const char* document; // the whole authored object
    const char* key; // as the warning names it
    const char* value; // as the warning shows it
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case name instead of
// the raw bytes of the struct.
void PrintTo(const BadInputCase& badCase, std::ostream* out)
{
    *out << badCase.name;
}

class BadAuthoredValueTest : public ::testing::TestWithParam<BadInputCase>
{
};

// Comparing the written text with that of a fresh Loadout covers the other fields as well as the
// bad one, so a refused value that spilled into a neighbour would show.
TEST_P(BadAuthoredValueTest, WarnsNamingFileObjectKeyAndValueAndKeepsTheDefault)
{
    const BadInputCase& badCase = GetParam();
    tests::CapturedLog log;

    const Loadout loadout = ReadLoadout(Json::parse(badCase.document));

    EXPECT_EQ(Written(loadout), Written(Loadout{})) << "a bad value changed the loadout";
    const auto warnings = log.Messages(engine::LogLevel::Warning);
    // Has to be an ASSERT, since the lines below index the first warning.
    ASSERT_EQ(warnings.size(), 1u) << "expected one warning for " << badCase.document;
    const std::string prefix = std::string(FileLabel) + ": " + ObjectPath + ": " + badCase.key + ": ";
    // With a start position of 0, rfind can match at the very beginning only, so this means
    // "starts with the prefix".
    EXPECT_EQ(warnings[0].rfind(prefix, 0), 0u) << warnings[0];
    EXPECT_NE(warnings[0].find(badCase.value), std::string::npos) << warnings[0];
}

// Some cases sit at the edge of a type: 18446744073709551615 is 2^64 - 1, above the int64 maximum
// of 2^63 - 1, and 1e39 is above the float maximum of about 3.4e38. The latter is expected back as
// 1e+39, because the warning prints the parsed number and not the source text. A nested member is
// named by its dotted path, muzzle.flashSeconds. The closing lambda turns the case name into the
// test name, so names must be unique and free of blanks and punctuation.
INSTANTIATE_TEST_SUITE_P(
    Fields, BadAuthoredValueTest,
    ::testing::Values(
        BadInputCase{"TextForInteger", R"({"clipSize": "thirty"})", "clipSize", "\"thirty\""},
        BadInputCase{"BelowMinimum", R"({"clipSize": 0})", "clipSize", "0"},
        BadInputCase{"FractionForInteger", R"({"clipSize": 2.5})", "clipSize", "2.5"},
        BadInputCase{"IntegerBeyondItsType", R"({"level": 300})", "level", "300"},
        BadInputCase{"AboveRange", R"({"level": 11})", "level", "11"},
        BadInputCase{"NegativeForUnsigned", R"({"spareRounds": -1})", "spareRounds", "-1"},
        BadInputCase{"BeyondInt64", R"({"serial": 18446744073709551615})", "serial", "18446744073709551615"},
        BadInputCase{"NumberForBool", R"({"automatic": 1})", "automatic", "1"},
        BadInputCase{"NegativeSeconds", R"({"reloadSeconds": -0.5})", "reloadSeconds", "-0.5"},
        BadInputCase{"OverflowsFloat", R"({"reloadSeconds": 1e39})", "reloadSeconds", "1e+39"},
        BadInputCase{"AboveAFloatMaximum", R"({"reloadSeconds": 31})", "reloadSeconds",
                     "31: more than the maximum 30.3"},
        BadInputCase{"EmptyWhereRequiredText", R"({"name": ""})", "name", "\"\""},
        BadInputCase{"NotOneOfTheChoices", R"({"sound": "cannon"})", "sound", "\"cannon\""},
        BadInputCase{"UnknownEnumName", R"({"stance": "Lying"})", "stance", "\"Lying\""},
        BadInputCase{"UndeclaredEnumNumber", R"({"stance": 3})", "stance", "3"},
        BadInputCase{"VectorOfWrongLength", R"({"offset": [1, 2]})", "offset", "[1,2]"},
        BadInputCase{"VectorWithText", R"({"offset": [1, "up", 3]})", "offset", "[1,\"up\",3]"},
        BadInputCase{"TextWhereList", R"({"damageSteps": "10,20"})", "damageSteps", "\"10,20\""},
        BadInputCase{"ListWhereMap", R"({"ammoByType": [1, 2]})", "ammoByType", "[1,2]"},
        BadInputCase{"QuaternionNotUnit", R"({"aim": [0, 0, 0, 2]})", "aim", "[0,0,0,2]"},
        BadInputCase{"ColourHexTooShort", R"({"tint": "#12345"})", "tint", "\"#12345\""},
        BadInputCase{"ColourOfThreeChannels", R"({"tint": [1, 0, 0]})", "tint", "[1,0,0]"},
        BadInputCase{"NumberWhereStruct", R"({"muzzle": 5})", "muzzle", "5"},
        BadInputCase{"BadNestedMember", R"({"muzzle": {"flashSeconds": -1}})", "muzzle.flashSeconds", "-1"},
        BadInputCase{"OptionalBelowMinimum", R"({"damageOverride": -4})", "damageOverride", "-4"}),
    [](const ::testing::TestParamInfo<BadInputCase>& testCase) { return std::string(testCase.param.name); });

// JSON text has no spelling for NaN or infinity, so the document is built in memory instead of
// being parsed.
TEST(FieldTableAuthored, NonFiniteNumbersAreRefused)
{
    tests::CapturedLog log;
    Json document = Json::object();
    document["reloadSeconds"] = std::numeric_limits<double>::quiet_NaN();
    document["weight"] = std::numeric_limits<double>::infinity();
    // One bad component refuses the whole vector: the offset stays at its default (0, 1, 0) rather
    // than taking the 1.0, and it counts as one warning.
    document["offset"] = Json::array({1.0, std::numeric_limits<double>::quiet_NaN(), 0.0});

    const Loadout loadout = ReadLoadout(document);

    EXPECT_EQ(loadout.reloadSeconds, 2.0f);
    EXPECT_EQ(loadout.weight, 3.5);
    EXPECT_EQ(loadout.offset, engine::Vector3(0.0f, 1.0f, 0.0f));
    EXPECT_EQ(log.Messages(engine::LogLevel::Warning).size(), 3u);
}

// The misspelled clipSzie must neither stop the read nor be taken for clipSize, which still gets
// its 12. Unknown keys inside a nested struct are reported too, with the path leading to them.
TEST(FieldTableAuthored, UnknownKeysWarnAndTheRestIsRead)
{
    tests::CapturedLog log;

    const Loadout loadout = ReadLoadout(Json::parse(R"({"clipSzie": 5, "clipSize": 12, "muzzle": {"flash": 1}})"));

    EXPECT_EQ(loadout.clipSize, 12);
    EXPECT_TRUE(log.ContainsWarning("Game/Weapons/Rifle.json: Rifle/Muzzle: clipSzie: unknown key"));
    EXPECT_TRUE(log.ContainsWarning("Rifle/Muzzle: muzzle.flash: unknown key"));
}

// Warnings count positions in the document, not in the shortened result: -1 is reported as
// damageSteps[3] although just two steps survive. The keys "2" and "02" both mean the integer 2,
// so the first keeps its "b" and the second is refused as a repeat.
TEST(FieldTableAuthored, BadElementsAreLeftOutAndTheOthersKept)
{
    tests::CapturedLog log;

    const Loadout loadout = ReadLoadout(Json::parse(R"({
        "damageSteps": [5, "x", 7, -1],
        "levelNames": {"one": "a", "2": "b", "02": "c"},
        "attachments": [{"effect": "smoke"}, 3, {"flashSeconds": 0.5}]
    })"));

    EXPECT_EQ(loadout.damageSteps, (std::vector<int>{5, 7}));
    EXPECT_EQ(loadout.levelNames, (std::map<int, std::string>{{2, "b"}}));
    ASSERT_EQ(loadout.attachments.size(), 2u);
    EXPECT_EQ(loadout.attachments[0].effect, "smoke");
    EXPECT_EQ(loadout.attachments[1].flashSeconds, 0.5f);
    // Each element starts from a default Muzzle, so the effect left out here is "flash" and does
    // not carry over "smoke" from the element before.
    EXPECT_EQ(loadout.attachments[1].effect, "flash");
    EXPECT_TRUE(log.ContainsWarning("damageSteps[1]: bad value \"x\""));
    EXPECT_TRUE(log.ContainsWarning("damageSteps[3]: bad value -1"));
    EXPECT_TRUE(log.ContainsWarning("levelNames.one: bad value \"one\""));
    EXPECT_TRUE(log.ContainsWarning("levelNames.02: bad value \"02\": a key given twice"));
    EXPECT_TRUE(log.ContainsWarning("attachments[1]: bad value 3"));
}

// Printing such a value in full would flood the log, and doing it recursively could exhaust the
// stack. The warning therefore gives the kind and the member count.
TEST(FieldTableAuthored, ValueNestedWithoutEndIsNamedByItsKindOnly)
{
    tests::CapturedLog log;
    // The outermost list holds exactly one member, the next list, which is why the expected text
    // says "a list of 1 members" despite the 100,000 levels.
    const std::string text = R"({"clipSize": )" + std::string(100000, '[') + std::string(100000, ']') + "}";

    const Loadout loadout = ReadLoadout(Json::parse(text));

    EXPECT_EQ(loadout.clipSize, 30);
    EXPECT_TRUE(log.ContainsWarning("clipSize: bad value (a list of 1 members)"));
}

// Covers accepted spellings that differ from the stored form: 3.0 is a whole number and reads as
// 3, and the hex alpha 80 is 128. The serial is -(2^53 + 1), which a double cannot hold, so a
// detour through double would change its last digit.
TEST(FieldTableAuthored, KindsReadFromTheirAuthoredForms)
{
    tests::CapturedLog log;

    const Loadout loadout = ReadLoadout(Json::parse(R"({
        "clipSize": 3.0, "stance": "Prone", "aim": [0, 90, 0], "tint": "#FF000080",
        "nanobots": {"zeta": 1, "alpha": 2}, "damageOverride": 12, "serial": -9007199254740993
    })"));

    EXPECT_FALSE(log.HasProblems());
    EXPECT_TRUE(log.Messages(engine::LogLevel::Warning).empty());
    EXPECT_EQ(loadout.clipSize, 3);
    EXPECT_EQ(loadout.stance, Stance::Prone);
    // The dot product of two unit quaternions is 1 when they are equal, which leaves room for
    // rounding in the conversion from angles.
    EXPECT_NEAR(glm::dot(loadout.aim, engine::Euler(0.0f, 90.0f, 0.0f)), 1.0f, 1e-6f);
    EXPECT_EQ(engine::ToColor32(loadout.tint), (engine::Color32{255, 0, 0, 128}));
    EXPECT_EQ(loadout.nanobots, (std::vector<std::pair<std::string, int>>{{"zeta", 1}, {"alpha", 2}}));
    EXPECT_EQ(loadout.damageOverride, 12);
    EXPECT_EQ(loadout.serial, -9007199254740993);

    // Starts from the loadout read above, whose damageOverride is 12; from a default one the
    // optional would be empty anyway and null would prove nothing. The empty braces pass the zero
    // value of FieldReadMode.
    const Loadout numbered = ReadLoadout(Json::parse(R"({"stance": 7, "damageOverride": null})"), {}, loadout);
    EXPECT_EQ(numbered.stance, Stance::Prone) << "a declared enum number reads as its enumerator";
    EXPECT_FALSE(numbered.damageOverride.has_value()) << "null clears an optional";
}

// Stored records may hold private text, so the note about a bad member gives its key but not its
// value. The two unknown keys produce no line, and the good member after the bad one is still
// read.
TEST(FieldTableTolerant, MissingUnknownAndBadMembersLogNoWarningAndNeverTheValue)
{
    tests::CapturedLog log;

    const Loadout loadout = ReadLoadout(
        Json::parse(R"({"clipSize": "s3cr3t-token", "clipSzie": 5, "reloadSeconds": 1.25, "newerField": {"a": 1}})"),
        engine::FieldReadMode::Tolerant);

    EXPECT_EQ(loadout.clipSize, 30);
    EXPECT_EQ(loadout.reloadSeconds, 1.25f);
    EXPECT_TRUE(log.Messages(engine::LogLevel::Warning).empty());
    const auto lines = log.Messages(engine::LogLevel::Log);
    ASSERT_EQ(lines.size(), 1u) << "only the bad value is noted; unknown members are expected in records";
    EXPECT_NE(lines[0].find("clipSize: value ignored"), std::string::npos) << lines[0];
    EXPECT_EQ(lines[0].find("s3cr3t"), std::string::npos) << "a record's value reached the log: " << lines[0];
}

// The cast is well defined because a scoped enum has int as its underlying type by default. The
// same number is refused in an authored file; here it has to survive, or writing and rereading a
// record would lose data.
TEST(FieldTableTolerant, AnEnumValueWithoutANameReadsBackAsWritten)
{
    Loadout loadout;
    loadout.stance = static_cast<Stance>(3);

    const std::string text = Written(loadout);
    const auto read = engine::ReadRecord<Loadout>(text);

    EXPECT_NE(text.find(R"("stance":3)"), std::string::npos) << text;
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->stance, static_cast<Stance>(3)) << "the stored stance was lost";
}

// Fields are first moved away from their defaults, so a read that reset an unnamed member would be
// noticed. The expected object is the old one with just the three named changes applied.
TEST(FieldTablePopulate, ReadingIntoAnExistingObjectTouchesOnlyTheNamedMembers)
{
    Loadout existing;
    existing.clipSize = 12;
    existing.name = "Custom";
    existing.tags = {"old", "older"};
    existing.muzzle.effect = "smoke";
    existing.damageOverride = 40;
    // Two default elements in a list the document does not mention; they must still be there
    // afterwards.
    existing.attachments.resize(2);
    const std::string before = Written(existing);

    const Loadout populated =
        ReadLoadout(Json::parse(R"({"reloadSeconds": 1.5, "tags": ["new"], "muzzle": {"flashSeconds": 0.3}})"),
                    engine::FieldReadMode::Tolerant, existing);

    EXPECT_EQ(populated.reloadSeconds, 1.5f);
    EXPECT_EQ(populated.tags, std::vector<std::string>{"new"}) << "a named list replaces the old one, never appends";
    EXPECT_EQ(populated.muzzle.flashSeconds, 0.3f);
    EXPECT_EQ(populated.muzzle.effect, "smoke") << "a nested struct is filled in place";
    Loadout expected = existing;
    expected.reloadSeconds = 1.5f;
    expected.tags = {"new"};
    expected.muzzle.flashSeconds = 0.3f;
    EXPECT_EQ(Written(populated), Written(expected)) << "was: " << before;
}

// Supplies values away from the defaults, so that a field skipped by a write, read or copy shows
// up as a difference. They must also respect the declared limits, because the round trip reads
// them in authored mode and expects no warning.
Loadout EveryFieldChanged()
{
    Loadout loadout;
    loadout.clipSize = 8;
    loadout.level = 10;
    loadout.serial = std::numeric_limits<std::int64_t>::min();
    loadout.spareRounds = std::numeric_limits<unsigned>::max();
    loadout.reloadSeconds = 0.1f;
    loadout.weight = 0.1;
    loadout.automatic = false;
    loadout.name = "Carbine";
    loadout.sound = "pistol";
    loadout.stance = Stance::Crouch;
    loadout.offset = {1.0f / 3.0f, -2.5f, 1e-7f};
    loadout.spread = {0.3f, 16777216.0f};
    loadout.aim = engine::Euler(10.0f, 20.0f, 30.0f);
    loadout.tint = {0.2f, 0.4f, 0.6f, 0.8f};
    // Empty on purpose: the reader starts from the default {10, 20}, which an empty list has to
    // replace.
    loadout.damageSteps = {};
    loadout.tags = {"burst", "scoped"};
    loadout.ammoByType = {{"ap", 3}, {"hp", 4}};
    // Given out of order. The map sorts by number, so the text must list -1, 2, 10, whereas
    // sorting the keys as text would put "10" before "2".
    loadout.levelNames = {{10, "ten"}, {2, "two"}, {-1, "minus"}};
    loadout.nanobots = {{"zeta", 1}, {"alpha", 2}};
    // Zero is a present value and must not be mistaken for an empty optional.
    loadout.damageOverride = 0;
    loadout.muzzle = {0.05f, "spark"};
    loadout.attachments = {{0.2f, "a"}, {0.4f, "b"}};
    return loadout;
}

// Reads in authored mode so that a written form which the reader does not fully accept shows up as
// a warning.
TEST(FieldTableWriting, WriteThenReadKeepsEveryValueAndTheOrder)
{
    tests::CapturedLog log;
    const Loadout original = EveryFieldChanged();

    const std::string text = Written(original);
    const auto read = engine::ReadRecord<Loadout>(text, "round trip", engine::FieldReadMode::Authored);

    ASSERT_TRUE(read.has_value());
    // The message after << is evaluated only on failure, so indexing the first warning is harmless
    // when the list is empty.
    EXPECT_TRUE(log.Messages(engine::LogLevel::Warning).empty()) << log.Messages(engine::LogLevel::Warning)[0];
    EXPECT_EQ(Written(*read), text);
    // Equal texts alone would miss a loss in the writer, since both texts would then lack the same
    // digits; these lines compare the values themselves.
    EXPECT_EQ(read->aim, original.aim);
    EXPECT_EQ(read->offset, original.offset);
    EXPECT_EQ(read->spareRounds, original.spareRounds);
    EXPECT_EQ(read->serial, original.serial);
    EXPECT_EQ(read->nanobots, original.nanobots);
    EXPECT_EQ(read->levelNames, original.levelNames);

    EXPECT_EQ(text.rfind(R"({"clipSize":8,"level":10,)", 0), 0u) << "members in declaration order, no blanks: " << text;
    EXPECT_NE(text.find(R"("levelNames":{"-1":"minus","2":"two","10":"ten"})"), std::string::npos) << text;
    EXPECT_NE(text.find(R"("nanobots":{"zeta":1,"alpha":2})"), std::string::npos) << text;
    // Widened to double, 0.1f is 0.10000000149011612, so the short form shows that floats are
    // written with float precision.
    EXPECT_NE(text.find(R"("reloadSeconds":0.1,)"), std::string::npos) << "a float is written short: " << text;
    EXPECT_NE(text.find(R"("stance":"Crouch")"), std::string::npos) << text;
    EXPECT_NE(text.find(R"("damageOverride":0)"), std::string::npos) << text;
}

TEST(FieldTableWriting, FloatsReadBackBitForBit)
{
    // Picks the ends of the float range, the smallest normal and subnormal numbers, and the
    // neighbour of 1. The literal 16777217.0f lies halfway between two floats and is stored as
    // 16777216.
    const float values[] = {0.1f,
                            1.0f / 3.0f,
                            123456.79f,
                            -0.0f,
                            std::numeric_limits<float>::max(),
                            std::numeric_limits<float>::lowest(),
                            std::numeric_limits<float>::min(),
                            std::numeric_limits<float>::denorm_min(),
                            std::nextafter(1.0f, 2.0f),
                            16777217.0f,
                            7.038531e-26f}; // its shortest text, read as a double, rounds to the next float
    for (const float value : values)
    {
        SCOPED_TRACE(value);
        Muzzle muzzle;
        muzzle.flashSeconds = value;
        Muzzle read;
        // Marks the target as not yet read. Without it the default 0.1f would equal the first
        // tested value, and a read that did nothing would pass.
        read.flashSeconds = 99.0f;
        engine::FieldReadContext context("floats", engine::FieldReadMode::Tolerant);
        engine::FieldsOf<Muzzle>().Read(read, Json::parse(engine::WriteRecord(muzzle)), context);
        // Takes in lowest() but not -0.0f, which is not less than zero. Bits are compared because
        // == treats -0.0f and 0.0f as equal.
        if (value < 0.0f)
            EXPECT_EQ(read.flashSeconds, 99.0f) << "below the declared minimum";
        else
            EXPECT_EQ(std::bit_cast<std::uint32_t>(read.flashSeconds), std::bit_cast<std::uint32_t>(value));
    }
}

// Sweeps 9 pitches and 11 yaws, 99 rotations in all; the steps are exact in float, so both loops
// reach their end value. The comparison is exact, so a reader that altered even one bit while
// normalizing would fail.
TEST(FieldTableWriting, RotationsReadBackBitForBit)
{
    for (float pitch = -170.0f; pitch <= 170.0f; pitch += 42.5f)
    {
        for (float yaw = -175.0f; yaw <= 175.0f; yaw += 35.0f)
        {
            SCOPED_TRACE(testing::Message() << "pitch " << pitch << ", yaw " << yaw);
            Loadout loadout;
            loadout.aim = engine::Euler(pitch, yaw, 12.5f);

            const auto read = engine::ReadRecord<Loadout>(Written(loadout));

            ASSERT_TRUE(read.has_value());
            EXPECT_EQ(read->aim, loadout.aim) << "a stored rotation came back changed";
        }
    }
}

// Here null stands for a number JSON cannot express. It leaves an ordinary field at its default,
// while for an optional it clears the value.
TEST(FieldTableWriting, NonFiniteFloatIsWrittenAsNullAndReadsBackAsTheDefault)
{
    tests::CapturedLog log;
    Muzzle muzzle;
    muzzle.flashSeconds = std::numeric_limits<float>::infinity();

    const std::string text = engine::WriteRecord(muzzle);
    const auto read = engine::ReadRecord<Muzzle>(text);

    EXPECT_EQ(text, R"({"flashSeconds":null,"effect":"flash"})");
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->flashSeconds, 0.1f);
}

// Declares no fields of its own.
struct QuietMuzzle final : Muzzle
{
};

// Name lookup in QuietMuzzle finds Muzzle::DeclareFields, which takes a FieldTable<Muzzle>.
// FieldsOf therefore has to work with the base's table when it is asked for the derived class.
TEST(FieldTableInheritance, AClassWithoutDeclareFieldsOfItsOwnHasItsBasesFields)
{
    tests::CapturedLog log;
    QuietMuzzle muzzle;
    engine::FieldReadContext context(FileLabel, engine::FieldReadMode::Authored);

    engine::FieldsOf<QuietMuzzle>().Read(muzzle, Json::parse(R"({"flashSeconds": 0.3, "effect": "none"})"), context);

    EXPECT_TRUE(log.Messages(engine::LogLevel::Warning).empty()) << log.Messages(engine::LogLevel::Warning)[0];
    EXPECT_EQ(muzzle.flashSeconds, 0.3f);
    EXPECT_EQ(muzzle.effect, "none");
    EXPECT_EQ(engine::WriteRecord(muzzle), R"({"flashSeconds":0.3,"effect":"none"})");
}

// The target starts with defaults, so a declared field that Copy skipped would differ in the text.
// The remap is default-made and given no entries.
TEST(FieldTableCopy, CopiesEveryDeclaredField)
{
    const Loadout original = EveryFieldChanged();
    Loadout copy;
    const engine::ObjectRemap remap;

    engine::FieldsOf<Loadout>().Copy(original, copy, remap);

    EXPECT_EQ(Written(copy), Written(original));
}

// A colour of one byte per channel, as presets author them.
struct Badge
{
    // Four different numbers that none of the cases below reads, so an untouched default can be
    // told apart from a successful read.
    engine::Color32 rim{1, 2, 3, 4};

    static void DeclareFields(engine::FieldTable<Badge>& fields) { fields.Add("rim", &Badge::rim); }
};

// A warning is expected exactly when the case has no colour to read. For "#3ffffc" the bytes are
// 3f = 63, ff = 255 and fc = 252, and the missing alpha becomes 255. Channels may be written as
// 32.0 but not as 0.5, and they must lie between 0 and 255.
TEST(FieldTableAuthored, ByteColoursReadFromHexOrWholeChannelsAndRefuseAnythingElse)
{
    struct Case
    {
        const char* name;
        const char* document;
        std::optional<engine::Color32> read; // none: refused, the default stays
    };
    const Case cases[] = {
        {"HexWithAlpha", R"({"rim": "#FF000080"})", engine::Color32{255, 0, 0, 128}},
        {"HexWithoutAlphaIsOpaque", R"({"rim": "#3ffffc"})", engine::Color32{63, 255, 252, 255}},
        {"Channels", R"({"rim": [255, 0, 0, 200]})", engine::Color32{255, 0, 0, 200}},
        {"WholeNumbersWrittenWithAPoint", R"({"rim": [0.0, 0, 0, 32.0]})", engine::Color32{0, 0, 0, 32}},
        {"ChannelAbove255", R"({"rim": [256, 0, 0, 255]})", std::nullopt},
        {"NegativeChannel", R"({"rim": [0, -1, 0, 255]})", std::nullopt},
        {"FractionalChannel", R"({"rim": [0, 0, 0.5, 255]})", std::nullopt},
        {"ThreeChannels", R"({"rim": [0, 0, 0]})", std::nullopt},
        {"Name", R"({"rim": "red"})", std::nullopt},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Created anew in each round, so a warning from one case cannot satisfy the check of the
        // next.
        tests::CapturedLog log;
        engine::FieldReadContext context(FileLabel, engine::FieldReadMode::Authored);
        Badge badge;
        engine::FieldsOf<Badge>().Read(badge, Json::parse(c.document), context);
        EXPECT_EQ(badge.rim, c.read.value_or(Badge{}.rim));
        EXPECT_EQ(log.ContainsWarning("rim: bad value"), !c.read.has_value());
    }
}

TEST(FieldTableAuthored, ByteColoursAreWrittenAsTheirChannelsAndReadBack)
{
    Badge badge;
    badge.rim = {208, 39, 50, 255};

    const std::string text = engine::WriteRecord(badge);
    const auto read = engine::ReadRecord<Badge>(text);

    // Channels are written as whole numbers from 0 to 255, the same form that the authored list
    // accepts.
    EXPECT_NE(text.find("[208,39,50,255]"), std::string::npos) << text;
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->rim, badge.rim);
}

} // namespace
