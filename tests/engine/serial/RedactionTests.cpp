/*
 * Checks that engine::RedactSecrets blanks the values of secret members and fields in JSON
 * replies, form bodies, error messages, truncated text and text quoted inside strings. Each case
 * pairs an input with its exact output, so lost layout, changed digits or altered invalid bytes
 * fail as surely as a secret left in place. One parameterized test runs the suites of short cases,
 * and a separate loop runs the very deep documents.
 */
#include "engine/serial/Redaction.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <ostream>
#include <string>
#include <vector>

namespace
{

// The two texts are owned strings, unlike the name, because some of them are put together at run
// time by Nested or by concatenation.
struct RedactionCase
{
    const char* name;
    std::string text;
    // The whole output, not a fragment. For a text without secrets it equals the input.
    std::string expected;
};

// Lets GoogleTest show a case by its name in listings and failures, in place of a dump of the
// struct with its long texts.
void PrintTo(const RedactionCase& redaction, std::ostream* out)
{
    *out << redaction.name;
}

// Shared by the suites as their name generator. GoogleTest accepts letters, digits and underscores
// here and wants each name once per suite; the same name may return in another suite, as
// NamesThatOnlyLookAlike does.
std::string CaseName(const ::testing::TestParamInfo<RedactionCase>& testCase)
{
    return testCase.param.name;
}

// Nested(2, "1") gives [[1]]. The depth counts the lists alone, so an object passed as the inner
// text adds one more level.
std::string Nested(std::size_t depth, const std::string& inner)
{
    return std::string(depth, '[') + inner + std::string(depth, ']');
}

// Carries no state; the suites differ in their data alone. A new spelling of a secret needs just
// another case in the suite that fits its kind of text.
class RedactionTest : public ::testing::TestWithParam<RedactionCase>
{
};

// Names must match whole and in exact case: "token" is blanked, "Token", "passwords" and "myToken"
// are not. A JSON value of any kind turns into an empty string, so "token": 12345 becomes "token":
// "". A form value is cut to nothing without quotes, so token=a%26b&level=3 becomes
// token=&level=3; the encoded %26 does not end it, the plain & does. A secret name in value
// position, as in "kind": "token", is left alone.
TEST_P(RedactionTest, SecretValuesAreBlankedAndTheRestKept)
{
    // The second check feeds the expected output back in and demands no change. For a truncated
    // reply this matters most: "token":"abcdef without its end becomes "token":"" with a closing
    // quote added, and the next pass must see a finished empty string there, not add another
    // quote.
    EXPECT_EQ(engine::RedactSecrets(GetParam().text), GetParam().expected);
    // A retry redacts its message again, with the reply inside it already redacted.
    EXPECT_EQ(engine::RedactSecrets(GetParam().expected), GetParam().expected);
}

// Replies as they come: every secret member at any depth becomes "", every other byte stays.
INSTANTIATE_TEST_SUITE_P(
    Json, RedactionTest,
    ::testing::Values(
        RedactionCase{"TopLevelMembersInTheirOrder", R"({"id": 7, "token": "abc", "name": "Ada", "password": "pw"})",
                      R"({"id": 7, "token": "", "name": "Ada", "password": ""})"},
        RedactionCase{"Nested", R"({"account": {"profile": {"hashedId": "h1", "level": 3}}})",
                      R"({"account": {"profile": {"hashedId": "", "level": 3}}})"},
        RedactionCase{"ObjectsInsideLists", R"([{"token": "a"}, [{"password": "b", "x": [1, {"hashedId": "c"}]}]])",
                      R"([{"token": ""}, [{"password": "", "x": [1, {"hashedId": ""}]}]])"},
        RedactionCase{"NonStringValuesBecomeEmptyStrings",
                      R"({"token": 12345, "password": null, "hashedId": {"part": "x"}, "keep": true})",
                      R"({"token": "", "password": "", "hashedId": "", "keep": true})"},
        RedactionCase{"EscapedSecret", R"({"token": "a\"b\\c\u00e9"})", R"({"token": ""})"},
        RedactionCase{"NamesThatOnlyLookAlike",
                      R"({"tokenType": "bearer", "myToken": "t", "Token": "T", "passwords": 2, "token": "x"})",
                      R"({"tokenType": "bearer", "myToken": "t", "Token": "T", "passwords": 2, "token": ""})"},
        RedactionCase{"SecretNameAsAValueIsNoMember", R"({"kind": "token", "list": ["password"]})",
                      R"({"kind": "token", "list": ["password"]})"},
        RedactionCase{"DocumentWithoutSecretsIsUnchanged", "{ \"coins\" : 1e2,\n  \"name\" : \"Ada\" }",
                      "{ \"coins\" : 1e2,\n  \"name\" : \"Ada\" }"},
        RedactionCase{"LayoutKept", "{\n  \"b\" : [ 1,2 ],\n  \"token\"\t:  \"s3cr3t\" ,\n  \"a\" : 0.50\n}\n",
                      "{\n  \"b\" : [ 1,2 ],\n  \"token\"\t:  \"\" ,\n  \"a\" : 0.50\n}\n"},
        RedactionCase{"LargeNumberKeepsItsDigits", R"({"token":"s3cr3t","gold":12345678901234567890123})",
                      R"({"token":"","gold":12345678901234567890123})"},
        RedactionCase{"RepeatedMembersStay", R"({"id":1,"id":2,"token":"s3cr3t","token":"again"})",
                      R"({"id":1,"id":2,"token":"","token":""})"}),
    CaseName);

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
        RedactionCase{"StrayQuoteInTheReason",
                      "Client-Server error.\nReason =  unexpected '\"' !\n\nFull response for devs = "
                      "{\"token\":\"s3cr3t\",\"id\":1}",
                      "Client-Server error.\nReason =  unexpected '\"' !\n\nFull response for devs = "
                      "{\"token\":\"\",\"id\":1}"},
        RedactionCase{"EscapedQuoteInsideTheSecret", R"(reply: {"token": "a\"b\\", "next": 1} end)",
                      R"(reply: {"token": "", "next": 1} end)"},
        RedactionCase{"NonStringValuesToTheirDelimiter", R"(x {"token": 123 , "password":true}, ["hashedId":null])",
                      R"(x {"token": "" , "password":""}, ["hashedId":""])"},
        RedactionCase{"ObjectValueToItsClosingBracket", R"(x {"token": {"a": "}", "b": [1]}, "keep": 2})",
                      R"(x {"token": "", "keep": 2})"},
        RedactionCase{"TruncatedReplyBlankedToTheEnd", R"({"status":200,"token":"abcdef)",
                      R"({"status":200,"token":"")"},
        RedactionCase{"TruncatedAfterTheColon", R"({"id":1,"password":)", R"({"id":1,"password":"")"},
        RedactionCase{"TruncatedSecretEndsAtItsLine", "{\"token\":\"abc\nSent again in 5 s",
                      "{\"token\":\"\"\nSent again in 5 s"},
        RedactionCase{"FormBody", "name=Ada&token=a%26b&password=p+w&hashedId=h&level=3",
                      "name=Ada&token=&password=&hashedId=&level=3"},
        RedactionCase{"FormFieldUpToABlank", "sent token=abc123 to the server", "sent token= to the server"},
        RedactionCase{"FormFieldUpToAQuote", R"(ref token=abc"x" done)", R"(ref token="x" done)"},
        RedactionCase{"FormNamesThatOnlyLookAlike", "myToken=1&tokenType=2&xtoken=3&Token=4&token_id=5",
                      "myToken=1&tokenType=2&xtoken=3&Token=4&token_id=5"},
        RedactionCase{"JsonNamesThatOnlyLookAlike", R"(err {"tokenType":"b","myToken":"t","Password":"P")",
                      R"(err {"tokenType":"b","myToken":"t","Password":"P")"},
        RedactionCase{"SecretNameAsAValueIsNoMember", R"(err {"kind":"token","x":"password"})",
                      R"(err {"kind":"token","x":"password"})"},
        RedactionCase{"InvalidUtf8IsKept", "\xC3(\xFF {\"token\":\"\xFE\xFF\"} \xC3",
                      "\xC3(\xFF {\"token\":\"\"} \xC3"}),
    CaseName);

