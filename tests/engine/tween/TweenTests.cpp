/*
 * Exercises the tween system by advancing it by hand with fixed time steps and comparing values,
 * callback order and active counts with numbers worked out beforehand. The first fixture tweens
 * plain variables through getter and setter lambdas and covers clocks, loops, delays, eases,
 * sequences and handles. The second ties tweens to components, transforms and materials in a test
 * scene and checks what happens once such a target is destroyed or its tweens are killed. The last
 * tests leave the stepping to the scene, which shows where tweens run within a frame.
 */
#include "engine/math/AnimationCurve.h"
#include "engine/object/Component.h"
#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"
#include "engine/object/World.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Shader.h"
#include "engine/tween/MaterialTweens.h"
#include "engine/tween/TransformTweens.h"
#include "engine/tween/Tweens.h"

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

constexpr float Frame = 1.0f / 60.0f;

// Holds a tween system that belongs to no world, so time passes in it just when a test calls Run.
// Tweens made by Fade share m_Value, so two of them running together overwrite each other's
// result.
class TweenTest : public ::testing::Test
{
protected:
    // A linear tween of m_Value from where it is to end.
    engine::Tween Fade(float end, float seconds)
    {
        // The null target means that no object's lifetime is tied to the tween. The ease is set to
        // linear so that expected values are plain fractions of the elapsed time.
        return m_Tweens
            .To<float>(
                nullptr, [this] { return m_Value; }, [this](float v) { m_Value = v; }, end, seconds)
            .SetEase(engine::Ease::Linear);
    }

    // Frames of one delta on both clocks (timeScale scales the scaled one).
    void Run(float seconds, float timeScale = 1.0f, float delta = Frame)
    {
        // Adding 0.5 rounds to the nearest frame count. 0.95 / 0.05 may come out slightly below 19
        // in floating point, and plain truncation would then lose a frame.
        const int frames = static_cast<int>(seconds / delta + 0.5f);
        for (int i = 0; i < frames; ++i)
            m_Tweens.Advance(delta * timeScale, delta);
    }

    std::function<void()> Note(std::string what)
    {
        // The text is moved into the closure, so the callback does not depend on the caller's
        // string. Recording names in one list lets a test compare both the order and the number of
        // calls.
        return [this, what = std::move(what)] { m_Calls.push_back(what); };
    }

    engine::Tweens m_Tweens;
    float m_Value = 0.0f;
    std::vector<std::string> m_Calls;
};

TEST_F(TweenTest, ScaledTweensStandStillAtTimeScaleZeroWhileUnscaledOnesRun)
{
    float menu = 0.0f;
    Fade(1.0f, 0.5f);
    m_Tweens
        .To<float>(
            nullptr, [&] { return menu; }, [&](float v) { menu = v; }, 1.0f, 0.5f)
        .SetEase(engine::Ease::Linear)
        .SetUnscaled();

    // 15 frames pass with a scaled delta of 0 and an unscaled delta of 1/60 s, so menu gets 0.25 s
    // of its 0.5 s and m_Value gets nothing.
    Run(0.25f, 0.0f);
    EXPECT_FLOAT_EQ(m_Value, 0.0f) << "a scaled tween moved while the game was paused";
    EXPECT_NEAR(menu, 0.5f, 1e-4f) << "an unscaled tween did not follow real time";

    Run(0.25f, 0.0f);
    EXPECT_FLOAT_EQ(menu, 1.0f);
    Run(0.25f, 1.0f);
    EXPECT_NEAR(m_Value, 0.5f, 1e-4f) << "the scaled tween did not go on once the game ran again";
    // The menu tween ended in the second run, while the scaled one has had 0.25 s of its 0.5 s, so
    // one is left.
    EXPECT_EQ(m_Tweens.ActiveCount(), 1u);
}

TEST_F(TweenTest, SlowMotionSlowsScaledTweensOnly)
{
    Fade(1.0f, 1.0f);
    // 30 frames of real time at half speed give 0.25 s on the scaled clock, a quarter of the
    // tween.
    Run(0.5f, 0.5f);
    EXPECT_NEAR(m_Value, 0.25f, 1e-4f);
}

// One row of the loop table: the loop settings, how long to run, and the value and callback counts
// expected after that time.
struct LoopCase
{
    const char* name;
    engine::LoopType type;
    int loops;
    float seconds; // run time, with a tween of 0 -> 1 over 1 s
    float expectedValue;
    int expectedStepCompletes;
    bool expectedComplete;
};

class TweenLoopTest : public TweenTest, public ::testing::WithParamInterface<LoopCase>
{
};

