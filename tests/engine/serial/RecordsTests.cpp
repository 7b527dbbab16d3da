/*
 * Stores a small settings struct as JSON text and reads it back, covering unusable text, partly
 * filled records, compact and indented layout, and the nesting limit. ReadRecord makes a new
 * record and returns an empty result on failure, while ReadRecordInto fills an existing one and
 * reports success as a bool. Errors are expected to carry the label given to the read but not the
 * stored text.
 */
#include "engine/serial/Records.h"

#include "engine/serial/Json.h"

#include "tests/support/CapturedLog.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace
{

// A settings record as the preferences store keeps it.
struct SettingsRecord
{
    float musicVolume = 1.0f;
    float soundVolume = 1.0f;
    std::string language = "en";

    static void DeclareFields(engine::FieldTable<SettingsRecord>& fields)
    {
        // Both ends belong to the range: the tests store 1.0 and 0.0 and expect them back.
        fields.Add("musicVolume", &SettingsRecord::musicVolume).Range(0.0f, 1.0f);
        fields.Add("soundVolume", &SettingsRecord::soundVolume).Range(0.0f, 1.0f);
        fields.Add("language", &SettingsRecord::language);
    }
};

// Holds plain pointers, so the text must outlive the test run; DeepRecord is a namespace-scope
// string for that reason.
struct UnreadableCase
{
    const char* name;
    const char* text;
};

void PrintTo(const UnreadableCase& unreadable, std::ostream* out)
{
    *out << unreadable.name;
}

// A stored record with a member nested far deeper than any record the game writes.
const std::string DeepRecord = R"({"language": "hunter2", "x": )" + std::string(100'000, '[') +
                               std::string(100'000, ']') + "}";

class UnreadableRecordTest : public ::testing::TestWithParam<UnreadableCase>
{
};

// Runs both ways of reading on the same text. The existing volume of 0.25 differs from the default
// 1.0, so a record that was reset before the failure was noticed would be caught.
TEST_P(UnreadableRecordTest, TextThatIsNotAJsonObjectGivesNoRecordAndLeavesAnExistingOneAlone)
{
    tests::CapturedLog log;
    SettingsRecord existing;
    existing.musicVolume = 0.25f;

    const auto read = engine::ReadRecord<SettingsRecord>(GetParam().text, "SettingsRawData");
    const bool populated = engine::ReadRecordInto(existing, GetParam().text, "SettingsRawData");

    EXPECT_FALSE(read.has_value());
    EXPECT_FALSE(populated);
    EXPECT_EQ(existing.musicVolume, 0.25f);
    // One error from each of the two calls; the ASSERT also protects the indexing below.
    ASSERT_EQ(log.Messages(engine::LogLevel::Error).size(), 2u);
    const std::string error = log.Messages(engine::LogLevel::Error)[0];
    EXPECT_EQ(error.rfind("SettingsRawData: ", 0), 0u) << error;
    EXPECT_EQ(error.find("hunter2"), std::string::npos) << "the stored text reached the log: " << error;
}

// "null" and the list are valid JSON but not objects, so parsing alone does not make a record.
// Several texts contain "hunter2", which the test looks for in the error message.
INSTANTIATE_TEST_SUITE_P(Records, UnreadableRecordTest,
                         ::testing::Values(UnreadableCase{"Empty", ""}, UnreadableCase{"Null", "null"},
                                           UnreadableCase{"List", R"(["hunter2"])"},
                                           UnreadableCase{"Truncated", R"({"password": "hunter2)"},
                                           UnreadableCase{"TrailingGarbage", R"({"language": "hunter2"} x)"},
                                           UnreadableCase{"NestedTooDeep", DeepRecord.c_str()}),
                         [](const ::testing::TestParamInfo<UnreadableCase>& testCase) {
                             return std::string(testCase.param.name);
                         });

TEST(JsonNesting, CountsListsAndObjectsOutsideStringsUpToTheLimit)
{
    // Builds depth opening brackets, the inner text and as many closing ones: nested(2, "x") is
    // [[x]].
    const auto nested = [](std::size_t depth, const std::string& inside) {
        return std::string(depth, '[') + inside + std::string(depth, ']');
    };
    struct Case
    {
        const char* name;
        std::string text;
        bool within;
    };
    // ObjectsCountToo opens one list, then MaxJsonNesting - 1 more, then an object, which makes
    // MaxJsonNesting + 1 levels. Its first bracket is left unclosed, so the answer must not depend
    // on balanced text. In the escaped quote case the string goes on after \", so the brackets and
    // braces behind it are plain characters.
    const Case cases[] = {
        {"AtTheLimit", nested(engine::MaxJsonNesting, ""), true},
        {"OneDeeper", nested(engine::MaxJsonNesting + 1, ""), false},
        {"ObjectsCountToo", "[" + nested(engine::MaxJsonNesting - 1, R"({"a":1})"), false},
        {"BracketsInAStringDoNotCount", nested(2, "\"" + std::string(200, '[') + "\""), true},
        {"AnEscapedQuoteDoesNotEndTheString", nested(1, R"("\"[[[[)" + std::string(200, '{') + "\""), true},
        {"SiblingsDoNotAddUp", std::string(3 * engine::MaxJsonNesting, ' ') + "[[],[],[]]", true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(engine::JsonNestingWithin(c.text), c.within);
    }
}

// The language starts as "de" rather than the default "en", which separates "left alone" from "set
// to the default". The unknown member must leave no log entry at any level.
TEST(Records, AStoredRecordFillsOnlyTheMembersItHasIntoTheExistingRecord)
{
    tests::CapturedLog log;
    SettingsRecord existing;
    existing.soundVolume = 0.5f;
    existing.language = "de";

    const bool populated =
        engine::ReadRecordInto(existing, R"({"musicVolume": 0.75, "addedInALaterVersion": true})", "SettingsRawData");

    EXPECT_TRUE(populated);
    EXPECT_EQ(existing.musicVolume, 0.75f);
    EXPECT_EQ(existing.soundVolume, 0.5f);
    EXPECT_EQ(existing.language, "de");
    EXPECT_TRUE(log.Entries().empty());
}

// A whole float keeps its decimal point, 1.0 and not 1, and 0.3f appears as 0.3 without the digits
// of its double value.
TEST(Records, WrittenRecordsAreCompactAndReadBackEqual)
{
    SettingsRecord settings;
    settings.musicVolume = 0.3f;
    settings.language = "pt-BR";

    const std::string text = engine::WriteRecord(settings);
    const auto read = engine::ReadRecord<SettingsRecord>(text);

    EXPECT_EQ(text, R"({"musicVolume":0.3,"soundVolume":1.0,"language":"pt-BR"})");
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->musicVolume, 0.3f);
    EXPECT_EQ(read->language, "pt-BR");
}

// The byte FF never occurs in valid UTF-8. It is expected to become U+FFFD, whose UTF-8 bytes are
// EF BF BD, and the letters around it stay.
TEST(Records, TextThatIsNotUtf8IsWrittenWithReplacementCharactersInsteadOfFailing)
{
    SettingsRecord settings;
    settings.language = "e\xff"
                        "n";

    const std::string text = engine::WriteRecord(settings);

    EXPECT_EQ(text, "{\"musicVolume\":1.0,\"soundVolume\":1.0,\"language\":\"e\xEF\xBF\xBDn\"}");
    EXPECT_TRUE(engine::ReadRecord<SettingsRecord>(text).has_value());
}

// Goes through the table's Write to get a JSON value and formats that with four blanks per level;
// the reader must not care about the layout.
TEST(Records, IndentedTextIsForPeopleAndReadsTheSame)
{
    SettingsRecord settings;
    settings.soundVolume = 0.0f;

    const std::string text = engine::ToIndentedText(engine::FieldsOf<SettingsRecord>().Write(settings));
    const auto read = engine::ReadRecord<SettingsRecord>(text);

    EXPECT_EQ(text, "{\n    \"musicVolume\": 1.0,\n    \"soundVolume\": 0.0,\n    \"language\": \"en\"\n}");
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->soundVolume, 0.0f);
}

} // namespace
