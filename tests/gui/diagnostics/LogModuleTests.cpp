/*
 * Writes lines to the engine log from one or several threads and checks what the log module makes
 * of them: the type and colour it gives, how many it keeps, which values it blanks and when it
 * tells its listeners. Start loads the scene and runs the first frame, and capture begins only
 * then, so it has to come before the lines a test wants to find. A line from the main thread is
 * stored and announced inside the logging call; lines from other threads are stored at once but
 * announced in the next world step.
 */
#include "gui/diagnostics/LogModule.h"

#include "tests/core/CoreTestWorld.h"
#include "tests/core/SkeletonTestTypes.h"
#include "tests/gui/ColorPrinting.h"

#include "engine/base/Log.h"
#include "engine/math/Color.h"
#include "engine/serial/CompositeFormat.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace
{

using Entries = std::vector<std::shared_ptr<zentu::LogModule::LogEntry>>;

// The core scene with the log module first in its module list, started for one frame so that the module runs its
// Init, as in the game; the module is got from the core scene's context.
class LogModuleTest : public ::testing::Test
{
protected:
    // The cap is set while the scene is being built, before the step that runs Init. A missing
    // module throws, since a fatal ASSERT can only be used in a function returning void.
    zentu::LogModule& Start(int maxLogEntryCount = 500)
    {
        tests::LoadCoreScene(*m_World, [maxLogEntryCount](tests::CoreSceneParts& core) {
            core.AddGameModule<zentu::LogModule>("LogModule").m_MaxLogEntryCount = maxLogEntryCount;
        });
        zentu::LogModule* module = m_World->TryResolveInCoreScene<zentu::LogModule>();
        if (module == nullptr)
            throw std::logic_error("the module manager did not bind the log module");
        m_World->Step();
        EXPECT_TRUE(module->WasInitialized());
        return *module;
    }

    static std::vector<std::string> Messages(const Entries& entries)
    {
        std::vector<std::string> messages;
        for (const auto& entry : entries)
            messages.push_back(entry->message());
        return messages;
    }

    // Held by pointer so that a test can end the game early, while another thread is still
    // logging.
    std::unique_ptr<tests::CoreTestWorld> m_World = std::make_unique<tests::CoreTestWorld>();
};

// One line to log with what the module should make of it; the name only labels a failure.
struct TypeCase
{
    const char* name;
    engine::LogLevel level;
    std::string message;
    std::string type;
    engine::Color32 color;
};

TEST_F(LogModuleTest, EachLineIsTypedByItsTagOrItsLevelAndColouredByTheType)
{
    // Fills the placeholder {0}, so the first case logs "#Energy# Add energy 5".
    const engine::FormatArg energy[] = {5};
    // A tag counts only if the line starts with a hash and has a closing one; otherwise the name
    // of the level is the type. A tag equal to a level's name takes that level's colour, and other
    // tags are coloured by a hash over UTF-16 units. The last two cases pin this down: the
    // accented letter is two bytes in UTF-8 but one unit, and the character above the basic plane
    // is four bytes but two units.
    const TypeCase cases[] = {
        {"TaggedLineKeepsItsTagInTheMessage",
         engine::LogLevel::Log,
         engine::TryFormatComposite("#Energy# Add energy {0}", energy).text,
         "Energy",
         {66, 36, 204, 255}},
        {"TagColourIsTheTagsHash", engine::LogLevel::Warning, "#abc# text", "abc", {170, 50, 134, 255}},
        {"TagSpellingALevelTakesItsColour", engine::LogLevel::Log, "#Error# not really", "Error", {204, 0, 0, 255}},
        {"TwoHashesAreTheEmptyTag", engine::LogLevel::Log, "## nothing between", "", {254, 22, 42, 255}},
        {"LoneHashTakesTheLevel", engine::LogLevel::Warning, "#no closing hash", "Warning", {255, 235, 4, 255}},
        {"HashInsideIsNoTag", engine::LogLevel::Log, "say #abc# later", "Log", {255, 255, 255, 255}},
        {"EmptyMessageTakesTheLevel", engine::LogLevel::Log, "", "Log", {255, 255, 255, 255}},
        {"UntaggedError", engine::LogLevel::Error, "it broke", "Error", {204, 0, 0, 255}},
        {"UntaggedAssert", engine::LogLevel::Assert, "it broke", "Assert", {255, 127, 0, 255}},
        {"UntaggedException", engine::LogLevel::Exception, "it threw", "Exception", {125, 0, 204, 255}},
        {"TagHashReadsUtf16Units",
         engine::LogLevel::Log,
         "#\xC3\xA9t\xC3\xA9# summer",
         "\xC3\xA9t\xC3\xA9",
         {154, 148, 251, 255}},
        {"CharacterAboveTheBasicPlaneCountsTwoUnits",
         engine::LogLevel::Log,
         "#a\xF0\x9F\x98\x80# smile",
         "a\xF0\x9F\x98\x80",
         {60, 117, 16, 255}},
    };
    zentu::LogModule& module = Start();
    for (const TypeCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        engine::Log::Write(c.level, c.message, "at Caller()\n");
        // Holding the list keeps the entry used below alive. The line is last in it without a
        // step, because it was logged on the main thread.
        const Entries entries = module.logEntries();
        ASSERT_FALSE(entries.empty());
        const zentu::LogModule::LogEntry& entry = *entries.back();
        EXPECT_EQ(entry.message(), c.message);
        EXPECT_EQ(entry.stackTrace(), "at Caller()\n");
        EXPECT_EQ(entry.type(), c.type);
        EXPECT_EQ(engine::ToColor32(entry.color()), c.color);
        EXPECT_EQ(entry.height, -1.0f) << "no viewer has measured it";
    }
}

TEST_F(LogModuleTest, KeepsOnlyTheMostRecentLinesOldestFirst)
{
    zentu::LogModule& module = Start();
    for (int i = 1; i <= 501; ++i)
        ENGINE_LOG("line ", i);

    const std::vector<std::string> messages = Messages(module.logEntries());
    ASSERT_EQ(messages.size(), 500u) << "the 501st line takes the place of the oldest";
    EXPECT_EQ(messages.front(), "line 2");
    EXPECT_EQ(messages.back(), "line 501");
}

TEST_F(LogModuleTest, ListsTheTypesInTheOrderTheyFirstAppear)
{
    // The four lines below fill a cap of 4 exactly. Anything logged during the start is pushed out
    // and the expected list can be exact; "again" repeats the type Log and adds no entry.
    zentu::LogModule& module = Start(4);
    ENGINE_LOG("first");
    ENGINE_LOG_WARNING("careful");
    ENGINE_LOG("again");
    ENGINE_LOG("#Hero# levelled up");

    EXPECT_EQ(module.logTypes(), (std::vector<std::string>{"Log", "Warning", "Hero"}));
}

TEST_F(LogModuleTest, KeepsNothingLoggedBeforeItStarted)
{
    tests::LoadCoreScene(*m_World,
                         [](tests::CoreSceneParts& core) { core.AddGameModule<zentu::LogModule>("LogModule"); });
    zentu::LogModule* module = m_World->TryResolveInCoreScene<zentu::LogModule>();
    ASSERT_NE(module, nullptr);
    // The module is already bound at this point but its first frame has not run.
    ENGINE_LOG("#Early# before the modules start");
    EXPECT_TRUE(module->logEntries().empty());

    m_World->Step();
    ENGINE_LOG("#Late# after");
    const std::vector<std::string> types = module->logTypes();
    // Counts single types instead of comparing the whole list, because the step may have logged
    // lines of its own.
    EXPECT_EQ(std::count(types.begin(), types.end(), "Early"), 0);
    EXPECT_EQ(std::count(types.begin(), types.end(), "Late"), 1);
}

TEST_F(LogModuleTest, BlanksTheSecretsOfAQuotedReply)
{
    zentu::LogModule& module = Start();
    // One secret sits at the top level and the other inside a nested object; the plain id next to
    // them has to survive.
    ENGINE_LOG(R"(#PLENK# Server reponse: {"id": 1, "token": "tok-3141", "player": {"hashedId": "hid-2718"}})");
    // The same rule for form text, where the value ends at the ampersand and the next field stays
    // readable.
    ENGINE_LOG_ERROR("register failed for guest?password=pw-1618&name=Guest");

    const Entries entries = module.logEntries();
    ASSERT_GE(entries.size(), 2u);
    // The two lines are the newest entries, so they are addressed from the end, whatever was
    // logged before them.
    const std::string& reply = entries[entries.size() - 2]->message();
    const std::string& form = entries.back()->message();
    EXPECT_EQ(entries[entries.size() - 2]->type(), "PLENK");
    EXPECT_EQ(reply.find("tok-3141"), std::string::npos) << reply;
    EXPECT_EQ(reply.find("hid-2718"), std::string::npos) << reply;
    EXPECT_NE(reply.find(R"("id": 1)"), std::string::npos) << "only the secrets go: " << reply;
    EXPECT_EQ(form.find("pw-1618"), std::string::npos) << form;
    EXPECT_NE(form.find("name=Guest"), std::string::npos) << form;
}

TEST_F(LogModuleTest, AnnouncesMainThreadLinesAtOnceAndHandlersMayLogAndRead)
{
    zentu::LogModule& module = Start();
    int calls = 0;
    bool inHandler = false;
    std::size_t seen = 0;
    const auto handler = module.logsUpdated().Add([&] {
        ++calls;
        // Logging inside the handler calls the handler again. This flag stops it at the second
        // level: the outer line makes call 1, the handler's own line makes call 2, and that one
        // returns here.
        if (inHandler)
            return;
        inHandler = true;
        ENGINE_LOG("#Viewer# rebuilt");
        // Reading the entries here would hang if the module still held a plain mutex during the
        // announcement. The count already includes the line just logged.
        seen = module.logEntries().size();
        inHandler = false;
    });

    ENGINE_LOG("#Hero# levelled up");
    EXPECT_EQ(calls, 2) << "once for the line, once for the handler's own line";
    const Entries entries = module.logEntries();
    ASSERT_GE(entries.size(), 2u);
    EXPECT_EQ(entries.back()->message(), "#Viewer# rebuilt") << "no lock is held while a handler runs";
    EXPECT_EQ(seen, entries.size());
    // The handler refers to local variables, so it has to be removed before they go out of scope.
    module.logsUpdated().Remove(handler);
}

TEST_F(LogModuleTest, LinesFromFourThreadsAtOnceAreAllCapturedWithinTheCapAndAnnouncedOnTheMainThread)
{
    constexpr int Threads = 4;
    constexpr int LinesPerThread = 1000;
    constexpr int Cap = 100;
    zentu::LogModule& module = Start(Cap);
    const std::thread::id mainThread = std::this_thread::get_id();
    int calls = 0;
    bool offMainThread = false;
    const auto handler = module.logsUpdated().Add([&] {
        ++calls;
        // Once set, the flag stays set, so a single call on a wrong thread is enough to fail the
        // check.
        offMainThread = offMainThread || std::this_thread::get_id() != mainThread;
    });

    std::atomic<int> running{Threads};
    std::vector<std::thread> threads;
    for (int t = 0; t < Threads; ++t)
    {
        // The thread number is copied because the loop goes on changing it; the shared counter is
        // taken by reference and drops by one as each writer finishes.
        threads.emplace_back([t, &running] {
            for (int i = 0; i < LinesPerThread; ++i)
                engine::Log::Write(engine::LogLevel::Log, "#T" + std::to_string(t) + "# " + std::to_string(i));
            --running;
        });
    }
    // The viewers read while the lines come in.
    while (running.load() > 0)
    {
        // The cap has to hold at every moment, not only once the writers are done: 4000 lines pass
        // through a list of 100.
        EXPECT_LE(module.logEntries().size(), static_cast<std::size_t>(Cap));
        (void)module.logTypes();
    }
    for (std::thread& thread : threads)
        thread.join();

    EXPECT_EQ(calls, 0) << "no handler runs on the threads that logged";
    m_World->Step();
    // However many lines were waiting, they lead to one call.
    EXPECT_EQ(calls, 1) << "the main thread hears once of everything that came meanwhile";
    EXPECT_FALSE(offMainThread);

    const Entries entries = module.logEntries();
    ASSERT_EQ(entries.size(), static_cast<std::size_t>(Cap));
    // The most recent lines are kept: of each thread, none or an unbroken run up to its last line, in order.
    std::vector<std::vector<int>> kept(Threads);
    for (const auto& entry : entries)
    {
        ASSERT_EQ(entry->type().size(), 2u) << entry->message();
        // For "#T2# 37" the type is "T2", so its second character gives thread 2, and skipping the
        // five characters of "#T2# " leaves 37. This works while thread numbers have a single
        // digit.
        const int thread = entry->type()[1] - '0';
        ASSERT_TRUE(thread >= 0 && thread < Threads) << entry->message();
        kept[thread].push_back(std::stoi(entry->message().substr(5)));
    }
    for (int t = 0; t < Threads; ++t)
    {
        SCOPED_TRACE("thread " + std::to_string(t));
        // With three lines kept from a thread the expected numbers are 1000 - 3 = 997, then 998
        // and 999. A thread with none left passes without a check.
        for (std::size_t i = 0; i < kept[t].size(); ++i)
            EXPECT_EQ(kept[t][i], LinesPerThread - static_cast<int>(kept[t].size() - i));
    }
    module.logsUpdated().Remove(handler);
}

TEST_F(LogModuleTest, LinesStillComingFromAnotherThreadWhenTheGameEndsAreDropped)
{
    (void)Start(10);
    std::atomic<bool> stop{false};
    std::atomic<int> written{0};
    std::thread writer([&] {
        while (!stop.load())
        {
            ENGINE_LOG("#Worker# busy");
            ++written;
        }
    });
    // Waits until the writer is certainly in the middle of logging before the world is torn down.
    while (written.load() < 100)
        std::this_thread::yield();
    m_World.reset();
    const int before = written.load();
    // Another hundred lines have to get through after the module is gone. The test has no
    // expectation of its own: it passes if the writer can go on and the end is reached.
    while (written.load() < before + 100)
        std::this_thread::yield();
    stop.store(true);
    // The writer refers to the two local atomics, so it has to finish before the test returns.
    writer.join();
}

TEST_F(LogModuleTest, SendingWithoutAHookDoesNothingAndWithOneRunsIt)
{
    zentu::LogModule& module = Start();
    // With no hook set the call must simply return and leave the id empty.
    module.SendLogs();
    EXPECT_TRUE(module.logId.empty());

    int sends = 0;
    module.sendLogsAction = [&] {
        ++sends;
        // The id is written by the hook, so the value checked below shows that SendLogs ran it and
        // did not overwrite its result.
        module.logId = "sent-1";
    };
    module.SendLogs();
    EXPECT_EQ(sends, 1);
    EXPECT_EQ(module.logId, "sent-1");
}

} // namespace