TEST_P(TweenLoopTest, LoopsRunTheirCountInTheirDirection)
{
    const LoopCase& c = GetParam();
    int stepCompletes = 0;
    bool completed = false;
    Fade(1.0f, 1.0f).SetLoops(c.loops, c.type).OnStepComplete([&] { ++stepCompletes; }).OnComplete([&] {
        completed = true;
    });

    // Steps of 0.05 s make one loop 20 frames, so 1.25 s stops five frames into the second loop.
    Run(c.seconds, 1.0f, 0.05f);

    EXPECT_NEAR(m_Value, c.expectedValue, 1e-4f);
    EXPECT_EQ(stepCompletes, c.expectedStepCompletes);
    EXPECT_EQ(completed, c.expectedComplete);
}

// After 1.25 s a restarting tween is at 0.25 and a yoyo one at 1 - 0.25 = 0.75, both with one
// finished loop. The 3 s and 4 s rows run past the last loop to check the resting value: an even
// yoyo count ends at 0, an odd one at 1. The endless row has finished 10 loops after 10.5 s and is
// half way through the next. A count of 0 behaves like 1.
INSTANTIATE_TEST_SUITE_P(
    Loops, TweenLoopTest,
    ::testing::Values(LoopCase{"RestartSecondLoopStartsAgain", engine::LoopType::Restart, 2, 1.25f, 0.25f, 1, false},
                      LoopCase{"RestartEndsAtTheEnd", engine::LoopType::Restart, 2, 3.0f, 1.0f, 2, true},
                      LoopCase{"YoyoSecondLoopRunsBack", engine::LoopType::Yoyo, 2, 1.25f, 0.75f, 1, false},
                      LoopCase{"YoyoEvenCountEndsAtTheStart", engine::LoopType::Yoyo, 2, 3.0f, 0.0f, 2, true},
                      LoopCase{"YoyoOddCountEndsAtTheEnd", engine::LoopType::Yoyo, 3, 4.0f, 1.0f, 3, true},
                      LoopCase{"EndlessNeverCompletes", engine::LoopType::Restart, engine::EndlessLoops, 10.5f, 0.5f,
                               10, false},
                      LoopCase{"ZeroLoopsRunOnce", engine::LoopType::Restart, 0, 2.0f, 1.0f, 1, true}),
    [](const ::testing::TestParamInfo<LoopCase>& testInfo) { return std::string(testInfo.param.name); });

TEST_F(TweenTest, CompleteJumpsToTheEndAndRunsTheCompletionKillDoesNeither)
{
    float killed = 0.0f;
    engine::Tween completedTween = Fade(1.0f, 1.0f).OnComplete(Note("completed")).OnUpdate(Note("update"));
    engine::Tween killedTween = m_Tweens
                                    .To<float>(
                                        nullptr, [&] { return killed; }, [&](float v) { killed = v; }, 1.0f, 1.0f)
                                    .SetEase(engine::Ease::Linear)
                                    .OnComplete(Note("killed tween completed"));
    Run(0.5f);
    // Drops the update notes of the 30 frames so far. The exact comparison below therefore also
    // shows that Complete runs the completion callback without an update callback.
    m_Calls.clear();

    completedTween.Complete();
    killedTween.Kill();

    EXPECT_FLOAT_EQ(m_Value, 1.0f);
    EXPECT_NEAR(killed, 0.5f, 1e-4f) << "Kill moved the value";
    EXPECT_EQ(m_Calls, std::vector<std::string>{"completed"});
    EXPECT_FALSE(completedTween.IsActive());
    EXPECT_FALSE(killedTween.IsActive());
    EXPECT_EQ(m_Tweens.ActiveCount(), 0u);

    // Running on and completing again through the old handle must add nothing to the list.
    Run(1.0f);
    completedTween.Complete();
    EXPECT_EQ(m_Calls, std::vector<std::string>{"completed"}) << "a finished tween completed twice";
}

TEST_F(TweenTest, CompleteOfATweenNotYetStartedReadsItsStartFirst)
{
    // A there-and-back tween that has not started yet ends where it began.
    m_Value = 0.3f;
    // Two yoyo loops end at the start value, which the tween has not read yet because of the
    // delay. Complete has to call the getter first, or the 0.3 would be lost.
    engine::Tween pulse = Fade(1.0f, 0.2f).SetLoops(2, engine::LoopType::Yoyo).SetDelay(1.0f);
    pulse.Complete();
    EXPECT_FLOAT_EQ(m_Value, 0.3f);

    m_Value = 0.3f;
    // Kill(true) completes the tween before ending it. An endless tween has no last loop to decide
    // the direction, so it lands on the end value 1 even with yoyo.
    Fade(1.0f, 0.2f).SetLoops(engine::EndlessLoops, engine::LoopType::Yoyo).Kill(true);
    EXPECT_FLOAT_EQ(m_Value, 1.0f) << "an endless tween completes at its end";
}

