/*
 * Tests how waits in coroutines end, either on time or by cancellation. A test component loops on
 * a wait, and the tests cancel its source or destroy its owner, step the scene, and check that the
 * awaiting code learns the origin through TaskCanceled. The last part checks millisecond waits
 * against different clocks by counting frames. Time moves only when a test steps the scene, so the
 * expected counts are exact.
 */
#include "engine/async/Awaitables.h"
#include "engine/async/Cancellation.h"
#include "engine/async/Routine.h"
#include "engine/async/Task.h"
#include "engine/async/TaskCanceled.h"
#include "engine/object/Component.h"
#include "engine/object/GameObject.h"

#include "tests/support/CapturedLog.h"
#include "tests/support/TestScene.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace
{

// A diagnostics counter: samples every interval of real time until its loop is cancelled, then says who stopped
// it, as the counters module writes "Counter <name> updating cancelled".
class Counter final : public engine::Component
{
    ENGINE_TYPE(Counter)

public:
    engine::Task<> UpdateCounter(double intervalSeconds, engine::CancellationToken token)
    {
        // Rounds up so that the wait is never shorter than asked and a tiny positive interval does
        // not become 0: 0.0004 s gives 1 ms.
        const auto milliseconds = static_cast<std::int64_t>(std::ceil(intervalSeconds * 1000.0));
        // The loop has no exit of its own. It ends when the co_await throws TaskCanceled, which
        // also skips the increment, so a cancelled wait is not counted as a sample.
        while (true)
        {
            co_await engine::WaitRealMilliseconds(milliseconds, token);
            ++samples;
        }
    }
    // Catches the cancellation and keeps its origin, so this task completes normally, whereas
    // UpdateCounter awaited directly ends faulted. Tests pick one or the other for that
    // difference.
    engine::Task<> Run(double intervalSeconds, engine::CancellationToken token)
    {
        try
        {
            co_await UpdateCounter(intervalSeconds, token);
        }
        catch (const engine::TaskCanceled& cancelled)
        {
            stoppedBy = cancelled.Origin();
        }
    }
    // Lets the cancellation escape, to test what the routine machinery does with it.
    engine::Routine Sample(double seconds, engine::CancellationToken token)
    {
        co_await engine::WaitSeconds(seconds, token);
        ++samples;
    }

    int samples = 0;
    std::string stoppedBy;
};

class CancellationTest : public ::testing::Test
{
protected:
    // Spawns a new object on each call, so the counter can be destroyed through its owner without
    // touching anything else.
    Counter& MakeCounter() { return m_Scene.Spawn("Counters").AddComponent<Counter>(); }

    tests::TestScene m_Scene;
};

TEST_F(CancellationTest, CancelledWaitReportsTheOriginTheSourceWasCancelledWith)
{
    Counter& counter = MakeCounter();
    engine::CancellationSource source;
    const engine::Task<> loop = counter.Run(0.1, source.Token());
    // Samples fall at 0.1, 0.2 and 0.3 s. Stopping at 0.35 s leaves the fourth wait halfway, clear
    // of a frame boundary.
    m_Scene.Advance(0.35);
    EXPECT_EQ(counter.samples, 3);

    // The first cancel fixes the origin; a later one returns false and changes nothing. The
    // waiting code is not resumed inside Cancel but during the next step.
    EXPECT_TRUE(source.Cancel("FPS counter disabled"));
    EXPECT_FALSE(source.Cancel("application quit")) << "a second cancel replaced the first";
    EXPECT_FALSE(loop.IsCompleted()) << "the cancellation ended the wait inside Cancel";
    m_Scene.Step();

    ASSERT_TRUE(loop.IsCompleted());
    EXPECT_EQ(counter.stoppedBy, "FPS counter disabled");
    EXPECT_EQ(counter.samples, 3);
}

struct OriginCase
{
    const char* name;
    // Stops the counter's loop one way or another; gives the origin the loop must report.
    std::function<std::string(engine::CancellationSource&, Counter&)> stop;
};

// GoogleTest finds this by argument lookup and uses it in its messages; otherwise it would print
// the raw bytes of the struct.
void PrintTo(const OriginCase& originCase, std::ostream* out)
{
    *out << originCase.name;
}

class CancellationOriginTest : public CancellationTest, public ::testing::WithParamInterface<OriginCase>
{
};

TEST_P(CancellationOriginTest, AwaiterLearnsWhereTheCancellationCameFrom)
{
    Counter& counter = MakeCounter();
    engine::CancellationSource source;
    // Awaits the bare loop and not Run, which would swallow the exception this test wants to
    // inspect. A wait of 10 s cannot run out in the four frames stepped here, so only the stop
    // function can end it.
    const engine::Task<> loop = counter.UpdateCounter(10.0, source.Token());
    m_Scene.Step(2);
    // The counter may be destroyed by this call, so it must not be used afterwards. The expected
    // text comes back by value for that reason.
    const std::string expected = GetParam().stop(source, counter);
    m_Scene.Step(2);

    ASSERT_TRUE(loop.IsFaulted()) << "the wait of 10 s did not end";
    try
    {
        // A cancelled task counts as faulted, and asking for its result rethrows the stored
        // exception.
        loop.Result();
    }
    catch (const engine::TaskCanceled& cancelled)
    {
        EXPECT_NE(cancelled.Origin().find(expected), std::string::npos) << "origin: " << cancelled.Origin();
        EXPECT_NE(std::string(cancelled.what()).find(expected), std::string::npos) << cancelled.what();
        return;
    }
    FAIL() << "the loop ended with something other than a cancellation";
}

INSTANTIATE_TEST_SUITE_P(Origins, CancellationOriginTest,
                         ::testing::Values(OriginCase{"TheSource",
                                                      [](engine::CancellationSource& source, Counter&) {
                                                          source.Cancel("Memory counter disabled");
                                                          return std::string("Memory counter disabled");
                                                      }},
                                           OriginCase{"TheSourceWithoutWords",
                                                      [](engine::CancellationSource& source, Counter&) {
                                                          source.Cancel("");
                                                          return std::string("its cancellation source");
                                                      }},
                                           OriginCase{"TheOwnerGoing",
                                                      [](engine::CancellationSource&, Counter& counter) {
                                                          // No token is cancelled here; losing the component
                                                          // alone must end the wait, with an origin that
                                                          // mentions it.
                                                          counter.Owner().Destroy();
                                                          return std::string("Counter");
                                                      }},
                                           OriginCase{"TheSourceThenTheOwner",
                                                      [](engine::CancellationSource& source, Counter& counter) {
                                                          // Both causes arrive before the next step. The
                                                          // source was cancelled first, and its words must not
                                                          // be replaced by the owner's end.
                                                          source.Cancel("FPS counter disabled");
                                                          counter.Owner().Destroy();
                                                          return std::string("FPS counter disabled");
                                                      }}),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

TEST_F(CancellationTest, TokenCancelledBeforeTheWaitEndsItWithoutWaiting)
{
    Counter& counter = MakeCounter();
    engine::CancellationSource source;
    source.Cancel("scene unloading");
    // No frame is stepped: the wait sees the cancelled token at once, and the coroutine runs to
    // its end inside this call.
    const engine::Task<> loop = counter.Run(1.0, source.Token());
    EXPECT_TRUE(loop.IsCompleted());
    EXPECT_TRUE(loop.CompletedSynchronously());
    EXPECT_EQ(counter.stoppedBy, "scene unloading");
    EXPECT_THROW(source.Token().ThrowIfCancellationRequested(), engine::TaskCanceled);
}

TEST_F(CancellationTest, UncancelledWaitEndsOnTimeAndTheDefaultTokenNeverCancels)
{
    Counter& counter = MakeCounter();
    const engine::CancellationToken none;
    EXPECT_FALSE(none.CanBeCanceled());
    EXPECT_NO_THROW(none.ThrowIfCancellationRequested());
    counter.StartRoutine(counter.Sample(0.5, none));
    // 29 frames are just short of 0.5 s, so the pair of checks pins the end to one exact frame.
    m_Scene.Step(29);
    EXPECT_EQ(counter.samples, 0);
    m_Scene.Step();
    EXPECT_EQ(counter.samples, 1) << "0.5 s of 1/60 s frames ends after the 30th";
}

TEST_F(CancellationTest, CancelledRoutineEndsQuietly)
{
    tests::CapturedLog log;
    Counter& counter = MakeCounter();
    engine::CancellationSource source;
    const engine::RoutineHandle routine = counter.StartRoutine(counter.Sample(5.0, source.Token()));
    m_Scene.Step();
    // The 5 s wait has barely begun. The next step ends the routine before its increment, and the
    // exception must not be logged as a problem.
    source.Cancel("stopped by the test");
    m_Scene.Step();
    EXPECT_FALSE(routine.IsRunning());
    EXPECT_EQ(counter.samples, 0);
    EXPECT_FALSE(log.HasProblems());
}

struct DelayCase
{
    const char* name;
    // A function and not a ready awaiter, because the cases are built before any scene exists; the
    // wait must be created inside the running test.
    std::function<engine::detail::CancellableSecondsAwaiter()> wait;
    float timeScale;
    int framesUntilDone; // of 1/60 s; 0 for never within a second
};

void PrintTo(const DelayCase& delayCase, std::ostream* out)
{
    *out << delayCase.name;
}

class MillisecondDelayTest : public ::testing::TestWithParam<DelayCase>
{
};

// Takes the function by value so that the coroutine frame owns it across the suspension. The two
// references must outlive the task, as the locals of the test do.
engine::Task<> Await(std::function<engine::detail::CancellableSecondsAwaiter()> wait, int& frameDone,
                     const engine::Time& time)
{
    co_await wait();
    frameDone = static_cast<int>(time.FrameCount());
}

TEST_P(MillisecondDelayTest, CountsOnItsClock)
{
    tests::TestScene scene;
    scene.GetTime().SetTimeScale(GetParam().timeScale);
    int frameDone = -1;
    const engine::Task<> task = Await(GetParam().wait, frameDone, scene.GetTime());
    scene.Step(60);
    // A case of 0 expects the initial -1, meaning that the wait had not ended after 60 frames, one
    // second.
    EXPECT_EQ(frameDone, GetParam().framesUntilDone == 0 ? -1 : GetParam().framesUntilDone);
}

// At 60 frames a second 250 ms are 15 frames. At half speed each frame adds half as much game
// time, so it takes 30, and at scale 0 it never ends. The unscaled and real waits ignore the
// scale: 15 frames for 250 ms, 30 for 500 ms.
INSTANTIATE_TEST_SUITE_P(
    Clocks, MillisecondDelayTest,
    ::testing::Values(DelayCase{"Game", [] { return engine::WaitMilliseconds(250); }, 1.0f, 15},
                      DelayCase{"GameAtHalfSpeed", [] { return engine::WaitMilliseconds(250); }, 0.5f, 30},
                      DelayCase{"GamePaused", [] { return engine::WaitMilliseconds(250); }, 0.0f, 0},
                      DelayCase{"UnscaledPaused", [] { return engine::WaitUnscaledMilliseconds(250); }, 0.0f, 15},
                      DelayCase{"RealPaused", [] { return engine::WaitRealMilliseconds(500); }, 0.0f, 30},
                      DelayCase{"GameSecondsWithToken",
                                [] { return engine::WaitSeconds(0.25, engine::CancellationToken()); }, 1.0f, 15}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

} // namespace
