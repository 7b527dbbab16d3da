/*
 * Checks engine::Task coroutines and the runtime that resumes them, with a test scene whose frames
 * advance only when a test asks. A task runs inside the call up to its first real wait; later
 * parts run in passes that Step drives, so each test can look at the state between finishing a
 * source and resuming its awaiters. Small helper coroutines turn waits and failures into journal
 * entries or strings. The tests cover ordering, failures with and without an awaiter, timed and
 * frame waits, posted work, and what happens to waiting coroutines when their world ends.
 */
#include "engine/async/Awaitables.h"
#include "engine/async/Task.h"
#include "engine/async/TaskCompletionSource.h"
#include "engine/async/WhenAll.h"
#include "engine/object/World.h"

#include "tests/support/CapturedLog.h"
#include "tests/support/TestScene.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace
{

using Journal = std::vector<std::string>;

// The journal is a reference and must outlive the task, since it is written again after the wait.
// The input task is taken by value, so the coroutine frame holds it while suspended.
engine::Task<int> AddAfter(Journal& journal, engine::Task<int> input, int add)
{
    journal.push_back("before wait");
    const int value = co_await input;
    journal.push_back("after wait");
    co_return value + add;
}

// The message is taken by value because it is read after the wait, when a temporary from the
// caller would already be gone.
engine::Task<> Fail(engine::Task<> after, std::string message)
{
    co_await after;
    throw std::runtime_error(message);
}

// Awaits a task and turns its failure into an ordinary result. Awaiting also counts as handling
// the failure, so it does not show up in the log as unhandled.
engine::Task<std::string> CatchMessage(engine::Task<> task)
{
    try
    {
        co_await task;
    }
    catch (const std::exception& failure)
    {
        co_return failure.what();
    }
    co_return "no failure";
}

TEST(Task, RunsSynchronouslyUpToItsFirstWaitAndResumesInTheNextPass)
{
    tests::TestScene scene;
    Journal journal;
    engine::TaskCompletionSource<int> source;

    engine::Task<int> task = AddAfter(journal, source.GetTask(), 1);
    EXPECT_EQ(journal, (Journal{"before wait"})) << "the start runs inside the call";
    EXPECT_FALSE(task.IsCompleted());

    // Finishing the source only makes the continuation ready. The next Step runs it and computes
    // 41 + 1.
    source.SetResult(41);
    EXPECT_EQ(journal.size(), 1u) << "a continuation never runs inside SetResult";

    scene.Step();
    EXPECT_EQ(journal, (Journal{"before wait", "after wait"}));
    ASSERT_TRUE(task.IsCompleted());
    EXPECT_EQ(task.Result(), 42);
    EXPECT_FALSE(task.CompletedSynchronously());
}

TEST(Task, AwaitingAFinishedTaskContinuesAtOnce)
{
    tests::TestScene scene;
    Journal journal;

    // The input is already finished, so the await does not suspend and the whole body runs inside
    // the call: 1 + 1 = 2 without a single Step.
    engine::Task<int> task = AddAfter(journal, engine::FromResult(1), 1);

    EXPECT_EQ(journal, (Journal{"before wait", "after wait"}));
    ASSERT_TRUE(task.IsCompleted());
    EXPECT_TRUE(task.CompletedSynchronously());
    EXPECT_EQ(task.Result(), 2);
}

TEST(Task, AwaitersOfOneTaskContinueInTheOrderTheyAwaited)
{
    tests::TestScene scene;
    Journal journal;
    engine::TaskCompletionSource<> source;
    // The captures of a coroutine lambda live in the lambda object and not in the coroutine frame.
    // It therefore needs a name that outlives the waits; calling a temporary lambda would leave
    // journal dangling on resume. The task and the name are parameters, so the frame has its own
    // copies.
    const auto waiter = [&journal](engine::Task<> task, std::string name) -> engine::Task<> {
        co_await task;
        journal.push_back(name);
    };

    auto first = waiter(source.GetTask(), "first");
    auto second = waiter(source.GetTask(), "second");
    auto third = waiter(source.GetTask(), "third");
    source.SetResult();
    scene.Step();

    EXPECT_EQ(journal, (Journal{"first", "second", "third"}));
}

TEST(Task, AFailureAwaitedTwiceReachesBothAwaitersAndIsNotReportedAsUnhandled)
{
    tests::CapturedLog log;
    {
        // The inner scope ends the tasks and the scene before the log is checked, so a failure
        // reported during their teardown would be caught too.
        tests::TestScene scene;
        engine::TaskCompletionSource<> gate;
        engine::Task<> failing = Fail(gate.GetTask(), "the download broke");

        auto first = CatchMessage(failing);
        auto second = CatchMessage(failing);
        gate.SetResult();
        // More than one pass is allowed, because the failing task has to resume and throw before
        // the two that await it can continue.
        scene.Step(3);

        ASSERT_TRUE(first.IsCompleted() && second.IsCompleted());
        EXPECT_EQ(first.Result(), "the download broke");
        EXPECT_EQ(second.Result(), "the download broke");
        // Reading the result of a failed task throws the stored exception again, even after two
        // awaiters have received it.
        EXPECT_THROW((void)failing.Result(), std::runtime_error);
    }
    EXPECT_FALSE(log.HasProblems()) << "an awaited failure is the awaiter's to report";
}

TEST(Task, AFailureNobodyAwaitsGoesToTheLog)
{
    tests::CapturedLog log;
    {
        tests::TestScene scene;
        engine::TaskCompletionSource<> gate;
        (void)Fail(gate.GetTask(), "nobody listens");
        // The task object was dropped above, yet its coroutine is still waiting on the gate. It
        // resumes here, throws, and has no awaiter to pass the failure to.
        gate.SetResult();
        scene.Step(2);
    }
    EXPECT_TRUE(log.Contains(engine::LogLevel::Exception, "Unhandled task failure: nobody listens"));
}

TEST(WhenAll, WaitsForEveryTaskThenFailsWithTheFirstFailureInListOrder)
{
    tests::CapturedLog log;
    {
        tests::TestScene scene;
        engine::TaskCompletionSource<> a;
        engine::TaskCompletionSource<> b;
        engine::TaskCompletionSource<> c;
        // The list order is a, b, c, while the failures arrive as c, then b. Since a succeeds, the
        // first failure in the list is b's, so the awaiter gets "second" although "third" came
        // earlier in time.
        engine::Task<> all = engine::WhenAll(std::vector<engine::Task<>>{a.GetTask(), b.GetTask(), c.GetTask()});
        auto message = CatchMessage(all);

        c.SetException(std::make_exception_ptr(std::runtime_error("third")));
        b.SetException(std::make_exception_ptr(std::runtime_error("second")));
        scene.Step();
        // Two failures are already known, but the combined task does not finish until a has
        // finished too.
        EXPECT_FALSE(all.IsCompleted()) << "one task is still running";

        a.SetResult();
        scene.Step();
        ASSERT_TRUE(message.IsCompleted());
        EXPECT_EQ(message.Result(), "second");
    }
    EXPECT_FALSE(log.HasProblems()) << "the failures are WhenAll's, and WhenAll's was awaited";
}

TEST(WhenAll, GivesTheValuesInListOrderAndFinishesAtOnceForAnEmptyList)
{
    tests::TestScene scene;
    engine::TaskCompletionSource<int> slow;
    auto all = engine::WhenAll(std::vector<engine::Task<int>>{slow.GetTask(), engine::FromResult(2)});
    // The slow task is first in the list but finishes last, and its value still comes first. No
    // Step follows: the combined task is complete once SetResult returns, unlike a coroutine,
    // which would wait for a pass.
    slow.SetResult(1);
    ASSERT_TRUE(all.IsCompleted());
    EXPECT_EQ(all.Result(), (std::vector<int>{1, 2}));

    EXPECT_TRUE(engine::WhenAll(std::vector<engine::Task<>>{}).IsCompleted());
}

struct WaitCase
{
    const char* name;
    float timeScale;
    engine::TaskRuntime::Clock clock;
    double waitSeconds;
    int framesUntilDone; // at 1/60 s per frame; 0 = never within the run
};

void PrintTo(const WaitCase& waitCase, std::ostream* out)
{
    *out << waitCase.name;
}

class TimedWait : public testing::TestWithParam<WaitCase>
{
};

TEST_P(TimedWait, ResumesAfterTheRightNumberOfFrames)
{
    const WaitCase& waitCase = GetParam();
    tests::TestScene scene;
    scene.GetTime().SetTimeScale(waitCase.timeScale);
    bool done = false;
    // Captures by reference and stays alive to the end of the test, which the coroutine needs when
    // it sets done after its wait.
    const auto wait = [&]() -> engine::Task<> {
        switch (waitCase.clock)
        {
        case engine::TaskRuntime::Clock::Scaled:
            co_await engine::WaitSeconds(waitCase.waitSeconds);
            break;
        case engine::TaskRuntime::Clock::Unscaled:
            co_await engine::WaitUnscaledSeconds(waitCase.waitSeconds);
            break;
        case engine::TaskRuntime::Clock::Real:
            co_await engine::WaitRealSeconds(waitCase.waitSeconds);
            break;
        }
        done = true;
    };

    auto task = wait();
    int frames = 0;
    // The limit of 600 frames is ten seconds at 1/60 s per frame, which ends the loop for a wait
    // that never finishes.
    while (!done && frames < 600)
    {
        scene.Step();
        ++frames;
    }

    if (waitCase.framesUntilDone == 0)
        EXPECT_FALSE(done) << "still waiting after " << frames << " frames";
    else
        EXPECT_EQ(frames, waitCase.framesUntilDone);
}

constexpr auto Scaled = engine::TaskRuntime::Clock::Scaled;
constexpr auto Unscaled = engine::TaskRuntime::Clock::Unscaled;
constexpr auto Real = engine::TaskRuntime::Clock::Real;

// Half a second at 1/60 s per frame is 30 frames. At half speed a frame adds only 1/120 s of
// scaled time, so the same wait takes 60; at scale zero it adds nothing and the scaled wait never
// ends. The other two clocks stay at 30 in both situations. A wait of zero still suspends and
// resumes in the next frame.
INSTANTIATE_TEST_SUITE_P(Task, TimedWait,
                         testing::Values(WaitCase{"GameSecondsAtFullSpeed", 1.0f, Scaled, 0.5, 30},
                                         WaitCase{"GameSecondsAtHalfSpeedTakeTwiceAsLong", 0.5f, Scaled, 0.5, 60},
                                         WaitCase{"GameSecondsNeverPassWhilePaused", 0.0f, Scaled, 0.5, 0},
                                         WaitCase{"UnscaledSecondsIgnoreTheTimeScale", 0.5f, Unscaled, 0.5, 30},
                                         WaitCase{"UnscaledSecondsPassWhilePaused", 0.0f, Unscaled, 0.5, 30},
                                         WaitCase{"RealSecondsIgnoreTheTimeScale", 0.5f, Real, 0.5, 30},
                                         WaitCase{"RealSecondsPassWhilePaused", 0.0f, Real, 0.5, 30},
                                         WaitCase{"AZeroWaitTakesOneFrame", 1.0f, Scaled, 0.0, 1}),
                         [](const testing::TestParamInfo<WaitCase>& testInfo) { return testInfo.param.name; });

TEST(Task, FrameWaitsConditionsAndTheEndOfFrameResumeInTheirPasses)
{
    tests::TestScene scene;
    Journal journal;
    bool open = false;
    const auto run = [&]() -> engine::Task<> {
        co_await engine::NextFrame();
        journal.push_back("frame " + std::to_string(scene.GetTime().FrameCount()));
        co_await engine::Frames(2);
        journal.push_back("frame " + std::to_string(scene.GetTime().FrameCount()));
        co_await engine::WaitUntil([&open] { return open; });
        journal.push_back("open");
        co_await engine::WaitWhile([&open] { return !open; }); // holds already: no wait
        co_await engine::EndOfFrame();
        journal.push_back("end of frame");
    };

    // Frame numbers are compared relative to this one, so the test does not depend on where the
    // count starts.
    const auto start = scene.GetTime().FrameCount();
    auto task = run();
    scene.Step(3);
    // The first wait ends in frame start + 1 and the two-frame wait in start + 3. The third Step
    // therefore leaves the coroutine waiting on the condition, which is still false.
    EXPECT_EQ(journal, (Journal{"frame " + std::to_string(start + 1), "frame " + std::to_string(start + 3)}));

    open = true;
    // One Step carries the coroutine through the condition, past a wait that is already satisfied,
    // and on to the end of the same frame, adding two entries to the earlier two.
    scene.Step();
    EXPECT_EQ(journal.size(), 4u) << "the condition and the end of that same frame";
    EXPECT_EQ(journal.back(), "end of frame");
    EXPECT_TRUE(task.IsCompleted());
}

TEST(Task, AConditionThatThrowsFailsTheWait)
{
    tests::TestScene scene;
    int reads = 0;
    const auto wait = [&]() -> engine::Task<> {
        co_await engine::WaitUntil([&reads]() -> bool {
            // The first read returns false so that the wait is really under way. The second one
            // throws, and the exception must leave through the co_await and fail the outer task
            // for CatchMessage to see.
            if (++reads > 1)
                throw std::runtime_error("condition broke");
            return false;
        });
    };
    auto message = CatchMessage(wait());
    scene.Step(2);
    ASSERT_TRUE(message.IsCompleted());
    EXPECT_EQ(message.Result(), "condition broke");
}

TEST(Task, FixedStepWaitsStopWhileTheTimeScaleIsZero)
{
    tests::TestScene scene;
    int steps = 0;
    const auto count = [&]() -> engine::Task<> {
        // This coroutine never returns; it stays suspended on the next fixed step until the scene
        // ends.
        for (;;)
        {
            co_await engine::NextFixedStep();
            ++steps;
        }
    };
    auto task = count();
    // 0.25 s holds ten fixed steps of 0.025 s, and the coroutine counts once in each.
    scene.Advance(0.25);
    EXPECT_EQ(steps, 10) << "a fixed step is 0.025 s";

    scene.GetTime().SetTimeScale(0.0f);
    scene.Advance(0.25);
    EXPECT_EQ(steps, 10);
}

TEST(TaskRuntime, PostedWorkRunsInTheNextPassNeverInline)
{
    tests::TestScene scene;
    engine::TaskRuntime& runtime = scene.GetWorld().Tasks();
    Journal journal;

    runtime.Post([&] {
        journal.push_back("first");
        // Posted while the queue is being run, so it waits for the following pass. If it ran in
        // the same pass, work that keeps posting itself would hold up the frame for ever.
        runtime.Post([&] { journal.push_back("posted while draining"); });
    });
    std::thread worker([&] { runtime.Post([&] { journal.push_back("from another thread"); }); });
    // Joining before the Step fixes the order of the queue and keeps the journal to one thread:
    // the worker only posts, and the posted work runs where Step is called.
    worker.join();
    EXPECT_TRUE(journal.empty());

    scene.Step();
    EXPECT_EQ(journal, (Journal{"first", "from another thread"}));
    scene.Step();
    EXPECT_EQ(journal.back(), "posted while draining");
}

TEST(TaskRuntime, PostedWorkThatThrowsIsLoggedAndTheWorkQueuedAfterItStillRuns)
{
    tests::CapturedLog log;
    tests::TestScene scene;
    engine::TaskRuntime& runtime = scene.GetWorld().Tasks();
    Journal journal;

    runtime.Post([&] { journal.push_back("before"); });
    runtime.Post([] { throw std::runtime_error("the save slot is gone"); });
    // A thrown value that is no std::exception must not stop the queue either. It is logged with a
    // fixed text in place of a message.
    runtime.Post([] { throw 7; });
    runtime.Post([&] { journal.push_back("after"); });
    scene.Step();

    EXPECT_EQ(journal, (Journal{"before", "after"}));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Exception, "Posted work failed: the save slot is gone"));
    EXPECT_TRUE(log.ContainsError("Posted work failed: an exception of unknown type"));
}