TEST_F(TweenTest, TheStartIsReadWhenTheDelayEnds)
{
    Fade(1.0f, 0.5f).SetDelay(0.5f);
    Run(0.25f);
    EXPECT_FLOAT_EQ(m_Value, 0.0f) << "the tween moved during its delay";
    // Changes the value in the middle of the delay. The next 0.5 s are 0.25 s of remaining delay
    // and 0.25 s of the 0.5 s tween, so the value goes half way from 0.5 to 1, to 0.75. A start
    // read at creation would give 0.5.
    m_Value = 0.5f;
    Run(0.5f);
    EXPECT_NEAR(m_Value, 0.75f, 1e-3f) << "the start was not taken at the end of the delay";
}

TEST_F(TweenTest, EasesShapeTheWayAndOutBackOvershoots)
{
    Fade(1.0f, 1.0f).SetEase(engine::Ease::OutQuad);
    Run(0.5f);
    // OutQuad at half time is 1 - (1 - 0.5) squared = 0.75.
    EXPECT_NEAR(m_Value, 0.75f, 1e-3f);

    float back = 0.0f;
    float highest = 0.0f;
    // The overshoot lies between the first and the last frame, so the largest value is gathered in
    // the update callback, which sees what the setter has just written.
    m_Tweens
        .To<float>(
            nullptr, [&] { return back; }, [&](float v) { back = v; }, 1.0f, 1.0f)
        .SetEase(engine::Ease::OutBack, 1.70158f)
        .OnUpdate([&] { highest = std::max(highest, back); });
    Run(1.0f);
    EXPECT_GT(highest, 1.05f) << "OutBack did not pass the end";
    EXPECT_FLOAT_EQ(back, 1.0f) << "OutBack did not settle on the end";
}

TEST_F(TweenTest, ACurveEaseFollowsTheCurveOverTheDuration)
{
    // A bell: up to the end at 30 % of the time, back to the start at the end.
    const engine::AnimationCurve bell({{0.0f, 0.0f, 0.0f, 0.0f}, {0.3f, 1.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f, 0.0f}});
    // Starting at 2 rather than 0 shows that the curve is applied between start and end. At 0.6 s
    // of 2 s the curve is at time 0.3 with value 1, giving 2 + (4 - 2) * 1 = 4. At the end the
    // curve is 0, giving 2 again, so a finished tween need not rest on its end value.
    m_Value = 2.0f;
    engine::Tween glow = Fade(4.0f, 2.0f).SetEase(bell);
    Run(0.6f);
    EXPECT_NEAR(m_Value, 4.0f, 1e-3f) << "at the curve's middle key the value is the end";
    Run(1.4f);
    EXPECT_FLOAT_EQ(m_Value, 2.0f) << "a curve that ends at 0 brings the value back";
    EXPECT_FALSE(glow.IsActive());
}

TEST_F(TweenTest, CountUpsWriteWholeNumbersAndEndExactly)
{
    // Keeps every written number, so that the way up can be checked as well as the last value.
    // Neighbours may be equal, since a rounded count can repeat, but they must not fall.
    std::vector<int> shown;
    m_Tweens
        .To<int>(
            nullptr, [] { return 10; }, [&](int v) { shown.push_back(v); }, 20, 0.1f)
        .SetEase(engine::Ease::Linear);
    Run(0.1f);
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back(), 20);
    for (std::size_t i = 1; i < shown.size(); ++i)
        EXPECT_LE(shown[i - 1], shown[i]) << "the count went down at step " << i;
}

TEST_F(TweenTest, ASequencePlacesItsTweensAndCallbacksOnOneTimeline)
{
    float joined = 0.0f;
    float inserted = 0.0f;
    // Takes the variable by reference, and the lambdas keep that reference, so a variable passed
    // in has to outlive the tween.
    const auto tweenOf = [this](float& value, float seconds) {
        return m_Tweens
            .To<float>(
                nullptr, [&value] { return value; }, [&value](float v) { value = v; }, 1.0f, seconds)
            .SetEase(engine::Ease::Linear);
    };
    engine::Sequence sequence = m_Tweens.CreateSequence();
    // The resulting timeline is: m_Value from 0 to 1 s, joined from 0 to 0.5 s, inserted from 0.25
    // to 0.75 s, a callback at 0.5 s, an empty interval from 1 to 1.5 s and a callback at 1.5 s.
    // Insert and InsertCallback take absolute times and leave the 1.5 s length as it is.
    sequence.Append(tweenOf(m_Value, 1.0f))
        .Join(tweenOf(joined, 0.5f))
        .AppendInterval(0.5f)
        .AppendCallback(Note("after the interval"))
        .Insert(0.25f, tweenOf(inserted, 0.5f))
        .InsertCallback(0.5f, Note("half way"));
    sequence.OnComplete(Note("done"));
    EXPECT_FLOAT_EQ(sequence.Duration(), 1.5f);
    EXPECT_EQ(m_Tweens.ActiveCount(), 1u) << "tweens inside a sequence count as running on their own";

    Run(0.5f, 1.0f, 0.05f);
    EXPECT_NEAR(m_Value, 0.5f, 1e-4f);
    EXPECT_FLOAT_EQ(joined, 1.0f) << "the joined tween did not start with the one before it";
    // At 0.5 s the inserted tween has run 0.25 s of its 0.5 s.
    EXPECT_NEAR(inserted, 0.5f, 1e-4f) << "the inserted tween did not start at its time";
    EXPECT_EQ(m_Calls, std::vector<std::string>{"half way"});

    // This brings the timeline to 1.45 s, one step short of the last callback. The final step
    // reaches 1.5 s, where that callback runs before the sequence's own completion.
    Run(0.95f, 1.0f, 0.05f);
    EXPECT_EQ(m_Calls, std::vector<std::string>{"half way"}) << "the callback ran before the interval was over";
    Run(0.05f, 1.0f, 0.05f);
    EXPECT_EQ(m_Calls, (std::vector<std::string>{"half way", "after the interval", "done"}));
    EXPECT_FALSE(sequence.IsActive());
}

