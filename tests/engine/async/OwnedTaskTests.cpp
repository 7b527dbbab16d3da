/*
 * Pins down what becomes of a coroutine task when the component that owns it is destroyed: it is
 * not resumed, its frame's locals are destroyed, and its awaiters get a TaskCanceled naming the
 * owner. A typical test starts a member coroutine, which runs at once up to its first wait,
 * destroys the component, steps the scene so that the destruction takes effect, then reads the
 * journal, counters and task. Other tests mark the limits: finished tasks keep their results, real
 * failures still surface, and coroutines owned by nobody run on.
 */
#include "engine/async/Awaitables.h"
#include "engine/async/Routine.h"
#include "engine/async/Task.h"
#include "engine/async/TaskCanceled.h"
#include "engine/async/TaskCompletionSource.h"
#include "engine/async/WhenAll.h"
#include "engine/object/Component.h"
#include "engine/object/GameObject.h"
#include "engine/object/SceneManager.h"

#include "tests/support/CapturedLog.h"
#include "tests/support/TestScene.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{

using Journal = std::vector<std::string>;

// Counts its destructions, as a frame's local holding a resource would release it.
class Counted final
{
public:
    // Keeps the address of the test's counter, so the integer has to outlive each frame that holds
    // one of these. The tests declare it outside the scene's block for that reason.
    explicit Counted(int& destroyed)
        : m_Destroyed(&destroyed)
    {
    }
    ~Counted() { ++*m_Destroyed; }
    // Without copies, one constructed local gives exactly one count, and a value of 2 can only
    // mean a second destruction.
    Counted(const Counted&) = delete;
    Counted& operator=(const Counted&) = delete;

private:
    int* m_Destroyed;
};

// A component doing its work in member coroutines; each one writes to the journal through the component when it
// resumes, so a resume after the component has gone is seen by the journal and by AddressSanitizer.
class Loader final : public engine::Component
{
    ENGINE_TYPE(Loader)

public:
    explicit Loader(Journal& journal)
        : m_Journal(&journal)
    {
    }

    void Record(const std::string& line) { m_Journal->push_back(line); }

    // Like the other members here, it starts running when it is called and returns to the caller
    // at its first unfinished wait. "resumed" in the journal therefore proves that the wait was
    // over and the body went on.
    engine::Task<> AfterFrames(int frames)
    {
        co_await engine::Frames(frames);
        Record("resumed");
    }
    engine::Task<> AfterTask(engine::Task<> download)
    {
        co_await download;
        Record("resumed");
    }
    engine::Task<> AfterRoutine(engine::RoutineHandle routine)
    {
        co_await routine;
        Record("resumed");
    }
    engine::Task<> AfterGameSeconds(double seconds)
    {
        co_await engine::WaitSeconds(seconds);
        Record("resumed");
    }
    engine::Task<> AfterFixedStep()
    {
        co_await engine::NextFixedStep();
        Record("resumed");
    }
    engine::Task<> UntilOpen()
    {
        // The condition reads a member through this, so evaluating it after the component has gone
        // would touch freed memory. Nothing in the class sets m_Open, so this wait cannot end by
        // itself.
        co_await engine::WaitUntil([this] { return m_Open; });
        Record("resumed");
    }
    engine::Task<int> Value(int value)
    {
        co_await engine::NextFrame();
        co_return value;
    }
    engine::Task<> Download(int frames)
    {
        co_await engine::Frames(frames);
        Record("downloaded");
    }
    engine::Task<> Init()
    {
        co_await engine::NextFrame();
        // The inner coroutine is a member too, so both frames have the same owner: one waits for
        // frames, the other for the first one's task. Losing the component has to end both.
        co_await Download(5);
        Record("ready");
    }
    engine::Task<> HoldWhileWaiting(int& destroyedLocals, double seconds)
    {
        // Lives in the coroutine frame across the wait, so the counter goes up when the frame is
        // destroyed, whether the body finished or was cancelled.
        const Counted local(destroyedLocals);
        co_await engine::WaitSeconds(seconds);
        Record("resumed");
    }
    engine::Task<> FailAfterAFrame(std::string message)
    {
        co_await engine::NextFrame();
        throw std::runtime_error(message);
    }
    // Ends its own component in the middle of its body, then goes on without touching it.
    engine::Task<> DestroyOwnerThenWait(std::function<void()> destroyOwner)
    {
        // Copied into the frame beforehand because m_Journal can no longer be reached once
        // destroyOwner has destroyed this component. Everything after that call uses only the
        // local pointer.
        Journal* journal = m_Journal;
        destroyOwner();
        journal->push_back("ran on");
        co_await engine::NextFrame();
        journal->push_back("resumed");
    }

private:
    Journal* m_Journal;
    bool m_Open = false;
};