// Builds a chain of depth + 1 coroutines, each waiting on the one below. The innermost passes its
// value up and each level above adds 1, so depth 200 with the value 1 gives 201.
engine::Task<int> Deeper(engine::Task<int> innermost, int depth)
{
    if (depth == 0)
        co_return co_await innermost;
    co_return 1 + co_await Deeper(std::move(innermost), depth - 1);
}

TEST(Task, AChainOfAwaitsThatWaitsOnNoTimeCompletesInTheFrameItsInnermostTaskDoes)
{
    tests::TestScene scene;
    engine::TaskCompletionSource<int> source;
    constexpr int Depth = 200;
    const engine::Task<int> chain = Deeper(source.GetTask(), Depth);
    // This pass finds nothing to resume, which shows that the chain is really waiting on the
    // source.
    scene.Step();
    ASSERT_FALSE(chain.IsCompleted());

    source.SetResult(1);
    const std::int64_t frame = scene.GetTime().FrameCount();
    // One Step must unwind the whole chain. A continuation made ready by a task that finishes
    // during the pass has to run in that pass, unlike posted work or a yield, or 200 levels would
    // take about 200 frames.
    scene.Step();

    ASSERT_TRUE(chain.IsCompleted()) << "each level of the chain waited for a frame of its own";
    EXPECT_EQ(chain.Result(), Depth + 1);
    EXPECT_EQ(scene.GetTime().FrameCount(), frame + 1);
}

