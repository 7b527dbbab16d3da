/*
 * Checks the form codec in three ways. Bodies from a table of named cases must decode to exact
 * field lists, malformed bodies must be refused with an error that leaves out the submitted value,
 * and a list of awkward fields must survive Encode followed by Decode. The comparisons are on
 * whole lists, so order, duplicates and empty values count as much as the text itself.
 */
#include "server/FormCodec.h"

#include <gtest/gtest.h>

namespace
{

using zentu::server::FormCodec;
using zentu::server::FormFields;

struct DecodeCase
{
    const char* name;
    const char* body;
    FormFields fields;
};

// GoogleTest finds this by argument-dependent lookup and prints the case name in failures instead
// of the raw bytes of the struct.
void PrintTo(const DecodeCase& c, std::ostream* out)
{
    *out << c.name;
}

class FormDecodeTest : public ::testing::TestWithParam<DecodeCase>
{
};

TEST_P(FormDecodeTest, GivesTheFieldsInTheOrderSent)
{
    const DecodeCase& c = GetParam();
    std::string error;
    const std::optional<FormFields> fields = FormCodec::Decode(c.body, error);
    // Has to be an ASSERT: the next line dereferences the optional, which is undefined when Decode
    // refused the body.
    ASSERT_TRUE(fields.has_value()) << error;
    EXPECT_EQ(*fields, c.fields);
}

INSTANTIATE_TEST_SUITE_P(
    Bodies, FormDecodeTest,
    ::testing::Values(DecodeCase{"Empty", "", {}},
                      DecodeCase{"PlusAndEscapes", "a=x+y%21&b=%E2%82%AC", {{"a", "x y!"}, {"b", "\xE2\x82\xAC"}}},
                      DecodeCase{"LowerCaseHex", "a=%2f%2F", {{"a", "//"}}},
                      DecodeCase{"DuplicatesKeptInOrder", "b=2&a=1&b=3", {{"b", "2"}, {"a", "1"}, {"b", "3"}}},
                      DecodeCase{"NameWithoutValue", "flag&x=", {{"flag", ""}, {"x", ""}}},
                      DecodeCase{"EmptyPairsSkipped", "&a=1&&", {{"a", "1"}}},
                      DecodeCase{"EqualsInsideValue", "k=a=b", {{"k", "a=b"}}},
                      DecodeCase{"EscapedSeparators",
                                 "buffer=%5B%7B%22Item1%22%3A%22a%26b%3Dc%22%7D%5D",
                                 {{"buffer", R"([{"Item1":"a&b=c"}])"}}}),
    [](const ::testing::TestParamInfo<DecodeCase>& caseInfo) { return std::string(caseInfo.param.name); });

TEST(FormDecodeRefusal, MalformedEscapesAndNonUtf8AreRefusedWithoutEchoingTheValue)
{
    const struct
    {
        const char* name;
        const char* body;
    } cases[] = {
        {"PercentAtEnd", "token=secretvalue%"},     {"OneHexDigit", "token=secretvalue%4"},
        {"NotHex", "token=secretvalue%zz"},         {"BadEscapeInName", "tok%Gen=secretvalue"},
        {"InvalidUtf8", "token=secretvalue%C3%28"}, {"Surrogate", "token=secretvalue%ED%A0%80"},
        {"Overlong", "token=secretvalue%C0%AF"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::string error;
        EXPECT_FALSE(FormCodec::Decode(c.body, error).has_value());
        EXPECT_NE(error.find("not a form"), std::string::npos) << error;
        EXPECT_EQ(error.find("secretvalue"), std::string::npos) << "the refusal repeats the value: " << error;
    }
}

TEST(FormEncode, WhatIsEncodedDecodesToTheSameFields)
{
    // The second field carries the separators, the plus and the percent sign as data. The last has
    // an empty name but a value, so its pair must not be dropped as an empty one is.
    const FormFields fields{{"buffer", R"([{"Item1":"evolvehero","Item2":{"heroId":"Vanguard"}}])"},
                            {"password", "p w&=+%?"},
                            {"name", "Gu\xC3\xA9st \xE2\x82\xAC"},
                            {"", "empty name"}};
    const std::string body = FormCodec::Encode(fields);
    std::string error;
    EXPECT_EQ(FormCodec::Decode(body, error), fields) << error;
}

} // namespace
