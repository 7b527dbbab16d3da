/*
 * Drives the engine's main loop through frames of chosen length and checks what each frame does to
 * the clock, the fixed steps, the hooks and the platform events. Most tests build a TestScene, put
 * recording components, systems or hooks into it, call Step and compare the outcome with a
 * hand-worked list or count. The order tests share one journal of strings between their recorders,
 * so the sequence of entries is the proof. Journals are held by pointer or reference and must
 * still exist while frames run.
 */
#include "engine/async/Awaitables.h"
#include "engine/async/Task.h"
#include "engine/async/TaskCompletionSource.h"
#include "engine/loop/MainLoop.h"
#include "engine/object/Component.h"
#include "engine/object/GameObject.h"
#include "engine/object/World.h"
#include "engine/object/WorldSystem.h"
#include "engine/platform/ApplicationEvents.h"
#include "engine/time/Time.h"

#include "tests/support/CapturedLog.h"
#include "tests/support/TestScene.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace
{

// Makes fixed steps visible to a test: it counts the calls and keeps the delta of the latest one.
// The delta stays 0 until a first step arrives, so it says nothing about a scene that has not
// stepped.
class StepCounter final : public engine::Component
{
public:
    void OnFixedUpdate(float fixedDelta) override
    {
        ++fixedSteps;
        lastFixedDelta = fixedDelta;
    }
    int fixedSteps = 0;
    float lastFixedDelta = 0.0f;
};

struct FixedStepCase
{
    const char* name;
    float timeScale;
    // Real length of one frame in seconds, before the time scale or the maximum delta is applied.
    double frameDelta;
    int frames;
    int expectedSteps;
    // The delta a step should be told, in scaled time: 0.025 times the time scale, so 0.0125 at
    // half speed.
    float expectedFixedDelta;
};

// GoogleTest finds this overload through the argument's namespace and prints the case name in
// failures, not the raw bytes of the struct.
void PrintTo(const FixedStepCase& testCase, std::ostream* out)
{
    *out << testCase.name;
}

class FixedStepTest : public ::testing::TestWithParam<FixedStepCase>
{
};

// Steps are paced by real time while their delta is scaled. Slow motion therefore keeps the number
// of steps per real second and shrinks each one, and scale zero gives no steps.
TEST_P(FixedStepTest, FixedStepsComeEveryQuarterOfATenthOfRealTimeAtEveryScale)
{
    const FixedStepCase& c = GetParam();
    tests::TestScene scene;
    auto& counter = scene.Spawn("Body").AddComponent<StepCounter>();
    scene.GetTime().SetTimeScale(c.timeScale);

    scene.Step(c.frames, c.frameDelta);

    EXPECT_EQ(counter.fixedSteps, c.expectedSteps);
    EXPECT_FLOAT_EQ(scene.GetTime().FixedDeltaTime(), c.expectedFixedDelta);
    // Without a step lastFixedDelta still holds its initial value, so there is no delivered delta
    // to compare.
    if (c.expectedSteps > 0)
    {
        EXPECT_FLOAT_EQ(counter.lastFixedDelta, c.expectedFixedDelta);
    }
}

// Sixty frames of 1/60 s make one second, and 1 / 0.025 is 40 steps; at half speed the count is
// the same with half the delta. Ten frames of 0.1 s also make one second, at four steps each. The
// two-second hitch is cut to a third of a second, and 0.3333 / 0.025 is 13.3, so 13 whole steps
// run.
INSTANTIATE_TEST_SUITE_P(
    Scales, FixedStepTest,
    ::testing::Values(FixedStepCase{"FullSpeedSixtyFramesPerSecond", 1.0f, 1.0 / 60.0, 60, 40, 0.025f},
                      FixedStepCase{"HalfSpeed", 0.5f, 1.0 / 60.0, 60, 40, 0.0125f},
                      FixedStepCase{"Stopped", 0.0f, 1.0 / 60.0, 60, 0, 0.0f},
                      FixedStepCase{"SlowFramesTakeSeveralStepsEach", 1.0f, 0.1, 10, 40, 0.025f},
                      FixedStepCase{"HitchIsClampedToAThirdOfASecond", 1.0f, 2.0, 1, 13, 0.025f}),
    [](const ::testing::TestParamInfo<FixedStepCase>& testInfo) { return std::string(testInfo.param.name); });

// The unspent time carries over between frames. The first frame holds 0.0167 s, too little for a
// step of 0.025. The second brings it to 0.0333, which gives one step and leaves 0.0083. The third
// reaches 0.025, exactly one more step, and the pattern starts again. That exact fit makes the
// test sensitive to rounding in the carried time.
TEST(FixedSteps, AtSixtyFramesPerSecondTheStepsFallTwoInEveryThreeFrames)
{
    tests::TestScene scene;
    auto& counter = scene.Spawn("Body").AddComponent<StepCounter>();
    std::vector<int> perFrame;
    for (int frame = 0; frame < 6; ++frame)
    {
        // The counter runs on across frames, so the steps of one frame are the difference around a
        // single Step.
        const int before = counter.fixedSteps;
        scene.Step();
        perFrame.push_back(counter.fixedSteps - before);
    }
    EXPECT_EQ(perFrame, (std::vector<int>{0, 1, 1, 0, 1, 1}));
}

// Thirty frames at full speed give 0.5 s of game time, thirty at scale zero add nothing, and sixty
// at half speed add another 0.5. The real clocks see 120 frames of 1/60 s, which is 2 s. A new
// scale affects later frames and leaves the time already counted alone.
TEST(FrameTime, ScaledTimeStandsStillAtScaleZeroWhileRealTimeRuns)
{
    tests::TestScene scene;
    engine::Time& time = scene.GetTime();
    scene.Step(30);
    time.SetTimeScale(0.0f);
    scene.Step(30);
    time.SetTimeScale(0.5f);
    scene.Step(60);

    EXPECT_NEAR(time.GameTime(), 0.5 + 0.0 + 0.5, 1e-6);
    EXPECT_NEAR(time.UnscaledTime(), 2.0, 1e-6);
    EXPECT_NEAR(time.RealtimeSinceStartup(), 2.0, 1e-6);
    // The deltas describe the last frame, which ran at half speed.
    EXPECT_NEAR(time.DeltaTime(), 0.5f / 60.0f, 1e-7);
    EXPECT_NEAR(time.UnscaledDeltaTime(), 1.0f / 60.0f, 1e-7);
    EXPECT_EQ(time.FrameCount(), 120);
}

// The clamp applies to the frame's delta, even the unscaled one, while RealtimeSinceStartup takes
// the full five seconds. Code that measures real elapsed time therefore cannot add up the deltas.
TEST(FrameTime, AHitchCountsAsTheMaximumDeltaButRealTimeSinceStartupIsExact)
{
    tests::TestScene scene;
    scene.Step(1, 5.0);
    EXPECT_FLOAT_EQ(scene.GetTime().UnscaledDeltaTime(), engine::Time::DefaultMaximumDeltaTime);
    EXPECT_NEAR(scene.GetTime().RealtimeSinceStartup(), 5.0, 1e-9);
}

TEST(FrameTime, InvalidScalesAreRefusedAndTheOldOneKept)
{
    // Starts capturing before the scales are set, so that both warnings are counted.
    tests::CapturedLog log;
    engine::Time time;
    time.SetTimeScale(0.5f);
    time.SetTimeScale(-1.0f);
    // NaN needs its own attention in a range check, because a comparison such as scale < 0 is
    // false for it.
    time.SetTimeScale(std::numeric_limits<float>::quiet_NaN());
    EXPECT_FLOAT_EQ(time.TimeScale(), 0.5f);
    EXPECT_EQ(log.Messages(engine::LogLevel::Warning).size(), 2u);
}

// Records the order in which the phases of one frame reach it.
class PhaseRecorder final : public engine::Component
{
public:
    // Keeps a pointer to the journal and does not own it; the test declares the journal before the
    // scene so that it is destroyed after the components.
    explicit PhaseRecorder(std::vector<std::string>& journal)
        : m_Journal(&journal)
    {
    }
    void OnStart() override { m_Journal->push_back("Start"); }
    void OnFixedUpdate(float) override { m_Journal->push_back("FixedUpdate"); }
    void OnUpdate(float) override { m_Journal->push_back("Update"); }
    void OnLateUpdate(float) override { m_Journal->push_back("LateUpdate"); }

private:
    std::vector<std::string>* m_Journal;
};

// Each hook writes the name of its phase, so the journal shows where hooks fall among the
// component callbacks. Start comes after the time advance and before the first fixed step. The
// FixedStep hook follows the components' FixedUpdate, while BeforeUpdate and AfterUpdate enclose
// their Update.
TEST(MainLoop, PhasesAndHooksRunInTheirFixedOrder)
{
    std::vector<std::string> journal;
    tests::TestScene scene;
    engine::MainLoop& loop = scene.Loop();
    // The inner lambda copies the name pointer, which refers to a string literal and so stays
    // valid for as long as the loop keeps the hook.
    const auto hook = [&journal, &loop](engine::FramePhase phase, const char* name) {
        loop.AddHook(phase, [&journal, name] { journal.push_back(name); });
    };
    // Added in scrambled order on purpose: the phase decides, not the order of adding.
    hook(engine::FramePhase::EndOfFrame, "EndOfFrame");
    hook(engine::FramePhase::Render, "Render");
    hook(engine::FramePhase::AfterLateUpdate, "AfterLateUpdate");
    hook(engine::FramePhase::Tweens, "Tweens");
    hook(engine::FramePhase::AfterUpdate, "AfterUpdate");
    hook(engine::FramePhase::BeforeUpdate, "BeforeUpdate");
    hook(engine::FramePhase::Interface, "Interface");
    hook(engine::FramePhase::FixedStep, "FixedStep");
    hook(engine::FramePhase::AfterTimeAdvance, "AfterTimeAdvance");
    scene.Spawn("Probe").AddComponent<PhaseRecorder>(journal);

    // A frame of 0.025 s holds exactly one fixed step, so FixedUpdate and FixedStep appear once
    // each.
    scene.Step(1, 0.025);

    EXPECT_EQ(journal, (std::vector<std::string>{"AfterTimeAdvance", "Start", "FixedUpdate", "FixedStep", "Interface",
                                                 "BeforeUpdate", "Update", "AfterUpdate", "Tweens", "LateUpdate",
                                                 "AfterLateUpdate", "Render", "EndOfFrame"}));
}

// A system in any slot that notes the steps it is given, with the frame count the clock shows then.
template <engine::SystemSlot S>
class JournalSystem final : public engine::WorldSystem
{
public:
    static constexpr engine::SystemSlot Slot = S;

    JournalSystem(std::vector<std::string>& journal, std::initializer_list<engine::SystemStep> steps)
        : m_Journal(&journal)
    {
        // Folds the steps into a bit mask, the form in which Steps reports them; a step listed
        // twice would set the same bit again.
        for (const engine::SystemStep step : steps)
            m_Steps |= engine::StepBit(step);
    }
    [[nodiscard]] engine::SystemSteps Steps() const override { return m_Steps; }
    void RunStep(engine::SystemStep step, engine::World& world) override
    {
        // Indexed by the numeric value of SystemStep, so the entries must stay in the order of
        // that enum, and a new step needs a name at its own position.
        static constexpr const char* Names[] = {"[Input]",      "[Physics]",   "[Contacts]", "[Interface]", "[Tweens]",
                                                "[Navigation]", "[Animation]", "[Layout]",   "[Render]",    "[Audio]"};
        std::string line = Names[static_cast<int>(step)];
        // The frame count goes into the Input line because it shows on which side of the time
        // advance this step runs.
        if (step == engine::SystemStep::Input)
            line += " at frame " + std::to_string(world.GetTime().FrameCount());
        m_Journal->push_back(std::move(line));
    }

private:
    std::vector<std::string>* m_Journal;
    engine::SystemSteps m_Steps = 0;
};

// A coroutine that writes the line once the task has finished. The task and the line are taken by
// value and live in the coroutine's frame across the wait; the journal is a reference and must
// outlive it.
engine::Task<> NoteWhenDone(std::vector<std::string>& journal, engine::Task<> task, std::string line)
{
    co_await task;
    journal.push_back(std::move(line));
}

// Waits for the next fixed step in its routine and then completes work that a task awaits.
class FixedStepWaiter final : public engine::Component
{
public:
    explicit FixedStepWaiter(std::vector<std::string>& journal)
        : m_Journal(&journal)
    {
    }
    void OnStart() override
    {
        // The note is awaiting the source's task before the routine that completes it starts. The
        // returned task is kept in a member so that it lasts as long as the component.
        m_Awaiting = NoteWhenDone(*m_Journal, m_Source.GetTask(), "task resumed");
        StartRoutine(WaitForTheStep());
    }
    void OnFixedUpdate(float) override { m_Journal->push_back("FixedUpdate"); }
    void OnUpdate(float) override { m_Journal->push_back("Update"); }
    void OnLateUpdate(float) override { m_Journal->push_back("LateUpdate"); }

private:
    engine::Routine WaitForTheStep()
    {
        co_await engine::NextFixedStep();
        // Written before SetResult, so this entry precedes the one from the resumed task.
        m_Journal->push_back("after the fixed-step wait");
        m_Source.SetResult();
    }

    std::vector<std::string>* m_Journal;
    engine::TaskCompletionSource<> m_Source;
    engine::Task<> m_Awaiting;
};

// Fills eight system slots, hooks nine phases and adds a component with a waiting routine, then
// compares one whole frame with the expected journal. A change to the order of the loop shows up
// here as a moved line.
TEST(MainLoop, AFrameRunsItsSystemStepsHooksAndWaitsInTheWrittenOrder)
{
    std::vector<std::string> journal;
    tests::TestScene scene;
    engine::World& world = scene.GetWorld();
    using Step = engine::SystemStep;
    // make_unique cannot deduce a type from a bare braced list, so the initializer_list is spelled
    // out.
    world.SetSystem(
        std::make_unique<JournalSystem<engine::SystemSlot::Input>>(journal, std::initializer_list{Step::Input}));
    world.SetSystem(std::make_unique<JournalSystem<engine::SystemSlot::Physics>>(
        journal, std::initializer_list{Step::Physics, Step::Contacts}));
    world.SetSystem(std::make_unique<JournalSystem<engine::SystemSlot::UI>>(
        journal, std::initializer_list{Step::Interface, Step::Layout}));
    world.SetSystem(
        std::make_unique<JournalSystem<engine::SystemSlot::Tweens>>(journal, std::initializer_list{Step::Tweens}));
    world.SetSystem(std::make_unique<JournalSystem<engine::SystemSlot::Navigation>>(
        journal, std::initializer_list{Step::Navigation}));
    world.SetSystem(std::make_unique<JournalSystem<engine::SystemSlot::Animation>>(
        journal, std::initializer_list{Step::Animation}));
    world.SetSystem(
        std::make_unique<JournalSystem<engine::SystemSlot::Render>>(journal, std::initializer_list{Step::Render}));
    world.SetSystem(
        std::make_unique<JournalSystem<engine::SystemSlot::Audio>>(journal, std::initializer_list{Step::Audio}));
    engine::MainLoop& loop = scene.Loop();
    for (const auto& [phase, name] : std::vector<std::pair<engine::FramePhase, const char*>>{
             {engine::FramePhase::EndOfFrame, "EndOfFrame"},
             {engine::FramePhase::Render, "Render"},
             {engine::FramePhase::AfterLateUpdate, "AfterLateUpdate"},
             {engine::FramePhase::Tweens, "Tweens"},
             {engine::FramePhase::AfterUpdate, "AfterUpdate"},
             {engine::FramePhase::BeforeUpdate, "BeforeUpdate"},
             {engine::FramePhase::Interface, "Interface"},
             {engine::FramePhase::FixedStep, "FixedStep"},
             {engine::FramePhase::AfterTimeAdvance, "AfterTimeAdvance"}})
        loop.AddHook(phase, [&journal, name] { journal.push_back(name); });
    scene.Spawn("Probe").AddComponent<FixedStepWaiter>(journal);
    scene.Step(1, 0.0); // starts the probe: no fixed step in a frame of no time
    // The starting frame has also run systems, hooks and updates; dropping their entries leaves
    // just the frame under test.
    journal.clear();

    scene.Step(1, 0.025); // one fixed step

    EXPECT_EQ(journal,
              (std::vector<std::string>{"[Input] at frame 1", // before the time advance, which makes this frame 2
                                        "AfterTimeAdvance",
                                        "FixedUpdate",
                                        "FixedStep",
                                        "after the fixed-step wait",
                                        "task resumed", // the queue drain after the fixed-step waits
                                        "[Physics]",
                                        "[Contacts]",
                                        "[Interface]",
                                        "Interface",
                                        "BeforeUpdate",
                                        "Update",
                                        "AfterUpdate",
                                        "[Tweens]",
                                        "Tweens",
                                        "[Navigation]",
                                        "[Animation]",
                                        "LateUpdate",
                                        "AfterLateUpdate",
                                        "[Layout]",
                                        "[Render]",
                                        "Render",
                                        "[Audio]",
                                        "EndOfFrame"}));
}

// The time limit counts from the start of the loop's clock and not from the call: after five
// frames, Run(0, 1.0) adds 55 to reach 60. The zero frame count sets no limit there. A quit is
// noticed within a frame, which is then finished, so the last Run adds one.
TEST(MainLoop, RunStopsAtItsLimitsOrWhenAQuitIsAsked)
{
    tests::TestScene scene;
    scene.Loop().Run(5);
    EXPECT_EQ(scene.GetTime().FrameCount(), 5);

    scene.Loop().Run(0, 1.0);
    EXPECT_EQ(scene.GetTime().FrameCount(), 60) << "one second of 1/60 s frames in all";

    scene.Backend().RequestQuit();
    scene.Loop().Run();
    EXPECT_TRUE(scene.Loop().QuitRequested());
    EXPECT_EQ(scene.GetTime().FrameCount(), 61) << "the frame that saw the quit still ran";
}

// An exception from a hook is caught and logged per hook, so a later hook of the same phase still
// runs in that frame.
TEST(MainLoop, AFailingHookIsLoggedAndTheFrameGoesOn)
{
    tests::CapturedLog log;
    tests::TestScene scene;
    bool laterHookRan = false;
    scene.Loop().AddHook(engine::FramePhase::BeforeUpdate, [] { throw std::runtime_error("pump broke"); });
    const auto id = scene.Loop().AddHook(engine::FramePhase::BeforeUpdate, [&laterHookRan] { laterHookRan = true; });
    scene.Step();
    EXPECT_TRUE(laterHookRan);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Exception, "pump broke"));

    laterHookRan = false;
    // Removal goes by the id that AddHook returned. The throwing hook stays registered and throws
    // again in the next step.
    scene.Loop().RemoveHook(id);
    scene.Step();
    EXPECT_FALSE(laterHookRan);
}

