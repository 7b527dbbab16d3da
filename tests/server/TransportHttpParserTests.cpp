/*
 * Feeds raw bytes to the HTTP parser and checks what comes out: a finished request, a wish for
 * more bytes, or a failure with an HTTP status. The table cases run twice, once with the bytes in
 * one piece and once byte by byte, so a result may not depend on how the network splits them. The
 * stream tests then cover what one parser keeps between calls: pipelined requests, a header block
 * that grows without end, and the single 100 Continue answer. The order of calls is Append, then
 * Parse, and TakeRequest once Parse has returned Complete.
 */
#include "server/HttpParser.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

using zentu::server::HttpParser;
using Progress = HttpParser::Progress;

struct ParseCase
{
    const char* name;
    std::string bytes;
    Progress progress;
    // This and the members below have defaults, so a case that ends in NeedMore or Failed can stop
    // after the values that matter to it.
    int failureStatus = 0; // when failed
    std::string method = {};
    std::string path = {};
    std::string query = {};
    std::string body = {};
    bool keepAlive = true;
};

void PrintTo(const ParseCase& c, std::ostream* out)
{
    *out << c.name;
}

class HttpParserCaseTest : public ::testing::TestWithParam<ParseCase>
{
};

// Runs the parser over the bytes given all at once or one at a time; both must end the same way.
HttpParser ParseAll(const std::string& bytes, bool byteByByte, Progress& progress)
{
    HttpParser parser;
    progress = Progress::NeedMore;
    if (!byteByByte)
    {
        parser.Append(bytes);
        progress = parser.Parse();
        return parser;
    }
    for (const char c : bytes)
    {
        parser.Append(std::string(1, c));
        progress = parser.Parse();
        // Complete and Failed end the run, so later bytes are not appended. An oversized body, for
        // example, is refused at the blank line after its headers.
        if (progress != Progress::NeedMore)
            break;
    }
    return parser;
}

TEST_P(HttpParserCaseTest, ReadsTheRequestOrRefusesItWithTheRightStatus)
{
    const ParseCase& c = GetParam();
    for (const bool byteByByte : {false, true})
    {
        SCOPED_TRACE(byteByByte ? "arriving byte by byte" : "arriving at once");
        Progress progress{};
        HttpParser parser = ParseAll(c.bytes, byteByByte, progress);
        // Has to stop the test on a mismatch, since the branches below choose which parser calls
        // to make by this value.
        ASSERT_EQ(progress, c.progress);
        if (progress == Progress::Failed)
        {
            EXPECT_EQ(parser.FailureStatus(), c.failureStatus);
            EXPECT_FALSE(parser.FailureMessage().empty());
            // A failed parse has no request to compare, so the loop goes on to the next way of
            // delivery.
            continue;
        }
        if (progress != Progress::Complete)
            continue;
        const zentu::server::HttpRequest request = parser.TakeRequest();
        EXPECT_EQ(request.method, c.method);
        EXPECT_EQ(request.path, c.path);
        EXPECT_EQ(request.query, c.query);
        EXPECT_EQ(request.body, c.body);
        EXPECT_EQ(request.keepAlive, c.keepAlive);
    }
}

// The limits are probed from just outside. 1048577 is 1024 * 1024 + 1, and no body bytes follow,
// so the refusal has to come from the header alone. The 17000 filler bytes exceed 16 KiB, which is
// 16384. The huge Content-Length does not fit in 64 bits and must count as too large (413), not as
// malformed (400) or as a small wrapped number.
INSTANTIATE_TEST_SUITE_P(
    Requests, HttpParserCaseTest,
    ::testing::Values(
        ParseCase{"FormPost",
                  "POST /0-1-0/healthcheck HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: "
                  "application/x-www-form-urlencoded\r\nContent-Length: 9\r\n\r\ntoken=abc",
                  Progress::Complete, 0, "POST", "/0-1-0/healthcheck", "", "token=abc", true},
        ParseCase{"QueryIsSplitOff", "GET /__test/journal?since=4 HTTP/1.1\r\n\r\n", Progress::Complete, 0, "GET",
                  "/__test/journal", "since=4", "", true},
        ParseCase{"BareLineFeeds", "POST /a/b HTTP/1.1\nContent-Length: 2\n\nok", Progress::Complete, 0, "POST", "/a/b",
                  "", "ok", true},
        ParseCase{"Http10ClosesByDefault", "GET / HTTP/1.0\r\n\r\n", Progress::Complete, 0, "GET", "/", "", "", false},
        ParseCase{"Http10KeepAliveAsked", "GET / HTTP/1.0\r\nConnection: Keep-Alive\r\n\r\n", Progress::Complete, 0,
                  "GET", "/", "", "", true},
        ParseCase{"ConnectionCloseAsked", "GET / HTTP/1.1\r\nConnection: TE, close\r\n\r\n", Progress::Complete, 0,
                  "GET", "/", "", "", false},
        ParseCase{"BodyStillComing", "POST /a/b HTTP/1.1\r\nContent-Length: 10\r\n\r\nabc", Progress::NeedMore},
        ParseCase{"BodyOverOneMiB", "POST /a/b HTTP/1.1\r\nContent-Length: 1048577\r\n\r\n", Progress::Failed, 413},
        ParseCase{"HugeContentLength", "POST /a/b HTTP/1.1\r\nContent-Length: 99999999999999999999999\r\n\r\n",
                  Progress::Failed, 413},
        ParseCase{"ContentLengthNotANumber", "POST /a/b HTTP/1.1\r\nContent-Length: 12a\r\n\r\n", Progress::Failed,
                  400},
        ParseCase{"TwoDifferentContentLengths",
                  "POST /a/b HTTP/1.1\r\nContent-Length: 1\r\nContent-Length: 2\r\n\r\nab", Progress::Failed, 400},
        ParseCase{"ChunkedBody", "POST /a/b HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n", Progress::Failed,
                  501},
        ParseCase{"HeadOver16KiB", "GET / HTTP/1.1\r\nX-Filler: " + std::string(17000, 'x') + "\r\n\r\n",
                  Progress::Failed, 431},
        ParseCase{"NotHttp", "hello there\r\n\r\n", Progress::Failed, 400},
        ParseCase{"TargetNotAPath", "GET http://example.com/ HTTP/1.1\r\n\r\n", Progress::Failed, 400},
        ParseCase{"LaterHttpVersion", "GET / HTTP/2.0\r\n\r\n", Progress::Failed, 505},
        ParseCase{"HeaderWithoutColon", "GET / HTTP/1.1\r\nNoColonHere\r\n\r\n", Progress::Failed, 400},
        ParseCase{"FoldedHeader", "GET / HTTP/1.1\r\nX-A: 1\r\n  continued\r\n\r\n", Progress::Failed, 400}),
    [](const ::testing::TestParamInfo<ParseCase>& caseInfo) { return std::string(caseInfo.param.name); });

