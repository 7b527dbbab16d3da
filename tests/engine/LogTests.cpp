/*
 * Sends lines through the engine's log macros and checks what the attached sinks receive: text,
 * level, stack trace, order, completeness across threads and file format. Sinks are registered
 * with the global Log, so each test attaches its own and reads them back after logging. The last
 * tests cover number formatting under a foreign locale and, in debug builds, the failing
 * assertion.
 */
#include "engine/base/Assert.h"
#include "engine/base/Log.h"
#include "engine/base/LogSinks.h"

#include "tests/support/CapturedLog.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <locale>
#include <sstream>
#include <thread>
#include <vector>

namespace
{

// Arguments are joined without separators, so "tick " and 3 give "tick 3". An exception's context
// is put in front with a colon, and left out entirely when none is given.
TEST(Log, EveryLevelReachesTheSinksWithStackTextOnlyForProblems)
{
    tests::CapturedLog log;
    ENGINE_LOG("#Timer# tick ", 3);
    ENGINE_LOG_WARNING("low ammo ", 2.5);
    ENGINE_LOG_ERROR("no weapon");
    ENGINE_LOG_EXCEPTION(std::runtime_error("bad reply"), "Loading");
    ENGINE_LOG_EXCEPTION(std::runtime_error("no context"));

    const auto entries = log.Entries();
    ASSERT_EQ(entries.size(), 5u);
    EXPECT_EQ(entries[0].message, "#Timer# tick 3");
    EXPECT_EQ(entries[1].message, "low ammo 2.5");
    EXPECT_EQ(entries[3].message, "Loading: bad reply");
    EXPECT_EQ(entries[3].level, engine::LogLevel::Exception);
    EXPECT_EQ(entries[4].message, "no context");
    EXPECT_TRUE(entries[0].stackTrace.empty());
    EXPECT_TRUE(entries[1].stackTrace.empty());
    EXPECT_FALSE(entries[2].stackTrace.empty());
}

TEST(Log, RemovedSinksHearNothingMoreAndASinkMayRemoveItselfWhileWriting)
{
    class SelfRemoving final : public engine::ILogSink
    {
    public:
        void Write(const engine::LogEntry&) override
        {
            ++writes;
            // Removes the sink from within its own call, so the log must cope with its list of
            // sinks changing during a write.
            engine::Log::RemoveSink(id);
        }
        engine::Log::SinkId id = 0;
        int writes = 0;
    };
    tests::CapturedLog log;
    auto sink = std::make_shared<SelfRemoving>();
    // The id is known only after registration, so nothing may be logged between adding the sink
    // and this assignment.
    sink->id = engine::Log::AddSink(sink);

    ENGINE_LOG("first");
    ENGINE_LOG("second");

    EXPECT_EQ(sink->writes, 1);
    EXPECT_EQ(log.Messages(engine::LogLevel::Log), (std::vector<std::string>{"first", "second"}));
}

// Lines of different threads may mix, but none may be lost or torn: 8 times 200 makes 1600, and
// each thread's own lines must keep their order.
TEST(Log, LinesFromManyThreadsAllArriveWhole)
{
    tests::CapturedLog log;
    constexpr int Threads = 8;
    constexpr int LinesEach = 200;
    std::vector<std::thread> writers;
    for (int t = 0; t < Threads; ++t)
    {
        writers.emplace_back([t] {
            for (int i = 0; i < LinesEach; ++i)
                ENGINE_LOG("thread ", t, " line ", i);
        });
    }
    for (auto& writer : writers)
        writer.join();

    const auto lines = log.Messages(engine::LogLevel::Log);
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(Threads * LinesEach));
    std::vector<int> perThread(Threads, 0);
    for (const auto& line : lines)
    {
        int thread = -1;
        int index = -1;
        ASSERT_EQ(std::sscanf(line.c_str(), "thread %d line %d", &thread, &index), 2) << line;
        // The counter holds the next index due from that thread. The assertion before it
        // guarantees that the thread number was read and is no longer -1.
        EXPECT_EQ(index, perThread[static_cast<std::size_t>(thread)]++) << "lines of one thread out of order";
    }
}

TEST(Log, FileSinkKeepsEveryLineWithItsLevel)
{
    const std::string path = ::testing::TempDir() + "zentu-log-test.log";
    std::remove(path.c_str());
    {
        auto sink = std::make_shared<engine::FileLogSink>(path);
        ASSERT_TRUE(sink->IsOpen());
        const auto id = engine::Log::AddSink(sink);
        ENGINE_LOG("started");
        ENGINE_LOG_WARNING("slow frame");
        engine::Log::RemoveSink(id);
    }
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    EXPECT_EQ(text.str(), "[Log] started\n[Warning] slow frame\n");
    std::remove(path.c_str());
}

TEST(Log, NumbersAreWrittenTheSameWayInEveryLocale)
{
    // A locale that writes "1.234.567" and "0,5", as many players' devices do.
    struct CommaDecimals final : std::numpunct<char>
    {
        char do_decimal_point() const override { return ','; }
        char do_thousands_sep() const override { return '.'; }
        std::string do_grouping() const override { return "\3"; }
    };
    // The locale takes ownership of the facet, so it is not deleted here. The previous locale is
    // restored before the check, so that other tests do not run with comma decimals.
    const std::locale previous = std::locale::global(std::locale(std::locale::classic(), new CommaDecimals));
    const std::string text = engine::Concat(1234567, " ", 0.5f, " ", -2.25);
    std::locale::global(previous);

    EXPECT_EQ(text, "1234567 0.5 -2.25");
}

#ifndef NDEBUG
TEST(AssertDeathTest, ABrokenInvariantStopsADebugBuild)
{
    // This style runs the death test in a freshly started process instead of a bare fork, which is
    // unreliable once threads exist.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH((void)ENGINE_ASSERT(1 + 1 == 3, "arithmetic"), "");
}
#endif

} // namespace