// The hook removes itself and adds another while its phase is running. The first frame writes just
// "once", and the two frames after it write "added" once each.
TEST(MainLoop, HooksAddedOrRemovedWhileTheirPhaseRunsTakeEffectFromTheNextFrame)
{
    tests::TestScene scene;
    engine::MainLoop& loop = scene.Loop();
    std::vector<std::string> journal;
    engine::MainLoop::HookId self = 0;
    bool added = false;
    // Captures self by reference because the id is known only after AddHook returns; by the time
    // the hook runs, it has been assigned.
    self = loop.AddHook(engine::FramePhase::AfterUpdate, [&] {
        journal.push_back("once");
        loop.RemoveHook(self);
        if (!added)
        {
            added = true;
            loop.AddHook(engine::FramePhase::AfterUpdate, [&journal] { journal.push_back("added"); });
        }
    });

    scene.Step();
    EXPECT_EQ(journal, (std::vector<std::string>{"once"}));
    scene.Step(2);
    EXPECT_EQ(journal, (std::vector<std::string>{"once", "added", "added"}));
}

} // namespace

// The loop reports changes of state, not requests. Two pause requests in a row give one event, and
// the extra frame after the resume gives none.
TEST(MainLoop, ThePlatformsPauseAndResumeReachTheApplicationEventsOncePerChange)
{
    tests::TestScene scene;
    engine::ApplicationEvents events;
    scene.Loop().SetApplicationEvents(&events);
    std::vector<std::string> heard;
    const auto pausedId = events.OnPaused().Add([&heard] { heard.emplace_back("paused"); });
    const auto resumedId = events.OnResumed().Add([&heard] { heard.emplace_back("resumed"); });

    scene.Backend().RequestPause(true);
    scene.Step();
    EXPECT_TRUE(events.IsPaused());
    scene.Backend().RequestPause(true); // reported twice: still one change
    scene.Step();
    scene.Backend().RequestPause(false);
    scene.Step();
    scene.Step();

    EXPECT_EQ(heard, (std::vector<std::string>{"paused", "resumed"}));
    EXPECT_FALSE(events.IsPaused());
    events.OnPaused().Remove(pausedId);
    events.OnResumed().Remove(resumedId);
}
