/*
 * Exercises routines, the coroutines a component starts and can stop: when their steps run, what
 * ends them, and what happens to their frame afterwards. Calling a member coroutine only creates
 * the routine; StartRoutine runs it to its first wait and returns a handle, and each scene step
 * then moves it on. The bodies write to a journal, so the tests compare the exact lines and ask
 * the handle whether the routine is finished. The stopping tests run the same body against several
 * ways of stopping.
 */
#include "engine/async/Awaitables.h"
#include "engine/async/Routine.h"
#include "engine/async/Task.h"
#include "engine/async/TaskCompletionSource.h"
#include "engine/object/Component.h"
#include "engine/object/GameObject.h"

#include "tests/support/CapturedLog.h"
#include "tests/support/TestScene.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{

using Journal = std::vector<std::string>;

// Counts the frames it has waited, writing each step into a journal.
class Ticker final : public engine::Component
{
    ENGINE_TYPE(Ticker)

public:
    explicit Ticker(Journal& journal)
        : m_Journal(&journal)
    {
    }

    // With "a" and 2 frames it writes "a 1" inside StartRoutine, "a 2" after one frame, and "a
    // done" and "a gone" after the next. With 0 frames it never waits and ends inside
    // StartRoutine. A shared_ptr calls its deleter even for a null pointer, which is what lets the
    // guard work without an object; a stopped routine skips "done" but still writes "gone".
    engine::Routine Count(std::string name, int frames)
    {
        // The guard's destructor tells the journal when the frame goes, however the routine ended.
        const auto guard =
            std::shared_ptr<void>(nullptr, [journal = m_Journal, name](void*) { journal->push_back(name + " gone"); });
        for (int i = 1; i <= frames; ++i)
        {
            m_Journal->push_back(name + " " + std::to_string(i));
            co_await engine::NextFrame();
        }
        m_Journal->push_back(name + " done");
    }

    engine::Routine Wait(engine::Task<> task)
    {
        co_await task;
        m_Journal->push_back("task seen");
    }

    engine::Routine StopSelfThenWait(engine::RoutineHandle* self)
    {
        // The handle behind self is assigned only when StartRoutine returns, which happens at this
        // wait. Reading it in the first step would find it still empty.
        co_await engine::NextFrame();
        m_Journal->push_back("stopping myself");
        StopRoutine(*self);
        // Stopping a routine from inside its own body does not cut the body short. It runs on to
        // the next co_await, and that wait does not return.
        m_Journal->push_back("still running until my next wait");
        co_await engine::NextFrame();
        m_Journal->push_back("never");
    }

    engine::Routine Throw()
    {
        co_await engine::NextFrame();
        throw std::runtime_error("the spawn table is empty");
    }

    engine::Routine AwaitChild(engine::RoutineHandle child)
    {
        co_await child;
        m_Journal->push_back("child ended");
    }

    engine::Routine StopInFirstStep(std::function<void(Ticker&)> stop)
    {
        m_Journal->push_back("first step");
        // Called while StartRoutine is still on the stack and has given out no handle, so the
        // routine can be stopped here only through its component or object.
        stop(*this);
        co_await engine::NextFrame();
        m_Journal->push_back("never");
    }

    // The condition switches its own component off on its second reading, then goes on reading its state.
    engine::Routine DisableFromCondition()
    {
        // A local of the frame, captured by reference by the condition.
        int reads = 0;
        co_await engine::WaitUntil([this, &reads] {
            if (++reads == 2)
                SetEnabled(false);
            // Read after SetEnabled has already stopped the routine. The frame must stay alive
            // until the condition has returned, or this would read a destroyed local. The bound of
            // 100 is far beyond the few frames the test steps, so the condition itself never ends
            // the wait.
            return reads > 100;
        });
        m_Journal->push_back("never");
    }

private:
    Journal* m_Journal;
};

TEST(Routine, RunsInsideStartUpToItsFirstWaitThenOncePerFrame)
{
    tests::TestScene scene;
    Journal journal;
    auto& ticker = scene.Spawn("ticker").AddComponent<Ticker>(journal);

    // The first line is in the journal before this returns, without any step of the scene.
    engine::RoutineHandle handle = ticker.StartRoutine(ticker.Count("a", 2));
    EXPECT_EQ(journal, (Journal{"a 1"}));
    EXPECT_TRUE(handle.IsRunning());

    scene.Step();
    EXPECT_EQ(journal, (Journal{"a 1", "a 2"}));
    scene.Step();
    EXPECT_EQ(journal, (Journal{"a 1", "a 2", "a done", "a gone"}));
    EXPECT_TRUE(handle.IsFinished());
}