// Another component's routine, for a task to wait on.
class Ticker final : public engine::Component
{
    ENGINE_TYPE(Ticker)

public:
    engine::Routine Tick(int frames) { co_await engine::Frames(frames); }
};

// Not a member: owned through its first parameter.
engine::Task<> RecordAfterFrames(Loader& loader, int frames)
{
    // The loader is taken by reference and used after the wait, so resuming this frame once the
    // loader has gone would write through a dead object. Ownership through the parameter is what
    // prevents that.
    co_await engine::Frames(frames);
    loader.Record("resumed");
}

// Lets a failure through to whoever awaits it.
engine::Task<> PassOn(engine::Task<> task)
{
    co_await task;
}

// The type and object a cancellation names, or "not cancelled".
std::string CanceledBy(const engine::Task<>& task)
{
    // Result throws what the task failed with, which is the way to get at the cancellation. A
    // success and a failure of another kind both end in the text at the bottom, so a comparison
    // with an owner's name fails readably instead of throwing out of the test.
    try
    {
        task.Result();
    }
    catch (const engine::TaskCanceled& canceled)
    {
        // A Loader whose instance id is 12 gives "Loader 12", the same form the tests build for
        // their expected owner.
        return std::string(canceled.OwnerTypeName()) + " " + std::to_string(canceled.OwnerInstanceId());
    }
    catch (...)
    {
    }
    return "not cancelled";
}

// One kind of wait that a component's work can be caught in when the component goes. The test body
// is the same for all of them and only start differs.
struct OwnerGoneCase
{
    const char* name;
    // Starts the work and returns its task, already suspended. The completion source is offered to
    // each case, but only the one waiting on another task makes use of it.
    std::function<engine::Task<>(Loader&, engine::TaskCompletionSource<>&)> start;
};

// GoogleTest finds this by argument type and prints the name for a failing parameter, where it
// would otherwise dump the bytes of the struct.
void PrintTo(const OwnerGoneCase& ownerGoneCase, std::ostream* out)
{
    *out << ownerGoneCase.name;
}

class OwnedTaskWait : public testing::TestWithParam<OwnerGoneCase>
{
};

TEST_P(OwnedTaskWait, IsNeverResumedOnceItsComponentIsDestroyedAndFailsItsAwaitersWithTheCancellation)
{
    tests::CapturedLog log;
    {
        tests::TestScene scene;
        Journal journal;
        auto& loader = scene.Spawn("Loader").AddComponent<Loader>(journal);
        // Read while the loader is alive, since the expected text is needed after it has been
        // destroyed.
        const std::string owner = "Loader " + std::to_string(loader.InstanceId());
        engine::TaskCompletionSource<> download;

        const engine::Task<> task = GetParam().start(loader, download);
        // Built before the destruction, so it is a real awaiter at the time of the cancellation
        // and shows that the cancellation passes on with its owner unchanged.
        const engine::Task<> all = engine::WhenAll(std::vector<engine::Task<>>{task});
        loader.Destroy();
        scene.Step(); // the component goes at the end of this frame, before any wait is due
        // Comes after the component has gone, so for the case awaiting this source a completion
        // arrives for a frame that must not be resumed. The other cases do not look at it.
        download.SetResult();
        // Runs well past the waits of three frames, so a wait that was still registered would have
        // come due and written to the journal.
        scene.Step(40);

        EXPECT_TRUE(journal.empty()) << "the work went on after its component was destroyed";
        ASSERT_TRUE(task.IsCompleted()) << "the task was left waiting for ever";
        EXPECT_EQ(CanceledBy(task), owner);
        ASSERT_TRUE(all.IsCompleted()) << "WhenAll over the task never ended";
        EXPECT_EQ(CanceledBy(all), owner);
    }
    // Checked after the scene has been torn down, so that problems reported during shutdown count
    // as well.
    EXPECT_FALSE(log.HasProblems()) << "a cancellation is the normal end of a component's work";
}