TEST(HttpParserStream, PipelinedRequestsComeOutInOrderWithTheirOwnBodies)
{
    HttpParser parser;
    parser.Append("POST /0-1-0/a HTTP/1.1\r\nContent-Length: 3\r\n\r\none"
                  "POST /0-1-0/b HTTP/1.1\r\nContent-Length: 3\r\n\r\ntwo"
                  "GET /c HTTP/1.1\r\n\r\n");
    std::vector<std::pair<std::string, std::string>> seen;
    // One Append holds three requests, so each TakeRequest must leave the bytes after its own body
    // in place for the next Parse. The loop ends when Parse finds nothing complete.
    while (parser.Parse() == Progress::Complete)
    {
        const zentu::server::HttpRequest request = parser.TakeRequest();
        seen.emplace_back(request.path, request.body);
    }
    const std::vector<std::pair<std::string, std::string>> expected{
        {"/0-1-0/a", "one"}, {"/0-1-0/b", "two"}, {"/c", ""}};
    EXPECT_EQ(seen, expected);
    // Tells a drained parser from one that still holds part of a request; the loop above would end
    // in both cases.
    EXPECT_TRUE(parser.IsIdle());
}

TEST(HttpParserStream, AHeadThatNeverEndsIsRefusedOnceOverTheLimit)
{
    HttpParser parser;
    parser.Append("GET / HTTP/1.1\r\n");
    Progress progress = parser.Parse();
    // Each line adds 10 + 100 + 2 = 112 bytes, so 200 rounds offer 22400 bytes, well past 16 KiB.
    // The cap keeps the test finite if the parser never refuses. Parse runs after each line
    // because the limit must act without the blank line that ends the headers.
    for (int i = 0; i < 200 && progress == Progress::NeedMore; ++i)
    {
        parser.Append("X-Filler: " + std::string(100, 'x') + "\r\n");
        progress = parser.Parse();
    }
    EXPECT_EQ(progress, Progress::Failed);
    EXPECT_EQ(parser.FailureStatus(), 431);
}

TEST(HttpParserStream, ContinueIsWantedOnceAndOnlyWhileTheBodyIsMissing)
{
    HttpParser waiting;
    waiting.Append("POST /a/b HTTP/1.1\r\nExpect: 100-continue\r\nContent-Length: 4\r\n\r\n");
    EXPECT_EQ(waiting.Parse(), Progress::NeedMore);
    // The first call uses up the wish, so a caller that polls after every Parse sends the interim
    // reply once.
    EXPECT_TRUE(waiting.TakeContinueRequest());
    EXPECT_FALSE(waiting.TakeContinueRequest()) << "asked to send 100 Continue twice";
    waiting.Append("abcd");
    EXPECT_EQ(waiting.Parse(), Progress::Complete);
    EXPECT_EQ(waiting.TakeRequest().body, "abcd");

    // With the body already in the buffer the client is not waiting, so the same Expect header
    // must raise no wish.
    HttpParser whole;
    whole.Append("POST /a/b HTTP/1.1\r\nExpect: 100-continue\r\nContent-Length: 4\r\n\r\nabcd");
    EXPECT_EQ(whole.Parse(), Progress::Complete);
    EXPECT_FALSE(whole.TakeContinueRequest()) << "the body is already here";
}

} // namespace