TEST(Routine, IsNeverStartedOnAnInactiveObject)
{
    tests::CapturedLog log;
    tests::TestScene scene;
    Journal journal;
    engine::GameObject& object = scene.Spawn("asleep");
    auto& ticker = object.AddComponent<Ticker>(journal);
    object.SetActive(false);

    engine::RoutineHandle handle = ticker.StartRoutine(ticker.Count("a", 1));

    EXPECT_TRUE(journal.empty()) << "the body never ran";
    // The caller still gets a usable handle, one that reports a finished routine, along with a
    // warning naming the component type and the object.
    EXPECT_TRUE(handle.IsFinished());
    EXPECT_TRUE(log.ContainsWarning("Ticker on 'asleep' is on an inactive object"));
}

// One way of stopping a running routine from outside. The scene, the component and the handle are
// all passed because the cases differ in which of them they act on.
struct StopCase
{
    const char* name;
    std::function<void(tests::TestScene&, Ticker&, engine::RoutineHandle&)> stop;
};

void PrintTo(const StopCase& stopCase, std::ostream* out)
{
    *out << stopCase.name;
}

class RoutineStop : public testing::TestWithParam<StopCase>
{
};

TEST_P(RoutineStop, EndsTheRoutineMidWaitAndLeavesOtherComponentsAlone)
{
    tests::TestScene scene;
    Journal journal;
    // The routine runs on a child object so that the case deactivating a parent has a parent to
    // act on.
    engine::GameObject& parent = scene.Spawn("squad");
    engine::GameObject& child = parent.CreateChild("hero");
    auto& ticker = child.AddComponent<Ticker>(journal);
    Journal otherJournal;
    auto& other = scene.Spawn("other").AddComponent<Ticker>(otherJournal);

    engine::RoutineHandle handle = ticker.StartRoutine(ticker.Count("a", 5));
    other.StartRoutine(other.Count("b", 3));
    scene.Step();
    GetParam().stop(scene, ticker, handle);

    // Compared before any further step: the stop itself has to destroy the frame, which is what
    // writes "a gone". "a done" is missing because the routine was still short of its five frames.
    EXPECT_EQ(journal, (Journal{"a 1", "a 2", "a gone"}));
    EXPECT_TRUE(handle.IsFinished());
    scene.Step(3);
    EXPECT_EQ(journal.size(), 3u) << "nothing after the stop";
    // "b" needs three frames and has had four by now, one before the stop and three after it.
    EXPECT_EQ(otherJournal.back(), "b gone") << "the other component's routine ran to its end";
}

INSTANTIATE_TEST_SUITE_P(
    Routine, RoutineStop,
    testing::Values(
        StopCase{"ByHandle",
                 [](tests::TestScene&, Ticker& ticker, engine::RoutineHandle& handle) { ticker.StopRoutine(handle); }},
        StopCase{"ByStopAll",
                 [](tests::TestScene&, Ticker& ticker, engine::RoutineHandle&) { ticker.StopAllRoutines(); }},
        StopCase{"WhenTheComponentIsDisabled",
                 [](tests::TestScene&, Ticker& ticker, engine::RoutineHandle&) { ticker.SetEnabled(false); }},
        StopCase{"WhenTheObjectIsDeactivated",
                 [](tests::TestScene&, Ticker& ticker, engine::RoutineHandle&) { ticker.Owner().SetActive(false); }},
        StopCase{"WhenAParentIsDeactivated", [](tests::TestScene&, Ticker& ticker,
                                                engine::RoutineHandle&) { ticker.Owner().Parent()->SetActive(false); }},
        StopCase{"WhenTheComponentIsDestroyed",
                 [](tests::TestScene& scene, Ticker& ticker, engine::RoutineHandle&) {
                     ticker.Destroy();
                     // Destroy only marks the component, and the test looks at the journal without
                     // stepping the scene, so the pending destruction has to be carried out here.
                     scene.GetWorld().ProcessDestroys(); // what the end of the frame does
                 }}),
    [](const testing::TestParamInfo<StopCase>& testInfo) { return testInfo.param.name; });