// The last argument turns each case's name into part of the test's name. GoogleTest accepts only
// unique names made of letters, digits and underscores there, which is why the cases are written
// as one word.
INSTANTIATE_TEST_SUITE_P(
    Task, OwnedTaskWait,
    testing::Values(OwnerGoneCase{"Frames", [](Loader& loader, auto&) { return loader.AfterFrames(3); }},
                    OwnerGoneCase{"AnotherUnfinishedTask",
                                  [](Loader& loader, auto& download) { return loader.AfterTask(download.GetTask()); }},
                    OwnerGoneCase{"ARoutineOfAnotherComponent",
                                  [](Loader& loader, auto&) {
                                      // The ticker sits on the same object, but only the loader
                                      // component is destroyed, so the routine being waited for
                                      // goes on and ends after its three frames with its awaiter
                                      // already gone.
                                      auto& ticker = loader.Owner().AddComponent<Ticker>();
                                      return loader.AfterRoutine(ticker.StartRoutine(ticker.Tick(3)));
                                  }},
                    OwnerGoneCase{"GameSeconds", [](Loader& loader, auto&) { return loader.AfterGameSeconds(0.5); }},
                    // The condition reads the component: it must not be read once the component has gone.
                    OwnerGoneCase{"ConditionOnTheComponent", [](Loader& loader, auto&) { return loader.UntilOpen(); }},
                    OwnerGoneCase{"FreeCoroutineTakingTheComponent",
                                  [](Loader& loader, auto&) { return RecordAfterFrames(loader, 3); }}),
    [](const testing::TestParamInfo<OwnerGoneCase>& testInfo) { return testInfo.param.name; });

TEST(OwnedTask, AFixedStepWaitWhoseComponentIsDestroyedIsCancelledAndNeverResumedByTheStepsAfter)
{
    tests::CapturedLog log;
    {
        tests::TestScene scene;
        Journal journal;
        auto& loader = scene.Spawn("Loader").AddComponent<Loader>(journal);
        const std::string owner = "Loader " + std::to_string(loader.InstanceId());
        // Set before the wait begins, so the component is destroyed while the task is still
        // waiting for a step. With time running, a step could resume the work before the
        // destruction took effect, and the test would prove nothing.
        scene.GetTime().SetTimeScale(0.0f); // no fixed step comes while the component goes
        const engine::Task<> task = loader.AfterFixedStep();
        loader.Destroy();
        scene.Step();
        // Fixed steps start again only now that the component has gone. A waiter left behind from
        // before would be resumed by the first of them.
        scene.GetTime().SetTimeScale(1.0f);
        scene.Step(40); // some twenty-five fixed steps

        EXPECT_TRUE(journal.empty()) << "a fixed step resumed the work of a destroyed component";
        ASSERT_TRUE(task.IsCompleted()) << "the task was left waiting for ever";
        EXPECT_EQ(CanceledBy(task), owner);
    }
    EXPECT_FALSE(log.HasProblems());
}

TEST(OwnedTask, ASceneUnloadedWhileItsManagerInitialisesEndsTheInitAndWhatItAwaits)
{
    tests::CapturedLog log;
    {
        tests::TestScene scene;
        Journal journal;
        auto& loader = scene.Spawn("Manager").AddComponent<Loader>(journal);
        const engine::Task<> init = loader.Init();
        // The first frame takes Init past NextFrame and into Download(5), and the second leaves
        // the download still short of its five frames. The journal is empty at this point, and the
        // unload catches both coroutines waiting.
        scene.Step(2); // Init now waits for the download, itself a task of the same component

        const auto unload = scene.GetWorld().Scenes().UnloadAsync(scene.GetScene());
        // Enough frames for the download to have finished if it had survived, so an empty journal
        // shows that neither "downloaded" nor "ready" was reached.
        scene.Step(10);
        ASSERT_TRUE(unload->IsDone());

        EXPECT_TRUE(journal.empty());
        ASSERT_TRUE(init.IsCompleted());
        // Init was suspended on the download rather than on a frame wait, and still ends with the
        // cancellation instead of hanging on a task that will not succeed.
        EXPECT_THROW(init.Result(), engine::TaskCanceled);
    }
    EXPECT_FALSE(log.HasProblems());
}

