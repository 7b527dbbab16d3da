#include "engine/base/Text.h"

#include <gtest/gtest.h>

#include <string_view>

namespace
{

TEST(Utf8Check, AcceptsWellFormedTextOnly)
{
    struct Case
    {
        const char* name;
        std::string_view text;
        bool valid;
    };
    const Case cases[] = {
        {"Empty", "", true},
        {"Ascii", "Guest 42", true},
        {"TwoThreeAndFourBytes", "\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x8E\xAE", true},
        {"LastCodePoint", "\xF4\x8F\xBF\xBF", true},
        {"OverlongTwoBytes", "\xC0\x80", false},
        {"OverlongThreeBytes", "\xE0\x80\x80", false},
        {"Surrogate", "\xED\xA0\x80", false},
        {"AboveLastCodePoint", "\xF4\x90\x80\x80", false},
        {"CutOff", "ok \xE2\x82", false},
        {"StrayContinuation", "\x80", false},
        {"AsciiWhereAContinuationMustBe", "\xC3(", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(engine::IsValidUtf8(c.text), c.valid);
    }
}

} // namespace