// A disabled component gets no OnDisabled when its object goes inactive, but its routines stop all the same.
TEST(Routine, ARoutineOfADisabledComponentStopsWhenItsObjectOrAParentIsDeactivated)
{
    for (const bool parent : {false, true})
    {
        SCOPED_TRACE(parent ? "a parent" : "its object");
        tests::TestScene scene;
        Journal journal;
        engine::GameObject& squad = scene.Spawn("squad");
        auto& ticker = squad.CreateChild("hero").AddComponent<Ticker>(journal);
        // Must come before the routine is started, because disabling a component stops the
        // routines it is running. Started afterwards, the routine runs although the component
        // stays disabled.
        ticker.SetEnabled(false);
        scene.Step();
        engine::RoutineHandle handle = ticker.StartRoutine(ticker.Count("a", 5));
        scene.Step();
        ASSERT_TRUE(handle.IsRunning()) << "a disabled component may run routines";

        (parent ? squad : ticker.Owner()).SetActive(false);
        // The component was disabled already, so stopping cannot rely on it being switched off by
        // the deactivation. It has to follow from the object, or the parent, going inactive.
        EXPECT_TRUE(handle.IsFinished());
        scene.Step(3);
        EXPECT_EQ(journal, (Journal{"a 1", "a 2", "a gone"}));
    }
}

// A way of stopping a routine from within its first step. It takes only the component, since no
// handle exists at that moment.
struct FirstStepStopCase
{
    const char* name;
    std::function<void(Ticker&)> stop;
};

void PrintTo(const FirstStepStopCase& stopCase, std::ostream* out)
{
    *out << stopCase.name;
}

class RoutineStopInFirstStep : public testing::TestWithParam<FirstStepStopCase>
{
};

TEST_P(RoutineStopInFirstStep, EndsTheRoutineAtItsFirstWait)
{
    tests::TestScene scene;
    Journal journal;
    auto& ticker = scene.Spawn("squad").CreateChild("hero").AddComponent<Ticker>(journal);

    // The stop happens inside this call. The handle that comes back therefore belongs to a routine
    // that was already told to end.
    engine::RoutineHandle handle = ticker.StartRoutine(ticker.StopInFirstStep(GetParam().stop));
    // Two frames give the wait time to fall due, so a routine that had survived the stop would
    // have written "never".
    scene.Step(2);

    EXPECT_EQ(journal, (Journal{"first step"}));
    EXPECT_TRUE(handle.IsFinished());
}

INSTANTIATE_TEST_SUITE_P(
    Routine, RoutineStopInFirstStep,
    testing::Values(FirstStepStopCase{"ByStopAll", [](Ticker& ticker) { ticker.StopAllRoutines(); }},
                    FirstStepStopCase{"WhenTheComponentIsDisabled", [](Ticker& ticker) { ticker.SetEnabled(false); }},
                    FirstStepStopCase{"WhenTheObjectIsDeactivated",
                                      [](Ticker& ticker) { ticker.Owner().SetActive(false); }},
                    FirstStepStopCase{"WhenAParentIsDeactivated",
                                      [](Ticker& ticker) { ticker.Owner().Parent()->SetActive(false); }}),
    [](const testing::TestParamInfo<FirstStepStopCase>& testInfo) { return testInfo.param.name; });

TEST(Routine, AConditionThatStopsItsOwnRoutineEndsItOnceItHasBeenRead)
{
    tests::TestScene scene;
    Journal journal;
    auto& ticker = scene.Spawn("ticker").AddComponent<Ticker>(journal);

    engine::RoutineHandle handle = ticker.StartRoutine(ticker.DisableFromCondition());
    // The second reading, which disables the component, falls within these frames. The routine
    // must then be finished without having passed its wait.
    scene.Step(3);

    EXPECT_TRUE(journal.empty());
    EXPECT_TRUE(handle.IsFinished());
}

TEST(Routine, StoppingAFinishedRoutineByItsHandleIsQuiet)
{
    tests::CapturedLog log;
    tests::TestScene scene;
    Journal journal;
    auto& ticker = scene.Spawn("ticker").AddComponent<Ticker>(journal);

    // Zero frames means no wait at all, so this routine is finished before its handle exists,
    // while the one below needs a frame. Both kinds of finished handle are then stopped.
    engine::RoutineHandle atOnce = ticker.StartRoutine(ticker.Count("a", 0));
    engine::RoutineHandle later = ticker.StartRoutine(ticker.Count("b", 1));
    scene.Step();
    ticker.StopRoutine(atOnce);
    ticker.StopRoutine(later);

    EXPECT_TRUE(atOnce.IsFinished() && later.IsFinished());
    EXPECT_TRUE(log.Messages(engine::LogLevel::Warning).empty());
}