// A member name may be spelled with escapes; the server reads "to\u006ben" as "token".
INSTANTIATE_TEST_SUITE_P(
    EscapedNames, RedactionTest,
    ::testing::Values(RedactionCase{"InAnErrorMessage", R"(Full response for devs = {"to\u006ben":"s3cr3t","id":1})",
                                    R"(Full response for devs = {"to\u006ben":"","id":1})"},
                      RedactionCase{"PasswordInAnErrorMessage",
                                    R"(Full response for devs = {"\u0070assword":"s3cr3t"})",
                                    R"(Full response for devs = {"\u0070assword":""})"},
                      RedactionCase{"HashedIdInATruncatedReply", R"({"id":1,"hashed\u0049d":"s3cr3t)",
                                    R"({"id":1,"hashed\u0049d":"")"},
                      RedactionCase{"DeepInsideLists", Nested(300, R"({"to\u006ben":"s3cr3t"})"),
                                    Nested(300, R"({"to\u006ben":""})")},
                      RedactionCase{"NamesThatOnlyLookAlike", R"({"tok\u0065ns":1,"\u0054oken":2,"token\u0000":3})",
                                    R"({"tok\u0065ns":1,"\u0054oken":2,"token\u0000":3})"}),
    CaseName);

// Replies that carry another text inside a string: a reply quoted as JSON text, or a form body.
INSTANTIATE_TEST_SUITE_P(
    TextInsideStrings, RedactionTest,
    ::testing::Values(
        RedactionCase{"ReplyQuotedInAReply", R"({"status":500,"data":"{\"token\":\"s3cr3t\"}"})",
                      R"({"status":500,"data":"{\"token\":\"\"}"})"},
        RedactionCase{"ReplyQuotedInAnErrorMessage", R"(Full response for devs = {"data":"{\"password\":\"s3cr3t\"}"})",
                      R"(Full response for devs = {"data":"{\"password\":\"\"}"})"},
        RedactionCase{"ReplyQuotedTwice", R"({"log":"{\"body\":\"{\\\"hashedId\\\":\\\"s3cr3t\\\",\\\"n\\\":1}\"}"})",
                      R"({"log":"{\"body\":\"{\\\"hashedId\\\":\\\"\\\",\\\"n\\\":1}\"}"})"},
        RedactionCase{"OtherEscapesKeptAsWritten", R"({"data":"{\"note\":\"caf\u00e9\\n\/\",\"token\":\"a\\\"b\"}\t"})",
                      R"({"data":"{\"note\":\"caf\u00e9\\n\/\",\"token\":\"\"}\t"})"},
        RedactionCase{"InvalidUtf8AroundAQuotedSecret", "{\"data\":\"\xFF{\\\"token\\\":\\\"\xFE\\\"}\"}",
                      "{\"data\":\"\xFF{\\\"token\\\":\\\"\\\"}\"}"},
        RedactionCase{"FormBodyInAReply", R"({"request":"name=Ada&token=s3cr3t"})", R"({"request":"name=Ada&token="})"},
        RedactionCase{"FormBodyAsTheWholeDocument", R"("name=Ada&password=s3cr3t")", R"("name=Ada&password=")"},
        RedactionCase{"FormValueEndsAtItsStringsQuote",
                      R"(Full response for devs = {"body":"token=s3cr3t","status":1})",
                      R"(Full response for devs = {"body":"token=","status":1})"}),
    CaseName);

