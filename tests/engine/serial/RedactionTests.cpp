#include "engine/serial/Redaction.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace
{

struct RedactionCase
{
    const char* name;
    std::string text;
    std::string expected;
};

void PrintTo(const RedactionCase& redaction, std::ostream* out)
{
    *out << redaction.name;
}

class RedactionTest : public ::testing::TestWithParam<RedactionCase>
{
};

TEST_P(RedactionTest, SecretValuesAreBlankedAndTheRestKept)
{
    EXPECT_EQ(engine::RedactSecrets(GetParam().text), GetParam().expected);
}

// Whole JSON documents: every secret member at any depth becomes "", the rest is written back compact in order.
INSTANTIATE_TEST_SUITE_P(
    Json, RedactionTest,
    ::testing::Values(
        RedactionCase{"TopLevelMembersInTheirOrder", R"({"id": 7, "token": "abc", "name": "Ada", "password": "pw"})",
                      R"({"id":7,"token":"","name":"Ada","password":""})"},
        RedactionCase{"Nested", R"({"account": {"profile": {"hashedId": "h1", "level": 3}}})",
                      R"({"account":{"profile":{"hashedId":"","level":3}}})"},
        RedactionCase{"ObjectsInsideLists", R"([{"token": "a"}, [{"password": "b", "x": [1, {"hashedId": "c"}]}]])",
                      R"([{"token":""},[{"password":"","x":[1,{"hashedId":""}]}]])"},
        RedactionCase{"NonStringValuesBecomeEmptyStrings",
                      R"({"token": 12345, "password": null, "hashedId": {"part": "x"}, "keep": true})",
                      R"({"token":"","password":"","hashedId":"","keep":true})"},
        RedactionCase{"EscapedSecret", R"({"token": "a\"b\\c\u00e9"})", R"({"token":""})"},
        RedactionCase{"NamesThatOnlyLookAlike",
                      R"({"tokenType": "bearer", "myToken": "t", "Token": "T", "passwords": 2, "token": "x"})",
                      R"({"tokenType":"bearer","myToken":"t","Token":"T","passwords":2,"token":""})"},
        RedactionCase{"SecretNameAsAValueIsNoMember", R"({"kind": "token", "list": ["password"]})",
                      R"({"kind": "token", "list": ["password"]})"},
        RedactionCase{"DocumentWithoutSecretsIsUnchanged", "{ \"coins\" : 1e2,\n  \"name\" : \"Ada\" }",
                      "{ \"coins\" : 1e2,\n  \"name\" : \"Ada\" }"}),
    [](const ::testing::TestParamInfo<RedactionCase>& testCase) { return std::string(testCase.param.name); });

// Any other text: the secret values are blanked in place and every other byte stays.
INSTANTIATE_TEST_SUITE_P(
    Text, RedactionTest,
    ::testing::Values(
        RedactionCase{"Empty", "", ""},
        RedactionCase{"PlainTextWithoutSecrets", "Client-Server error.\nReason =  busy !",
                      "Client-Server error.\nReason =  busy !"},
        RedactionCase{"ErrorMessageQuotingAReply",
                      "Client-Server error.\nReason =  bad login !\n\nFull response for devs = "
                      "{\"status\":401, \"token\" : \"abc\", \"player\":{\"hashedId\":\"h\"}}",
                      "Client-Server error.\nReason =  bad login !\n\nFull response for devs = "
                      "{\"status\":401, \"token\" : \"\", \"player\":{\"hashedId\":\"\"}}"},
        RedactionCase{"EscapedQuoteInsideTheSecret", R"(reply: {"token": "a\"b\\", "next": 1} end)",
                      R"(reply: {"token": "", "next": 1} end)"},
        RedactionCase{"NonStringValuesToTheirDelimiter", R"(x {"token": 123 , "password":true}, ["hashedId":null])",
                      R"(x {"token": "" , "password":""}, ["hashedId":""])"},
        RedactionCase{"ObjectValueToItsClosingBracket", R"(x {"token": {"a": "}", "b": [1]}, "keep": 2})",
                      R"(x {"token": "", "keep": 2})"},
        RedactionCase{"TruncatedReplyBlankedToTheEnd", R"({"status":200,"token":"abcdef)",
                      R"({"status":200,"token":"")"},
        RedactionCase{"TruncatedAfterTheColon", R"({"id":1,"password":)", R"({"id":1,"password":"")"},
        RedactionCase{"FormBody", "name=Ada&token=a%26b&password=p+w&hashedId=h&level=3",
                      "name=Ada&token=&password=&hashedId=&level=3"},
        RedactionCase{"FormFieldUpToABlank", "sent token=abc123 to the server", "sent token= to the server"},
        RedactionCase{"FormNamesThatOnlyLookAlike", "myToken=1&tokenType=2&xtoken=3&Token=4&token_id=5",
                      "myToken=1&tokenType=2&xtoken=3&Token=4&token_id=5"},
        RedactionCase{"JsonNamesThatOnlyLookAlike", R"(err {"tokenType":"b","myToken":"t","Password":"P")",
                      R"(err {"tokenType":"b","myToken":"t","Password":"P")"},
        RedactionCase{"SecretNameAsAValueIsNoMember", R"(err {"kind":"token","x":"password"})",
                      R"(err {"kind":"token","x":"password"})"},
        RedactionCase{"InvalidUtf8IsKept", "\xC3(\xFF {\"token\":\"\xFE\xFF\"} \xC3",
                      "\xC3(\xFF {\"token\":\"\"} \xC3"}),
    [](const ::testing::TestParamInfo<RedactionCase>& testCase) { return std::string(testCase.param.name); });

TEST(Redaction, DeeplyNestedDocumentIsBlankedWithoutRewriting)
{
    const std::size_t depth = 100000;
    const std::string text = std::string(depth, '[') + R"({"token":"abc"})" + std::string(depth, ']');

    const std::string redacted = engine::RedactSecrets(text);

    EXPECT_EQ(redacted, std::string(depth, '[') + R"({"token":""})" + std::string(depth, ']'));
}

} // namespace