TEST(Task, YieldContinuesInTheNextPassOfTheQueue)
{
    tests::TestScene scene;
    int passes = 0;
    const auto yieldTwice = [&passes]() -> engine::Task<> {
        co_await engine::Yield();
        ++passes;
        // Reached during a pass, so the second increment belongs to the next one: passes is 1
        // after the first Step and 2 after the second.
        co_await engine::Yield();
        ++passes;
    };

    auto task = yieldTwice();
    EXPECT_EQ(passes, 0) << "never inside the call";
    scene.Step();
    EXPECT_EQ(passes, 1) << "what yields during a pass waits for the next one";
    scene.Step();
    EXPECT_TRUE(task.IsCompleted());
}

TEST(TaskCompletionSource, FinishesOnceAndRefusesASecondFinish)
{
    tests::TestScene scene;
    engine::TaskCompletionSource<int> source;
    engine::Task<int> task = source.GetTask();

    EXPECT_TRUE(source.TrySetResult(7));
    EXPECT_FALSE(source.TrySetResult(8));
    EXPECT_FALSE(source.TrySetException(std::make_exception_ptr(std::runtime_error("late"))));
    // SetResult throws on a second finish, where the Try forms report it by returning false.
    EXPECT_THROW(source.SetResult(9), std::logic_error);
    // The value can be read without a Step, because only the continuations of awaiters wait for a
    // pass.
    EXPECT_EQ(task.Result(), 7) << "the first finish stands";
}