// Uses depths at which code that called itself once per level would be likely to run out of stack,
// so the redactor has to keep track of nesting without deep recursion. Valid but extreme input
// must give the same result as shallow input.
TEST(Redaction, DeeplyNestedDocumentsAreBlanked)
{
    // Each object level costs six characters, five for {"a": and one for the closing brace, so
    // this depth yields a text of about 1.2 million characters.
    const std::size_t objectDepth = 200000;
    std::string deepObjects;
    // Each round opens an object whose single member holds the next one. The matching closing
    // braces are added where the cases are built.
    for (std::size_t level = 0; level < objectDepth; ++level)
        deepObjects += R"({"a":)";
    // The first two cases put the secret at the bottom, so the redactor has to get all the way
    // down. In the third the secret value is itself a million lists deep: its end has to be found
    // by matching brackets before the whole of it shrinks to "" and the "id" behind it is kept.
    const std::vector<RedactionCase> cases{
        {"Lists", Nested(1000000, R"({"token":"s3cr3t"})"), Nested(1000000, R"({"token":""})")},
        {"Objects", deepObjects + R"({"token":"s3cr3t"})" + std::string(objectDepth, '}'),
         deepObjects + R"({"token":""})" + std::string(objectDepth, '}')},
        {"SecretHoldingDeepLists", R"({"password":)" + Nested(1000000, "1") + R"(,"id":2})",
         R"({"password":"","id":2})"},
    };
    // A plain loop instead of another parameterized suite, so these huge texts exist only while
    // this test runs.
    for (const RedactionCase& deep : cases)
    {
        SCOPED_TRACE(deep.name);
        // Compares inside EXPECT_TRUE because EXPECT_EQ would print both strings on failure, here
        // more than a million characters each. The trace above supplies the case name instead.
        EXPECT_TRUE(engine::RedactSecrets(deep.text) == deep.expected);
    }
}

} // namespace