TEST(OwnedTask, WhoseComponentGoesWhileItRunsRunsOnToItsNextWaitAndEndsThere)
{
    tests::TestScene scene;
    Journal journal;
    auto& loader = scene.Spawn("Loader").AddComponent<Loader>(journal);
    engine::World& world = scene.GetWorld();

    // UnloadAllNow destroys the component while its coroutine is on the call stack. A running
    // frame cannot be destroyed, so the body carries on to its next co_await, and "ran on" is in
    // the journal by the time this call returns.
    const engine::Task<> task = loader.DestroyOwnerThenWait([&world] { world.Scenes().UnloadAllNow(); });
    EXPECT_EQ(journal, (Journal{"ran on"}));
    // The component has gone but the frame has only reached its wait; the cancellation is expected
    // within the frames stepped below.
    EXPECT_FALSE(task.IsCompleted());

    scene.Step(3);
    EXPECT_EQ(journal, (Journal{"ran on"})) << "the frame was resumed after its component had gone";
    ASSERT_TRUE(task.IsCompleted());
    EXPECT_THROW(task.Result(), engine::TaskCanceled);
}

TEST(OwnedTask, CancellationDestroysTheFrameLocalsOnceWithoutWaitingForTheWaitToFallDue)
{
    int destroyedLocals = 0;
    {
        tests::TestScene scene;
        Journal journal;
        auto& loader = scene.Spawn("Loader").AddComponent<Loader>(journal);
        const std::uint64_t id = loader.InstanceId();
        // An hour cannot pass in the two frames stepped below, so the count of 1 can come only
        // from the cancellation and not from the wait falling due.
        const engine::Task<> task = loader.HoldWhileWaiting(destroyedLocals, 3600.0);

        loader.Destroy();
        scene.Step(2);
        EXPECT_EQ(destroyedLocals, 1) << "an hour's wait kept the gone component's frame and its locals";
        ASSERT_TRUE(task.IsCompleted());
        try
        {
            task.Result();
            ADD_FAILURE() << "the task did not fail";
        }
        catch (const engine::TaskCanceled& canceled)
        {
            // The text has to name the type, the instance and the reason, because it is what a
            // reader of a stray cancellation has to go by.
            const std::string message = canceled.what();
            EXPECT_NE(message.find("Loader"), std::string::npos) << message;
            EXPECT_NE(message.find(std::to_string(id)), std::string::npos) << message;
            EXPECT_NE(message.find("gone"), std::string::npos) << message;
        }
    }
    // The scene has been destroyed by now. The counter lives outside its block so that a second
    // destruction of the same frame during shutdown would show as 2.
    EXPECT_EQ(destroyedLocals, 1) << "the shutdown destroyed the cancelled frame's locals a second time";
}

TEST(OwnedTask, ACancellationNobodyAwaitsIsNotLoggedButAnUnawaitedFailureStillIs)
{
    tests::CapturedLog log;
    {
        tests::TestScene scene;
        Journal journal;
        auto& loader = scene.Spawn("Loader").AddComponent<Loader>(journal);
        (void)loader.FailAfterAFrame("the spawn table is empty");
        (void)loader.AfterFrames(5);
        (void)PassOn(loader.AfterFrames(5)); // a task of nobody, failing with the cancellation it awaited
        scene.Step(); // the failure happens while the component lives; it goes at the end of the frame
        loader.Destroy();
        scene.Step(10);
    }
    // The prefix belongs to a failure that nobody awaited; the coroutine itself threw only the
    // text after the colon.
    EXPECT_TRUE(log.Contains(engine::LogLevel::Exception, "Unhandled task failure: the spawn table is empty"));
    // Three tasks were dropped by the test, and a fourth was awaited by PassOn. Just the one that
    // threw runtime_error may leave an entry, although PassOn is owned by nobody and fails through
    // the cancellation it awaited.
    EXPECT_EQ(log.Messages(engine::LogLevel::Exception).size(), 1u) << "a cancellation was logged as a failure";
    EXPECT_TRUE(log.Messages(engine::LogLevel::Error).empty());
}

TEST(OwnedTask, AFinishedTaskKeepsItsResultWhenItsComponentGoes)
{
    tests::CapturedLog log;
    {
        tests::TestScene scene;
        Journal journal;
        auto& loader = scene.Spawn("Loader").AddComponent<Loader>(journal);
        const engine::Task<int> waited = loader.Value(7);
        // Awaiting a completed task does not suspend, so this body runs to its end inside the call
        // and the task is finished before it is returned.
        const engine::Task<> atOnce = loader.AfterTask(engine::CompletedTask());
        scene.Step();
        ASSERT_TRUE(waited.IsCompleted());

        loader.Destroy();
        scene.Step(3);
        // The value was stored when the coroutine ended, and the later loss of the owner must not
        // replace it with a cancellation.
        EXPECT_EQ(waited.Result(), 7);
        EXPECT_FALSE(atOnce.IsFaulted());
        EXPECT_TRUE(atOnce.CompletedSynchronously());
    }
    EXPECT_FALSE(log.HasProblems());
}