TEST_F(TweenTest, TweensOneAfterTheOtherStartWhereTheOneBeforeEnded)
{
    // A hop: up to 44, down to 24, then to the target 30; each leg starts from where the last one left the value.
    m_Value = -6.0f;
    // Filled by the getter, so its contents show when a start is read and how often.
    std::vector<float> legStarts;
    const auto leg = [&](float end, float seconds) {
        return m_Tweens
            .To<float>(
                nullptr,
                [&] {
                    legStarts.push_back(m_Value);
                    return m_Value;
                },
                [this](float v) { m_Value = v; }, end, seconds)
            .SetEase(engine::Ease::Linear);
    };
    engine::Sequence hop = m_Tweens.CreateSequence();
    hop.Append(leg(44.0f, 0.2f)).Append(leg(24.0f, 0.2f)).Append(leg(30.0f, 0.2f));
    Run(0.3f, 1.0f, 0.05f);
    // 0.3 s is the whole first leg and half of the second, so the value is midway between 44 and
    // 24.
    EXPECT_NEAR(m_Value, 34.0f, 1e-3f);
    Run(0.3f, 1.0f, 0.05f);
    EXPECT_FLOAT_EQ(m_Value, 30.0f);
    // Exactly three entries mean that each leg read its start once, and not before the leg ahead
    // of it had finished. Reading all three while building the sequence would have given -6 three
    // times.
    EXPECT_EQ(legStarts, (std::vector<float>{-6.0f, 44.0f, 24.0f}));
}

TEST_F(TweenTest, ARestartingSequenceRewindsItsTweensEachLoop)
{
    engine::Sequence pulse = m_Tweens.CreateSequence();
    // The callback sits at the very end of the timeline, so it shares its moment with the end of
    // the loop. The list below fixes the order: the timeline's callback first, then the step
    // completion.
    pulse.Append(Fade(1.0f, 0.5f)).AppendCallback(Note("top")).SetLoops(3, engine::LoopType::Restart);
    pulse.OnStepComplete(Note("loop"));
    Run(0.75f, 1.0f, 0.05f);
    // 0.75 s is one loop of 0.5 s plus half of the next, so the value is half way from the
    // original start of 0. Had the second loop read its start anew, it would run from 1 to 1 and
    // the value would stay at 1.
    EXPECT_NEAR(m_Value, 0.5f, 1e-4f) << "the second loop did not start from the tween's start";
    Run(1.0f, 1.0f, 0.05f);
    EXPECT_EQ(m_Calls, (std::vector<std::string>{"top", "loop", "top", "loop", "top", "loop"}));
    EXPECT_FLOAT_EQ(m_Value, 1.0f);
    EXPECT_FALSE(pulse.IsActive());
}

TEST_F(TweenTest, AYoyoSequenceRunsItsTimelineBack)
{
    engine::Sequence swing = m_Tweens.CreateSequence();
    swing.Append(Fade(1.0f, 0.5f)).SetLoops(2, engine::LoopType::Yoyo);
    Run(0.75f, 1.0f, 0.05f);
    // The second loop began at 0.5 s with the value at 1 and is 0.25 s into its way back to 0.
    EXPECT_NEAR(m_Value, 0.5f, 1e-4f);
    Run(0.25f, 1.0f, 0.05f);
    EXPECT_FLOAT_EQ(m_Value, 0.0f);
    EXPECT_FALSE(swing.IsActive());
}

