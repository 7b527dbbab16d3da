/*
 * Drives the animator of the shared alien through its parameters and the scene's clock, and checks
 * states, events, bone poses and warnings. The usual path is to set a parameter, step the scene so
 * that the animator takes a transition and plays its clip, then read the result. A parameter has
 * no effect on the state until the next step. The frame that takes a transition also plays its own
 * time in the new state, so tests that need exact times first step by zero seconds. The last test
 * checks the events from the receiving side, through a component on the animator's object.
 */
#include "engine/anim/Animator.h"

#include "engine/object/ComponentEvents.h"
#include "engine/object/Transform.h"
#include "tests/engine/anim/AnimTestScene.h"
#include "tests/support/CapturedLog.h"

#include <gtest/gtest.h>

namespace
{

using Names = std::vector<std::string>;

// Relies on the shape MakeAlien builds: the first child is Body, and its first child is Arm.
engine::Transform& ArmOf(engine::Animator& animator)
{
    return animator.Owner().Child(0).Child(0).GetTransform();
}

TEST(AnimatorEvents, ATriggerStartsTheAttackAndEachEventFiresOnceEvenWhenAFrameSkipsPastIt)
{
    tests::AnimTestScene scene;
    engine::Animator& animator = tests::MakeAlien(scene);
    scene.Step();
    EXPECT_EQ(animator.CurrentStateName(), "Idle");

    animator.SetTrigger("StartAttack");
    // Takes the transition and also plays this frame, about 0.017 s, in the attack. That is where
    // the odd thousandths in the times below come from.
    scene.Step();
    EXPECT_EQ(animator.CurrentStateName(), "Attack");
    EXPECT_FALSE(animator.GetBool("StartAttack")) << "the transition used the trigger up";

    scene.Step(1, 0.3); // to 0.317 s
    EXPECT_TRUE(animator.LastEvents().empty());
    scene.Step(1, 0.3); // to 0.617 s: past the damage at 0.45 s in one frame
    EXPECT_EQ(tests::EventNames(animator), Names{"DealDamage"});
    scene.Step(1, 0.2); // to 0.817 s
    EXPECT_TRUE(animator.LastEvents().empty()) << "no second damage";
    // 0.817 s and 0.25 s make 1.067 s, which is 0.167 s past the end. That rest is not lost but
    // played in Idle.
    scene.Step(1, 0.25); // past the end at 0.9 s
    EXPECT_EQ(tests::EventNames(animator), Names{"AttackEnd"});
    EXPECT_EQ(animator.CurrentStateName(), "Idle") << "the attack left at its end";
    EXPECT_NEAR(animator.CurrentStateTime(), 0.1667, 1e-3) << "the rest of the frame played in Idle";
    // The event keeps the state it came from, although the animator has already moved on to Idle.
    EXPECT_EQ(animator.LastEvents().front().state, "Attack");

    // About two more seconds in Idle. EventCount is a running total, so a late or repeated event
    // would show up here.
    scene.Step(120);
    EXPECT_EQ(animator.EventCount(), 2u);
}

TEST(AnimatorEvents, OneFrameOverTheWholeAttackFiresBothEventsInOrder)
{
    tests::AnimTestScene scene;
    engine::Animator& animator = tests::MakeAlien(scene);
    animator.SetTrigger("StartAttack");
    scene.Step(1, 0.0); // enters the attack without time going by
    ASSERT_EQ(animator.CurrentStateName(), "Attack");

    scene.Step(1, 0.3);
    scene.Step(1, 0.3); // past the damage
    EXPECT_EQ(tests::EventNames(animator), Names{"DealDamage"});
    scene.Step(1, 0.3); // past the end
    EXPECT_EQ(tests::EventNames(animator), Names{"AttackEnd"});

    engine::Animator& fast = tests::MakeAlien(scene, "Fast");
    // Speed multiplies the time that goes by: a frame of 0.25 s plays 1.0 s of the clip, which
    // passes both 0.45 s and 0.9 s.
    fast.speed = 4.0f;
    fast.SetTrigger("StartAttack");
    scene.Step(1, 0.0);
    scene.Step(1, 0.25); // a whole second of the attack in one frame
    EXPECT_EQ(tests::EventNames(fast), (Names{"DealDamage", "AttackEnd"}));
    EXPECT_EQ(fast.CurrentStateName(), "Idle");
}

TEST(AnimatorEvents, ALoopFiresItsEventOnEveryLoopAFramePasses)
{
    tests::AnimTestScene scene;
    engine::Animator& animator = tests::MakeAlien(scene);
    auto controller = tests::AlienController();
    auto step = tests::MakeClip(0.5f, true);
    step->events = {{0.1f, "Footstep", 0.5f, 2, "left"}};
    // Index 0 is Idle, the default state, so the new clip plays without any parameter being set.
    controller->states[0].clip = step;
    animator.SetController(controller);

    scene.Step(1, 0.3);
    EXPECT_EQ(animator.LastEvents().size(), 1u);
    EXPECT_FLOAT_EQ(animator.LastEvents().front().floatParameter, 0.5f);
    EXPECT_EQ(animator.LastEvents().front().stringParameter, "left");
    // The total time goes to 0.63 s and then 0.96 s. The clip is 0.5 s long with its event at 0.1
    // s, so the second firing is due at 0.6 s and the third not before 1.1 s.
    scene.Step(1, 0.33);
    scene.Step(1, 0.33); // 0.96 s: the loops at 0.1 and 0.6 s
    EXPECT_EQ(animator.EventCount(), 2u);
}

struct ConditionCase
{
    const char* name;
    float speed;
    bool jogging;
    const char* state;
};

class AnimatorConditionTest : public ::testing::TestWithParam<ConditionCase>
{
};

// Each case gets a fresh scene and a single frame, so the state it reads is one transition away
// from Idle at most.
TEST_P(AnimatorConditionTest, IdleLeavesAsTheParametersSay)
{
    const ConditionCase& c = GetParam();
    tests::AnimTestScene scene;
    engine::Animator& animator = tests::MakeAlien(scene);
    animator.SetFloat("Speed", c.speed);
    animator.SetBool("Jogging", c.jogging);
    scene.Step();
    EXPECT_EQ(animator.CurrentStateName(), c.state);
}

// The threshold is not part of the range: a Speed of 0.1 stays in Idle. With Speed 1 and Jogging
// set, Run is closed by its IfNot condition and Jog is taken; Jog does not look at Speed, so it
// also starts at 0.
INSTANTIATE_TEST_SUITE_P(Moving, AnimatorConditionTest,
                         ::testing::Values(ConditionCase{"Standing", 0.0f, false, "Idle"},
                                           ConditionCase{"JustBelowTheThreshold", 0.1f, false, "Idle"},
                                           ConditionCase{"Running", 1.0f, false, "Run"},
                                           ConditionCase{"Jogging", 1.0f, true, "Jog"},
                                           ConditionCase{"JoggingOnTheSpot", 0.0f, true, "Jog"}),
                         [](const ::testing::TestParamInfo<ConditionCase>& testCase) {
                             return std::string(testCase.param.name);
                         });

TEST(AnimatorFlow, AnInterruptLeavesTheAttackAtOnceWithoutItsEvents)
{
    tests::AnimTestScene scene;
    engine::Animator& animator = tests::MakeAlien(scene);
    animator.SetTrigger("StartAttack");
    // Ten frames are about 0.17 s, well before the damage at 0.45 s.
    scene.Step(10);
    animator.SetTrigger("InteruptAttack");
    scene.Step();
    EXPECT_EQ(animator.CurrentStateName(), "Idle");
    // About a second more, long enough for both events to have fired if the attack were still
    // playing somewhere.
    scene.Step(60);
    EXPECT_EQ(animator.EventCount(), 0u);
}

TEST(AnimatorPose, BonesFollowTheClipAndACrossFadeBlendsTwoStates)
{
    tests::AnimTestScene scene;
    engine::Animator& animator = tests::MakeAlien(scene);
    engine::Transform& arm = ArmOf(animator);
    animator.SetFloat("Speed", 1.0f);
    scene.Step(1, 0.0); // into Run at its start
    scene.Step(1, 0.2);
    EXPECT_NEAR(arm.LocalPosition().z, 0.5f, 1e-4f) << "half way to the first key's end";
    // 0.2 s and two frames of 0.3 s make 0.8 s, the full length of Run, where the arm is back at z
    // = 0.
    scene.Step(2, 0.3);
    EXPECT_NEAR(arm.LocalPosition().z, 0.0f, 1e-4f) << "the loop came back round";

    auto controller = tests::AlienController();
    // Gives a length to the transition into Attack alone. The move from Idle to Run keeps its own,
    // so the run can still be entered in a step of zero seconds.
    for (auto& transition : controller->transitions)
    {
        if (transition.to == "Attack")
            transition.duration = 0.2f; // a cross-fade into the attack
    }
    animator.SetController(controller);
    animator.SetFloat("Speed", 1.0f);
    scene.Step(1, 0.0);
    scene.Step(2, 0.2); // Run's arm at its forward key, z = 1
    animator.SetTrigger("StartAttack");
    // Starts the fade without using up any of it, so the next 0.1 s is exactly half of its 0.2 s.
    scene.Step(1, 0.0);
    ASSERT_TRUE(animator.IsInTransition());
    scene.Step(1, 0.1);
    // Half way: Run at 0.5 s (z 0.75, y 1) and the attack at 0.1 s (z 0, y 1.111).
    EXPECT_NEAR(arm.LocalPosition().z, 0.375f, 1e-4f);
    // Run holds y at 1 and the attack has reached 1 + 0.1 / 0.9, so an even blend gives about
    // 1.056.
    EXPECT_NEAR(arm.LocalPosition().y, 1.0f + 0.5f * (0.1f / 0.9f), 1e-4f);
    scene.Step(1, 0.1);
    EXPECT_FALSE(animator.IsInTransition());
    EXPECT_EQ(animator.CurrentStateName(), "Attack");
}

TEST(AnimatorState, RebindAndDisablingGoBackToTheDefaultUnlessTheStateIsKept)
{
    tests::AnimTestScene scene;
    engine::Animator& animator = tests::MakeAlien(scene);
    engine::Transform& arm = ArmOf(animator);
    animator.SetTrigger("StartAttack");
    // Thirty frames are about 0.5 s, which lifts the arm to about 1.56. It has clearly left its
    // first pose, so a reset can be told from no movement.
    scene.Step(30);
    ASSERT_EQ(animator.CurrentStateName(), "Attack");
    ASSERT_GT(arm.LocalPosition().y, 1.2f);

    animator.keepAnimatorStateOnDisable = true;
    animator.SetEnabled(false);
    animator.SetEnabled(true);
    EXPECT_EQ(animator.CurrentStateName(), "Attack") << "a pooled alien keeps its state";
    scene.Step();
    // The time ran on from where it was: 31 frames are about 0.517 s, while a restarted attack
    // would be at a single frame.
    EXPECT_GT(animator.CurrentStateTime(), 0.5);

    animator.keepAnimatorStateOnDisable = false;
    animator.SetFloat("Speed", 3.0f);
    // Switching the whole object off has to reset the animator just as disabling the component
    // would. Speed was set before this so that the reset of the parameters can be seen too.
    animator.Owner().SetActive(false);
    animator.Owner().SetActive(true);
    EXPECT_EQ(animator.CurrentStateName(), "Idle");
    EXPECT_EQ(animator.GetFloat("Speed"), 0.0f) << "parameters are back at their defaults";
    EXPECT_EQ(arm.LocalPosition(), (engine::Vector3{0, 1, 0})) << "the bones are back in their first pose";

    animator.SetTrigger("StartAttack");
    scene.Step(20);
    // The checks follow with no step between, so Rebind itself must put back the state, the time
    // and the bones.
    animator.Rebind();
    EXPECT_EQ(animator.CurrentStateName(), "Idle");
    EXPECT_DOUBLE_EQ(animator.CurrentStateTime(), 0.0);
    EXPECT_EQ(arm.LocalPosition(), (engine::Vector3{0, 1, 0}));
}

TEST(AnimatorState, ADisabledAnimatorHoldsStillAndAPausedGameFreezesIt)
{
    tests::AnimTestScene scene;
    engine::Animator& animator = tests::MakeAlien(scene);
    animator.keepAnimatorStateOnDisable = true;
    animator.SetTrigger("StartAttack");
    scene.Step(6);
    const double before = animator.CurrentStateTime();
    animator.SetEnabled(false);
    scene.Step(6);
    // An exact comparison is right here, because no time at all may be added while the animator is
    // disabled.
    EXPECT_EQ(animator.CurrentStateTime(), before);
    animator.SetEnabled(true);
    // The frames still run, but the time they pass on is multiplied by zero, so the enabled
    // animator stands still as well.
    scene.Scene().GetTime().SetTimeScale(0.0f);
    scene.Step(6);
    EXPECT_EQ(animator.CurrentStateTime(), before);
}

TEST(AnimatorParameters, UnknownNamesAndWrongKindsAreWarnedAboutAndChangeNothing)
{
    tests::CapturedLog log;
    tests::AnimTestScene scene;
    engine::Animator& animator = tests::MakeAlien(scene);
    // Misspelled on purpose. The two calls further down use names that exist but have another
    // type: Speed is a Float and Jogging is a Bool.
    animator.SetFloat("Sped", 1.0f);
    EXPECT_TRUE(log.ContainsWarning("has no parameter named 'Sped'"));
    animator.SetBool("Speed", true);
    EXPECT_TRUE(log.ContainsWarning("parameter 'Speed' is no bool"));
    animator.SetTrigger("Jogging");
    EXPECT_TRUE(log.ContainsWarning("parameter 'Jogging' is no trigger"));
    // Had any of the three calls changed Speed or Jogging, this frame would have left Idle for Run
    // or Jog.
    scene.Step();
    EXPECT_EQ(animator.CurrentStateName(), "Idle");
}

} // namespace