// Not an engine object: its coroutines belong to nobody, whatever they are handed later.
class Counter final
{
public:
    // In a member coroutine the object itself counts as the first parameter and the component
    // comes second. Ownership goes by that first one, and a Counter is no component, so the
    // argument must not tie the task to the loader.
    engine::Task<> CountAfterFrames(engine::Component& unrelated, int frames)
    {
        (void)unrelated;
        co_await engine::Frames(frames);
        ++m_Count;
    }
    [[nodiscard]] int Count() const { return m_Count; }

private:
    int m_Count = 0;
};

TEST(OwnedTask, ACoroutineOfAnotherClassIsNotOwnedByAComponentItIsHanded)
{
    tests::TestScene scene;
    Journal journal;
    auto& loader = scene.Spawn("Loader").AddComponent<Loader>(journal);
    Counter counter;

    const engine::Task<> task = counter.CountAfterFrames(loader, 3);
    loader.Destroy();
    scene.Step(4);

    // The frame wait of three has passed within the four steps, and the count shows that the body
    // was resumed although the loader it was handed had been destroyed.
    EXPECT_EQ(counter.Count(), 1);
    ASSERT_TRUE(task.IsCompleted());
    EXPECT_FALSE(task.IsFaulted());
}

// Its member coroutines count their resumes in the component itself instead of writing to a
// journal. They serve the tests in which the thing waited for outlives the owner or the failure of
// one task meets the cancellation of another.
class Fetcher final : public engine::Component
{
    ENGINE_TYPE(Fetcher)

public:
    engine::Task<> HoldUntil(int& destroyedLocals, std::function<engine::Task<>()> wait)
    {
        const Counted local(destroyedLocals);
        // The wait is built here, after the local exists, so the frame is suspended with something
        // to destroy. The function is taken by value and therefore lives in the frame as long as
        // the wait needs it.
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

// A wait that does not end during the test. The outer function prepares the scene and the inner
// one it returns is called from within the owned frame, which keeps the setup apart from the wait
// itself.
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
        // The case's setup runs first, as an argument, and HoldUntil then runs up to its wait. By
        // the time the task is returned the local has been built and the frame is suspended.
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
                                        // Started once during setup on the helper, which is not
                                        // destroyed, so the routine is still running when the
                                        // fetcher goes. The returned function carries only the
                                        // handle.
                                        const engine::RoutineHandle routine = helper.StartRoutine(helper.TickForEver());
                                        return [routine] { return AwaitRoutine(routine); };
                                    }},
                    EndlessWaitCase{"AFixedStepDuringAPause",
                                    [](tests::TestScene& scene, Fetcher&, engine::TaskCompletionSource<>&) {
                                        // Stays at zero for the whole test, so no fixed step can
                                        // end the wait in any of the forty frames.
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
        // The order in the vector matters: the task that will be cancelled stands before the one
        // that really fails. Reporting simply the first bad entry would give the cancellation.
        const engine::Task<> all = engine::WhenAll(
            std::vector<engine::Task<>>{slow.AfterFrames(10), broken.FailAfterAFrame("the spawn table is empty")});
        // WhenAll cannot finish yet, since the other task still has frames to wait. The failure
        // has to be kept until the cancellation completes the set.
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
    // Calling Result above handed the failure to an awaiter, so it must not be logged as an
    // unhandled one as well.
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
        // Same order of events as in the test before, but the WhenAll task was dropped, so the log
        // is the only place left where the failure can appear.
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
        // The task belongs to one component and the routine to another. Destroying the first
        // leaves the routine's own component alive, so the routine can end only through what
        // reaches it from the task.
        const engine::RoutineHandle routine = waiter.StartRoutine(waiter.AwaitInRoutine(gone.AfterFrames(10)));
        gone.Destroy();
        scene.Step(3);
        EXPECT_TRUE(routine.IsFinished());
    }
    EXPECT_FALSE(log.HasProblems()) << "the cancellation was logged as the routine's failure";
}

} // namespace