TEST_F(TweenTest, CompletingASequenceRunsWhatItHasLeftInOrder)
{
    float second = 0.0f;
    engine::Sequence sequence = m_Tweens.CreateSequence();
    // The child's own completion callback has to run as well when the sequence is completed early,
    // in its place before the later items.
    sequence.Append(Fade(1.0f, 1.0f).OnComplete(Note("first done")))
        .AppendCallback(Note("between"))
        .Append(m_Tweens.To<float>(
            nullptr, [&] { return second; }, [&](float v) { second = v; }, 5.0f, 1.0f))
        .OnComplete(Note("sequence done"));
    Run(0.5f);
    // At this point the first tween is half done and the second has not begun. Complete takes both
    // to their ends and runs the callback between them on the way.
    sequence.Complete();
    EXPECT_FLOAT_EQ(m_Value, 1.0f);
    EXPECT_FLOAT_EQ(second, 5.0f);
    EXPECT_EQ(m_Calls, (std::vector<std::string>{"first done", "between", "sequence done"}));
}

TEST_F(TweenTest, WhatASequenceCannotTakeIsRefusedWithAWarning)
{
    tests::CapturedLog log;
    engine::Tween started = Fade(1.0f, 1.0f);
    // Advances the tween once it is made, because a tween that has already moved is one of the two
    // things Append refuses.
    Run(0.1f);
    engine::Sequence sequence = m_Tweens.CreateSequence();
    engine::Sequence inner = m_Tweens.CreateSequence();
    sequence.Append(started).Append(inner);
    // Both refused items leave the timeline empty, so its length is still 0.
    EXPECT_EQ(sequence.Duration(), 0.0f);
    EXPECT_TRUE(log.ContainsWarning("the tween has started"));
    EXPECT_TRUE(log.ContainsWarning("a sequence cannot hold a sequence"));

    engine::Tween child = Fade(0.0f, 1.0f);
    sequence.Append(child);
    // Once appended, the child is driven by the sequence, so a Kill through its own handle is
    // ignored and answered with a warning.
    child.Kill();
    EXPECT_TRUE(child.IsActive()) << "a tween inside a sequence was killed on its own";
    EXPECT_TRUE(log.ContainsWarning("its sequence drives it"));
}

TEST_F(TweenTest, CallbacksMayStartTheNextTweenAndKillOthers)
{
    // A shake: each leg starts the next from its completion, as the leg before it ends.
    int legs = 0;
    // The function captures itself by reference so that it can hand itself to the next tween, and
    // it has to outlive the whole chain. The first leg is started outside it, and it starts three
    // more, turning between -1 and 1, until the count reaches 4.
    std::function<void()> next = [&] {
        if (++legs < 4)
            Fade(legs % 2 == 0 ? 1.0f : -1.0f, 0.1f).OnComplete(next);
    };
    Fade(1.0f, 0.1f).OnComplete(next);
    float other = 0.0f;
    engine::Tween victim = m_Tweens.To<float>(
        nullptr, [&] { return other; }, [&](float v) { other = v; }, 1.0f, 5.0f);
    // This tween is there for its completion, which kills another tween during an advance. It
    // writes m_Value alongside the shake, which does no harm here because that value is not
    // checked.
    Fade(0.0f, 0.05f).OnComplete([&] { victim.Kill(); });

    Run(1.0f);
    EXPECT_EQ(legs, 4);
    EXPECT_FALSE(victim.IsActive());
    // The victim was to take 5 s but is killed after about 0.05 s, so it can have moved very
    // little.
    EXPECT_LT(other, 0.1f);
    EXPECT_EQ(m_Tweens.ActiveCount(), 0u);
}

TEST_F(TweenTest, AThrowingCallbackIsLoggedAndTheTweenGoesOnAThrowingSetterEndsIt)
{
    tests::CapturedLog log;
    // A failing callback costs the tween nothing but that call: it must still reach 1. A failing
    // setter, as in the tween below, leaves nothing to drive, so that tween ends.
    engine::Tween loud = Fade(1.0f, 0.5f).OnUpdate([] { throw std::runtime_error("update failed"); });
    float broken = 0.0f;
    engine::Tween brokenTween = m_Tweens.To<float>(
        nullptr, [&] { return broken; }, [](float) { throw std::runtime_error("cannot write"); }, 1.0f, 0.5f);
    Run(1.0f);
    EXPECT_FLOAT_EQ(m_Value, 1.0f);
    // Either log level is accepted, so the test does not fix which one the tween system reports
    // with.
    EXPECT_TRUE(log.Contains(engine::LogLevel::Exception, "update failed") ||
                log.Contains(engine::LogLevel::Error, "update failed"));
    EXPECT_FALSE(brokenTween.IsActive());
    EXPECT_TRUE(log.Contains(engine::LogLevel::Exception, "cannot write") ||
                log.Contains(engine::LogLevel::Error, "cannot write"));
}

