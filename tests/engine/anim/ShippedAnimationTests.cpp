/*
 * Checks the alien's animation content from the repository's own content folder, so a change to
 * those assets can fail these tests without any change of code. The first test reads the loaded
 * controller as data: its state and parameter names, and the events of its attack clip. The second
 * puts the controller on a small skeleton, sets the parameters as a game would, steps the scene,
 * and reads back state names and bone transforms. Both also expect that no warning was logged.
 */
#include "engine/anim/AnimRegistration.h"
#include "engine/anim/AnimationClip.h"
#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/content/Resources.h"
#include "engine/object/Transform.h"
#include "tests/engine/anim/AnimTestScene.h"
#include "tests/support/CapturedLog.h"

#include <gtest/gtest.h>

namespace
{

class ShippedAnimationTest : public ::testing::Test
{
protected:
    ShippedAnimationTest()
        : m_Resources(std::string(ZENTU_SOURCE_DIR) + "/content")
    {
        // Has to come before a test calls Load for a controller, so it is done once in the
        // fixture.
        engine::RegisterAnimAssets(m_Resources);
    }

    tests::CapturedLog m_Log;
    engine::Resources m_Resources;
};

TEST_F(ShippedAnimationTest, TheAlienControllerHasItsStatesParametersAndBothAttackEvents)
{
    const auto alien = m_Resources.Load<engine::AnimatorController>("Animation/Alien");
    ASSERT_NE(alien, nullptr);
    EXPECT_TRUE(m_Log.Messages(engine::LogLevel::Warning).empty()) << "every transition resolves";
    for (const char* state : {"Idle", "Run", "Jog", "Attack"})
        EXPECT_TRUE(alien->FindState(state)) << state;
    for (const char* parameter : {"Speed", "Jogging", "StartAttack", "InteruptAttack"})
        EXPECT_TRUE(alien->FindParameter(parameter)) << parameter;
    const auto& attack = *alien->states[static_cast<std::size_t>(*alien->FindState("Attack"))].clip;
    // An ASSERT, because the lines below index both events and would read past the end of a
    // shorter list.
    ASSERT_EQ(attack.events.size(), 2u) << "reach and rhythm depend on both";
    EXPECT_EQ(attack.events[0].functionName, "DealDamage");
    EXPECT_FLOAT_EQ(attack.events[0].time, 0.45f);
    EXPECT_EQ(attack.events[1].functionName, "AttackEnd");
    EXPECT_FLOAT_EQ(attack.events[1].time, 0.9f);
    EXPECT_FLOAT_EQ(attack.length, 0.9f);
    EXPECT_FALSE(attack.loop);
}

TEST_F(ShippedAnimationTest, AnAlienBodyRunsStopsAndAttacksThroughTheShippedController)
{
    tests::AnimTestScene scene;
    // The object names have to match the bone names the clips use; the warning check at the end of
    // the test relies on that.
    engine::GameObject& skin = scene.Spawn("AlienSkin");
    engine::GameObject& hips = skin.CreateChild("Hips");
    engine::GameObject& spine = hips.CreateChild("Spine");
    spine.CreateChild("Head");
    engine::GameObject& arm = spine.CreateChild("ArmR");
    spine.CreateChild("ArmL");
    hips.CreateChild("LegL");
    hips.CreateChild("LegR");
    engine::Animator& animator = skin.AddComponent<engine::Animator>();
    animator.SetController(m_Resources.Load<engine::AnimatorController>("Animation/Alien"));

    animator.SetBool("Jogging", false);
    animator.SetFloat("Speed", 1.0f);
    scene.Step(30);
    EXPECT_EQ(animator.CurrentStateName(), "Run");
    EXPECT_GT(hips.GetTransform().LocalPosition().y, 0.85f) << "the run holds the hips up";

    animator.SetFloat("Speed", 0.0f);
    animator.SetTrigger("StartAttack");
    scene.Step(20);
    EXPECT_EQ(animator.CurrentStateName(), "Attack");
    EXPECT_GT(engine::Angle(arm.GetTransform().LocalRotation(), engine::Identity()), 30.0f) << "the arm swings";
    // With Speed still at 0 the finished attack falls back to Idle, and the count of 2 means each
    // attack event fired once.
    scene.Step(60);
    EXPECT_EQ(animator.CurrentStateName(), "Idle");
    EXPECT_EQ(animator.EventCount(), 2u);
    EXPECT_TRUE(m_Log.Messages(engine::LogLevel::Warning).empty()) << "every bone the clips move is found";
}

} // namespace