namespace
{

// The alien's skin: the attack's events reach it by name.
class AttackReceiver final : public engine::Component
{
    ENGINE_TYPE(AttackReceiver)

public:
    int damageDealt = 0;
    int attacksEnded = 0;
    // Holds the name of any event other than the two expected ones, so the test can show that none
    // came.
    std::vector<std::string> others;

    void OnAnimationEvent(const engine::AnimationEvent& event) override
    {
        if (event.name == "DealDamage")
            ++damageDealt;
        else if (event.name == "AttackEnd")
            ++attacksEnded;
        else
            others.emplace_back(event.name);
    }
};

TEST(AnimatorEvents, TheEventsReachTheComponentsOfTheAnimatorsObjectOnly)
{
    tests::AnimTestScene scene;
    engine::Animator& animator = tests::MakeAlien(scene);
    AttackReceiver& skin = animator.Owner().AddComponent<AttackReceiver>();
    // Sits on Body, one level below the animator's object, to show that events are not passed down
    // to children.
    AttackReceiver& child = animator.Owner().Child(0).AddComponent<AttackReceiver>();

    for (int attack = 0; attack < 3; ++attack)
    {
        animator.SetTrigger("StartAttack");
        // Seventy frames are about 1.17 s and the attack lasts 0.9 s, so the alien is back in Idle
        // before the next trigger is set.
        scene.Step(70); // longer than the attack
    }

    EXPECT_EQ(skin.damageDealt, 3) << "one damage per attack";
    EXPECT_EQ(skin.attacksEnded, 3);
    EXPECT_TRUE(skin.others.empty());
    EXPECT_EQ(child.damageDealt, 0) << "a child object is not the animator's object";

    // Only the receiver is disabled. The animator plays a fourth attack, so an event that still
    // got through would raise the count to 4.
    skin.SetEnabled(false);
    animator.SetTrigger("StartAttack");
    scene.Step(70);
    EXPECT_EQ(skin.damageDealt, 3) << "a disabled receiver hears nothing";
}

} // namespace