TEST_F(TweenTest, HandlesOutliveTheirTweensAndTheSystem)
{
    engine::Tween first = Fade(1.0f, 0.1f);
    Run(0.2f);
    engine::Tween second = Fade(0.0f, 1.0f); // may take the first one's place
    EXPECT_FALSE(first.IsActive());
    // The first handle is stale. Even if the second tween took over its place, the kill must not
    // reach it.
    first.Kill();
    EXPECT_TRUE(second.IsActive()) << "a handle of an ended tween reached the one made after it";

    engine::Tween orphan;
    {
        // The inner scope destroys this tween system while its tween is still running, leaving the
        // handle without a system behind it.
        engine::Tweens gone;
        orphan = gone.To<float>(
            nullptr, [] { return 0.0f; }, [](float) {}, 1.0f, 1.0f);
    }
    EXPECT_FALSE(orphan.IsActive());
    // Nothing is checked after this chain: it passes if each call on the orphaned handle returns
    // without failing.
    orphan.SetDelay(1.0f).OnComplete([] {}).Complete();
}

TEST_F(TweenTest, AnglesTakeTheShorterWayRound)
{
    m_Value = 350.0f;
    std::vector<float> seen;
    // From 350 to 10 the shorter way is +20 degrees, so the tween ends at 370 and does not wrap to
    // 10. The long way would run down through 180 and fail the check below.
    m_Tweens
        .AngleTo(
            nullptr, [this] { return m_Value; }, [&](float v) { seen.push_back(v); }, 10.0f, 0.2f)
        .SetEase(engine::Ease::Linear);
    Run(0.2f);
    ASSERT_FALSE(seen.empty());
    for (float angle : seen)
        EXPECT_GE(angle, 350.0f) << "the turn went the long way round";
    EXPECT_FLOAT_EQ(seen.back(), 370.0f);
}

// A component whose value is tweened, noting every write it gets.
class Gauge final : public engine::Component
{
public:
    // Fails the test on a write after destruction, which guards the tests that remove a target
    // while its tween is running.
    void Set(float value)
    {
        EXPECT_TRUE(IsAlive()) << "a tween wrote into a destroyed component";
        level = value;
        ++writes;
    }

    float level = 0.0f;
    // A count shows writes that leave the level unchanged, which comparing levels would miss.
    int writes = 0;
};

// Pairs a scene, which owns the targets, with a separate tween system. Stepping the scene destroys
// objects but does not advance m_Tweens; Frame does that, so a test chooses the order of the two.
class TweenTargetTest : public ::testing::Test
{
protected:
    engine::Tween TweenOf(Gauge& gauge, float seconds)
    {
        Gauge* target = &gauge;
        // The component is passed as the target as well as captured. The lambdas hold a bare
        // pointer, so the tween must find out that the target is gone before it calls either of
        // them.
        return m_Tweens.To<float>(
            target, [target] { return target->level; }, [target](float v) { target->Set(v); }, 1.0f, seconds);
    }

    // Inside this fixture the method hides the constant of the same name, so the step length is
    // written out.
    void Frame() { m_Tweens.Advance(1.0f / 60.0f, 1.0f / 60.0f); }

    tests::TestScene m_Scene;
    engine::Tweens m_Tweens;
};

TEST_F(TweenTargetTest, ATweenEndsSilentlyWhenItsTargetIsDestroyed)
{
    engine::GameObject& object = m_Scene.Spawn("Meter");
    Gauge& gauge = object.AddComponent<Gauge>();
    bool completed = false;
    bool updated = false;
    engine::Tween fill = TweenOf(gauge, 1.0f).OnComplete([&] { completed = true; });
    Frame();
    // Attached after the first frame, so the flag can be set only by a frame that follows the
    // destruction.
    fill.OnUpdate([&] { updated = true; });

    object.Destroy();
    m_Scene.Step(); // the object goes at the end of this frame
    Frame();
    EXPECT_FALSE(fill.IsActive());
    EXPECT_FALSE(updated) << "a callback ran after the target was destroyed";
    // Completing through the handle of a tween that ended with its target must not run the
    // completion callback either.
    fill.Complete();
    EXPECT_FALSE(completed);
    EXPECT_EQ(m_Tweens.ActiveCount(), 0u);
}

