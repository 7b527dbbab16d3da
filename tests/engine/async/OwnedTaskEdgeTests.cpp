#include "engine/async/Awaitables.h"
#include "engine/async/Routine.h"
#include "engine/async/Task.h"
#include "engine/async/TaskCanceled.h"
#include "engine/async/TaskCompletionSource.h"
#include "engine/async/WhenAll.h"
#include "engine/object/Component.h"
#include "engine/object/GameObject.h"

#include "tests/support/CapturedLog.h"
#include "tests/support/TestScene.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{

// Counts its destructions, as a frame's local holding a resource would release it.
class Counted final
{
public:
    explicit Counted(int& destroyed)
        : m_Destroyed(&destroyed)
    {
    }
    ~Counted() { ++*m_Destroyed; }
    Counted(const Counted&) = delete;
    Counted& operator=(const Counted&) = delete;

private:
    int* m_Destroyed;
};

class Fetcher final : public engine::Component
{
    ENGINE_TYPE(Fetcher)

public:
    engine::Task<> HoldUntil(int& destroyedLocals, std::function<engine::Task<>()> wait)
    {
        const Counted local(destroyedLocals);
        co_await wait();
        ++m_Resumed; // through the component: a resume after it has gone shows under AddressSanitizer
    }
    engine::Task<> AfterFrames(int frames)
    {
        co_await engine::Frames(frames);
        ++m_Resumed;
    }
    engine::Task<> FailAfterAFrame(std::string message)
    {
        co_await engine::NextFrame();
        throw std::runtime_error(message);
    }
    engine::Routine AwaitInRoutine(engine::Task<> task)
    {
        co_await task;
        ++m_Resumed;
    }
    engine::Routine TickForEver()
    {
        for (;;)
            co_await engine::NextFrame();
    }

private:
    int m_Resumed = 0;
};

// Waits for a fixed step as a task of nobody, so that the owned frame is suspended on a task.
engine::Task<> AwaitFixedStep()
{
    co_await engine::NextFixedStep();
}

engine::Task<> AwaitTask(engine::Task<> task)
{
    co_await task;
}

engine::Task<> AwaitRoutine(engine::RoutineHandle routine)
{
    co_await routine;
}

struct EndlessWaitCase
{
    const char* name;
    // Builds what the owned frame waits on; the helper lives on and is never destroyed.
    std::function<std::function<engine::Task<>()>(tests::TestScene&, Fetcher& helper,
                                                  engine::TaskCompletionSource<>& never)>
        wait;
};

void PrintTo(const EndlessWaitCase& endlessWaitCase, std::ostream* out)
{
    *out << endlessWaitCase.name;
}

class OwnedTaskEndlessWait : public testing::TestWithParam<EndlessWaitCase>
{
};

// The owned frame waits on something that outlives its owner and does not end: the frame must still end once its
// owner has gone, with its locals, and whoever awaits it must learn of it.
TEST_P(OwnedTaskEndlessWait, EndsOnceItsComponentIsDestroyed)
{
    int destroyedLocals = 0;
    {
        tests::TestScene scene;
        auto& helper = scene.Spawn("Helper").AddComponent<Fetcher>();
        auto& fetcher = scene.Spawn("Fetcher").AddComponent<Fetcher>();
        engine::TaskCompletionSource<> never;
        const engine::Task<> task = fetcher.HoldUntil(destroyedLocals, GetParam().wait(scene, helper, never));
        fetcher.Destroy();
        scene.Step(40);

        EXPECT_EQ(destroyedLocals, 1) << "the gone component's frame is kept with its locals";
        ASSERT_TRUE(task.IsCompleted()) << "whoever awaits the gone component's task waits for ever";
        EXPECT_THROW(task.Result(), engine::TaskCanceled);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Waits, OwnedTaskEndlessWait,
    testing::Values(EndlessWaitCase{"ATaskThatNeverEnds",
                                    [](tests::TestScene&, Fetcher&, engine::TaskCompletionSource<>& never) {
                                        return [task = never.GetTask()] { return AwaitTask(task); };
                                    }},
                    EndlessWaitCase{"ARoutineThatRunsForEver",
                                    [](tests::TestScene&, Fetcher& helper, engine::TaskCompletionSource<>&) {
                                        const engine::RoutineHandle routine = helper.StartRoutine(helper.TickForEver());
                                        return [routine] { return AwaitRoutine(routine); };
                                    }},
                    EndlessWaitCase{"AFixedStepDuringAPause",
                                    [](tests::TestScene& scene, Fetcher&, engine::TaskCompletionSource<>&) {
                                        scene.GetTime().SetTimeScale(0.0f);
                                        return [] { return AwaitFixedStep(); };
                                    }}),
    [](const testing::TestParamInfo<EndlessWaitCase>& testInfo) { return testInfo.param.name; });

// One manager fails for real while another is still starting; then the second one's scene object goes.
TEST(OwnedTaskEdge, ARealFailureIsStillReportedWhenACancellationComesFirstInAWhenAll)
{
    tests::CapturedLog log;
    {
        tests::TestScene scene;
        auto& slow = scene.Spawn("Slow").AddComponent<Fetcher>();
        auto& broken = scene.Spawn("Broken").AddComponent<Fetcher>();
        const engine::Task<> all = engine::WhenAll(
            std::vector<engine::Task<>>{slow.AfterFrames(10), broken.FailAfterAFrame("the spawn table is empty")});
        scene.Step(); // the real failure happens now
        slow.Destroy();
        scene.Step(3);
        ASSERT_TRUE(all.IsCompleted());

        try
        {
            all.Result();
            ADD_FAILURE() << "WhenAll succeeded";
        }
        catch (const engine::TaskCanceled&)
        {
            ADD_FAILURE() << "the cancellation hid the real failure from whoever awaits WhenAll";
        }
        catch (const std::runtime_error& failure)
        {
            EXPECT_STREQ(failure.what(), "the spawn table is empty");
        }
    }
    EXPECT_TRUE(log.Messages(engine::LogLevel::Exception).empty()) << "the failure was awaited";
}

TEST(OwnedTaskEdge, ARealFailureBehindACancellationInAnUnawaitedWhenAllIsLogged)
{
    tests::CapturedLog log;
    {
        tests::TestScene scene;
        auto& slow = scene.Spawn("Slow").AddComponent<Fetcher>();
        auto& broken = scene.Spawn("Broken").AddComponent<Fetcher>();
        (void)engine::WhenAll(
            std::vector<engine::Task<>>{slow.AfterFrames(10), broken.FailAfterAFrame("the spawn table is empty")});
        scene.Step();
        slow.Destroy();
        scene.Step(3);
    }
    EXPECT_TRUE(log.Contains(engine::LogLevel::Exception, "the spawn table is empty"))
        << "a real failure was lost without a trace";
}

// A routine is an awaiter like any task: the end of another component's work that reaches it is not a failure.
TEST(OwnedTaskEdge, ARoutineAwaitingTheTaskOfAGoneComponentEndsWithoutAnError)
{
    tests::CapturedLog log;
    {
        tests::TestScene scene;
        auto& waiter = scene.Spawn("Waiter").AddComponent<Fetcher>();
        auto& gone = scene.Spawn("Gone").AddComponent<Fetcher>();
        const engine::RoutineHandle routine = waiter.StartRoutine(waiter.AwaitInRoutine(gone.AfterFrames(10)));
        gone.Destroy();
        scene.Step(3);
        EXPECT_TRUE(routine.IsFinished());
    }
    EXPECT_FALSE(log.HasProblems()) << "the cancellation was logged as the routine's failure";
}

} // namespace