TEST(TaskRuntime, WorldsMayEndInAnyOrder)
{
    auto first = std::make_unique<engine::World>();
    auto second = std::make_unique<engine::World>();
    EXPECT_EQ(engine::TaskRuntime::Current(), &second->Tasks());

    // The older world ends first. Its teardown must leave the current runtime alone, as that
    // belongs to the newer world; clearing it here would leave the second world's tasks without a
    // runtime.
    first.reset();
    EXPECT_EQ(engine::TaskRuntime::Current(), &second->Tasks());
    second.reset();
    EXPECT_EQ(engine::TaskRuntime::Current(), nullptr) << "no runtime left on this thread";
}

TEST(TaskRuntime, ShutdownEndsEveryWaitingFrameAndItsLocals)
{
    auto guard = std::make_shared<int>(0);
    std::weak_ptr<int> watch = guard;
    {
        // Declared first in this scope and so destroyed last, after the source and the task
        // objects below.
        tests::TestScene scene;
        engine::TaskCompletionSource<> never;
        // Captures nothing and takes the pointer by value, so the pointer lives in the coroutine
        // frame and is released when that frame is destroyed.
        const auto hold = [](std::shared_ptr<int> kept, engine::Task<> wait) -> engine::Task<> {
            co_await wait;
            (void)kept;
        };
        // Moving guard in leaves the frame as the only owner, so the weak pointer shows whether
        // the frame still exists.
        auto task = hold(std::move(guard), never.GetTask());
        // A second endless coroutine that waits for the next frame again and again, so the
        // shutdown meets a frame wait as well as a wait on a source that never finishes.
        const auto tick = []() -> engine::Task<> {
            for (;;)
                co_await engine::NextFrame();
        };
        auto ticking = tick();
        scene.Step();
        // The frame must still be alive after a Step, or the check after the scope would prove
        // nothing about the shutdown.
        EXPECT_FALSE(watch.expired());
    }
    EXPECT_TRUE(watch.expired()) << "the frame waiting for ever was destroyed with the world";
}

} // namespace