TEST_F(TweenTargetTest, ATweenInASequenceIsSkippedOnceItsTargetIsGone)
{
    engine::GameObject& object = m_Scene.Spawn("Star");
    Gauge& star = object.AddComponent<Gauge>();
    engine::GameObject& other = m_Scene.Spawn("Glow");
    Gauge& glow = other.AddComponent<Gauge>();
    bool done = false;
    engine::Sequence sequence = m_Tweens.CreateSequence();
    sequence.Append(TweenOf(star, 0.5f)).Join(TweenOf(glow, 0.5f)).OnComplete([&] { done = true; });
    Frame();
    object.Destroy();
    m_Scene.Step();
    // 40 frames are about 0.67 s, enough for the 0.5 s sequence to finish although one of its two
    // targets is gone.
    for (int i = 0; i < 40; ++i)
        Frame();
    EXPECT_TRUE(done) << "the sequence stopped with one of its targets";
    EXPECT_FLOAT_EQ(glow.level, 1.0f);
}

TEST_F(TweenTargetTest, KillTweensOfEndsEveryTweenOfThatTargetOnly)
{
    Gauge& arrow = m_Scene.Spawn("Arrow").AddComponent<Gauge>();
    Gauge& other = m_Scene.Spawn("Other").AddComponent<Gauge>();
    engine::Tween fade = TweenOf(arrow, 1.0f);
    engine::Tween move = TweenOf(arrow, 1.0f);
    engine::Tween kept = TweenOf(other, 1.0f);
    engine::Sequence sequence = m_Tweens.CreateSequence();
    // The second item of this sequence belongs to the other gauge, so the sequence still has
    // something to run after the arrow's item is killed.
    sequence.Append(TweenOf(arrow, 0.5f)).Append(TweenOf(other, 0.5f));
    Frame();

    EXPECT_EQ(m_Tweens.KillTweensOf(arrow.Owner()), 0u) << "tweens of the component were taken for the object's";
    // The three are the two separate tweens and the one inside the sequence, so the search reaches
    // into sequences.
    EXPECT_EQ(m_Tweens.KillTweensOf(arrow), 3u);
    EXPECT_FALSE(fade.IsActive());
    EXPECT_FALSE(move.IsActive());
    EXPECT_TRUE(kept.IsActive());
    EXPECT_TRUE(sequence.IsActive());

    const int writes = arrow.writes;
    // 60 more frames complete the full second for the kept tween and for the sequence, whose
    // second item starts at 0.5 s.
    for (int i = 0; i < 60; ++i)
        Frame();
    EXPECT_EQ(arrow.writes, writes) << "a killed tween still wrote";
    EXPECT_FLOAT_EQ(other.level, 1.0f);
}

TEST_F(TweenTargetTest, TransformTweensMoveThePoseAndEndWithTheObject)
{
    engine::GameObject& tile = m_Scene.Spawn("Tile");
    engine::Transform& transform = tile.GetTransform();
    transform.SetLocalEulerAngles({0.0f, 0.0f, 12.0f});
    engine::TweenLocalRotationZ(m_Tweens, transform, -10.0f, 4.0f / 60.0f).SetEase(engine::Ease::Linear);
    engine::TweenLocalScale(m_Tweens, transform, {1.2f, 1.2f, 1.0f}, 4.0f / 60.0f);
    engine::TweenPosition(m_Tweens, transform, {1.0f, 2.0f, 3.0f}, 4.0f / 60.0f);
    for (int i = 0; i < 4; ++i)
        Frame();
    // Compared as an angle difference, because -10 degrees may be read back as 350.
    EXPECT_NEAR(engine::DeltaAngle(transform.LocalEulerAngles().z, -10.0f), 0.0f, 1e-3f);
    EXPECT_NEAR(transform.LocalScale().x, 1.2f, 1e-5f);
    EXPECT_NEAR(transform.Position().z, 3.0f, 1e-5f);
    EXPECT_EQ(m_Tweens.ActiveCount(), 0u);

    engine::TweenRotation(m_Tweens, transform, {0.0f, 90.0f, 0.0f}, 1.0f);
    // Passing the object finds this tween, so a transform tween counts as the object's. A gauge's
    // tween, by contrast, is found through the component alone.
    EXPECT_EQ(m_Tweens.KillTweensOf(tile), 1u);
}