TEST(Routine, ARoutineNeverStartedMayOutliveTheWorldInsideAWaitingTask)
{
    Journal journal;
    {
        tests::TestScene scene;
        auto& ticker = scene.Spawn("ticker").AddComponent<Ticker>(journal);
        engine::TaskCompletionSource<> never;
        // The lambda captures nothing and takes what it needs as parameters, which are copied into
        // the coroutine frame; the ticker stays a reference to the component.
        const auto startLater = [](Ticker& owner, engine::Task<> gate) -> engine::Task<> {
            // Creates the routine without running it and keeps it in the waiting task's frame. Had
            // the body begun, the journal would hold "late 1", and the guard would add "late gone"
            // when the frame was destroyed.
            engine::Routine routine = owner.Count("late", 1);
            co_await gate;
            owner.StartRoutine(std::move(routine));
        };
        auto task = startLater(ticker, never.GetTask());
        scene.Step();
    }
    EXPECT_TRUE(journal.empty()) << "its frame went with the world, once, without ever running";
}

TEST(Routine, AStoppedRoutineIsNotResumedWhenTheTaskItAwaitedFinishes)
{
    tests::TestScene scene;
    Journal journal;
    auto& ticker = scene.Spawn("ticker").AddComponent<Ticker>(journal);
    engine::TaskCompletionSource<> source;

    engine::RoutineHandle handle = ticker.StartRoutine(ticker.Wait(source.GetTask()));
    // Stops the routine before the task finishes. With the order reversed the completion would be
    // due to a live routine, and the case under test would not arise.
    ticker.Owner().SetActive(false);
    source.SetResult();
    scene.Step(2);

    EXPECT_TRUE(journal.empty());
    EXPECT_TRUE(handle.IsFinished());
}

TEST(Routine, ARoutineThatStopsItselfEndsAtItsNextWait)
{
    tests::TestScene scene;
    Journal journal;
    auto& ticker = scene.Spawn("ticker").AddComponent<Ticker>(journal);
    engine::RoutineHandle self;

    // The address of self is passed before the variable is assigned. That works because the
    // routine reads it only after its first frame.
    self = ticker.StartRoutine(ticker.StopSelfThenWait(&self));
    scene.Step(2);

    EXPECT_EQ(journal, (Journal{"stopping myself", "still running until my next wait"}));
    EXPECT_TRUE(self.IsFinished());
}

TEST(Routine, AFailureIsLoggedWithItsOwnerAndEndsTheRoutine)
{
    tests::CapturedLog log;
    tests::TestScene scene;
    Journal journal;
    auto& ticker = scene.Spawn("spawner").AddComponent<Ticker>(journal);

    engine::RoutineHandle handle = ticker.StartRoutine(ticker.Throw());
    scene.Step();

    EXPECT_TRUE(handle.IsFinished());
    // The owner's type and object name are added by the engine, as the thrown text holds neither.
    // A failure in a routine goes to the log and not to the code that started it.
    EXPECT_TRUE(
        log.Contains(engine::LogLevel::Exception, "Routine of Ticker on 'spawner' failed: the spawn table is empty"));
}

TEST(Routine, AwaitingAChildRoutineContinuesWhenItEndsOrIsStopped)
{
    tests::TestScene scene;
    Journal journal;
    auto& parent = scene.Spawn("parent").AddComponent<Ticker>(journal);
    // Kept apart from the parent's journal, so that the comparisons below see only what the
    // awaiting routine wrote.
    Journal childJournal;
    auto& child = scene.Spawn("child").AddComponent<Ticker>(childJournal);

    engine::RoutineHandle finishing = child.StartRoutine(child.Count("short", 1));
    parent.StartRoutine(parent.AwaitChild(finishing));
    scene.Step(3);
    EXPECT_EQ(journal, (Journal{"child ended"}));

    journal.clear();
    // A thousand frames cannot pass in this test, so the parent can continue only because the
    // child was stopped.
    engine::RoutineHandle endless = child.StartRoutine(child.Count("long", 1000));
    parent.StartRoutine(parent.AwaitChild(endless));
    scene.Step();
    child.StopRoutine(endless);
    scene.Step();
    EXPECT_EQ(journal, (Journal{"child ended"}));
}

} // namespace