TEST_F(TweenTargetTest, MaterialTweensChangeTheRenderersOwnCopyAndEndWithTheRenderer)
{
    auto shared = std::make_shared<engine::Material>(std::make_shared<engine::Shader>("Zentu/Skin/AdditiveEmission"),
                                                     "AlienGreen");
    shared->SetColor("_AdditiveEmmision", engine::Color{0.2f, 1.0f, 0.3f, 0.0f});
    shared->SetFloat("intensity", 0.0f);
    auto& blinking = m_Scene.Spawn("Alien1").AddComponent<engine::MeshRenderer>();
    auto& other = m_Scene.Spawn("Alien2").AddComponent<engine::MeshRenderer>();
    blinking.SetSharedMaterial(shared);
    other.SetSharedMaterial(shared);

    // Two yoyo loops of four frames each take eight frames: alpha is at 0.5 after two frames and
    // back at 0 after eight. The float tween beside it is finished after two.
    engine::TweenMaterialAlpha(m_Tweens, blinking, "_AdditiveEmmision", 1.0f, 4.0f / 60.0f)
        .SetEase(engine::Ease::Linear)
        .SetLoops(2, engine::LoopType::Yoyo);
    engine::TweenMaterialFloat(m_Tweens, blinking, "intensity", 0.065f, 2.0f / 60.0f);
    Frame();
    Frame();
    const engine::Color halfWay = blinking.GetMaterial()->GetColor("_AdditiveEmmision");
    EXPECT_NEAR(halfWay.a, 0.5f, 1e-4f);
    EXPECT_FLOAT_EQ(halfWay.g, 1.0f) << "the alpha tween changed the colour's other channels";
    EXPECT_FLOAT_EQ(blinking.GetMaterial()->GetFloat("intensity"), 0.065f);
    for (int i = 0; i < 6; ++i)
        Frame();
    EXPECT_NEAR(blinking.GetMaterial()->GetColor("_AdditiveEmmision").a, 0.0f, 1e-5f) << "there and back";
    // These checks show that the tweens wrote to a copy belonging to the blinking renderer, while
    // the asset and the second renderer's link to it stayed as they were.
    EXPECT_FLOAT_EQ(shared->GetColor("_AdditiveEmmision").a, 0.0f) << "the shared asset was changed";
    EXPECT_FLOAT_EQ(shared->GetFloat("intensity"), 0.0f);
    EXPECT_EQ(other.SharedMaterial(), shared.get());

    engine::TweenMaterialFloat(m_Tweens, blinking, "intensity", 0.0f, 1.0f);
    // Destroys the renderer but not its object, so the tween has to follow the component's
    // lifetime.
    blinking.Destroy();
    m_Scene.Step(); // the renderer goes at the end of this frame
    Frame();
    EXPECT_EQ(m_Tweens.ActiveCount(), 0u) << "the tween outlived its renderer";
}

// A component that fades its own level in with a tween of its world, noting what each frame phase sees.
class Fader final : public engine::Component
{
public:
    void OnStart() override
    {
        // Looks up the tweens of the world the component lives in. Passing this as the target
        // below ties the tween to the component, whose level the lambdas reach through a bare
        // pointer.
        engine::Tweens* tweens = engine::TweensOf(*this);
        ASSERT_NE(tweens, nullptr) << "the component found no tweens in its world";
        tweens
            ->To<float>(
                this, [this] { return level; }, [this](float v) { level = v; }, 1.0f, 0.5f)
            .SetEase(engine::Ease::Linear)
            .SetUnscaled(unscaled);
    }
    void OnUpdate(float) override { seenInUpdate.push_back(level); }
    void OnLateUpdate(float) override { seenInLateUpdate.push_back(level); }

    // Read once in OnStart, so it must be set before the scene's first step.
    bool unscaled = false;
    float level = 0.0f;
    std::vector<float> seenInUpdate;
    std::vector<float> seenInLateUpdate;
};

TEST(TweenSystem, TweensMoveInTheTweenStepAfterTheUpdatesAndBeforeTheLateUpdates)
{
    tests::TestScene scene; // a run as the game makes one, its tweens in their slot
    Fader& fader = scene.Spawn("Overlay").AddComponent<Fader>();
    // Each step of 0.1 s is a fifth of the 0.5 s fade. In the first frame the update sees 0 and
    // the late update 0.2, in the second 0.2 and 0.4, so the tween step lies between the two
    // phases.
    scene.Step(3, 0.1);
    ASSERT_EQ(fader.seenInUpdate.size(), 3u);
    for (std::size_t frame = 0; frame < 3; ++frame)
    {
        SCOPED_TRACE("frame " + std::to_string(frame));
        EXPECT_NEAR(fader.seenInLateUpdate[frame], 0.2f * static_cast<float>(frame + 1), 1e-4f);
        EXPECT_NEAR(fader.seenInUpdate[frame], 0.2f * static_cast<float>(frame), 1e-4f)
            << "the update saw a value of this frame's tween step";
    }
}

TEST(TweenSystem, AtTimeScaleZeroOnlyUnscaledTweensRun)
{
    tests::TestScene scene;
    scene.GetTime().SetTimeScale(0.0f);
    Fader& game = scene.Spawn("Game").AddComponent<Fader>();
    Fader& menu = scene.Spawn("Menu").AddComponent<Fader>();
    menu.unscaled = true;
    scene.Step(2, 0.1);
    EXPECT_FLOAT_EQ(game.level, 0.0f);
    // Two steps of 0.1 s real time are 0.4 of the 0.5 s fade, although the scaled clock stands
    // still.
    EXPECT_NEAR(menu.level, 0.4f, 1e-4f);
}

} // namespace
