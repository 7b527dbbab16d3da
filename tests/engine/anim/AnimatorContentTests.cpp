/*
 * Follows animation data from files to moving bones. The first test writes a clip and a controller
 * as JSON into a temporary folder, loads them through the resources, checks what was kept and what
 * was warned about, and then plays the result on a spawned object. The second skips the files and
 * uses the shared alien to check that the placeholder capsules of a skinned renderer follow the
 * animated bones. Both enter their state with a step of zero seconds, so that the later times are
 * exact.
 */
#include "engine/anim/AnimRegistration.h"
#include "engine/anim/AnimationClip.h"
#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/content/Resources.h"
#include "engine/object/Transform.h"
#include "engine/render/Material.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "tests/engine/anim/AnimTestScene.h"
#include "tests/support/CapturedLog.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

namespace
{

TEST(AnimatorContent, AControllerReadsItsClipsAndLeavesOutWhatDoesNotFit)
{
    tests::CapturedLog log;
    tests::TempDir content;
    // The keys and the events are written out of time order on purpose, and Late at 0.7 s lies
    // past the clip's length of 0.5 s.
    content.WriteFile("Animation/Clips/Wave.json", R"({"assetType": "AnimationClip", "length": 0.5, "loop": true,
        "tracks": [{"bone": "Arm", "rotation": [{"time": 0.5, "value": [0, 0, 90]}, {"time": 0, "value": [0, 0, 0]}]}],
        "events": [{"time": 0.7, "functionName": "Late"}, {"time": 0.2, "functionName": "Wave"}]})");
    // Of the six transitions the first and the last are good. The four between name an unknown
    // state, name an unknown parameter, use If on a Float, and give no reason to leave at all.
    content.WriteFile("Animation/Greeter.json", R"({"assetType": "AnimatorController",
        "parameters": [{"name": "Greet", "type": "Trigger"}, {"name": "Mood", "type": "Float"}],
        "states": [{"name": "Rest"}, {"name": "Waving", "clip": "Animation/Clips/Wave"}],
        "transitions": [
            {"from": "Rest", "to": "Waving", "conditions": [{"parameter": "Greet", "mode": "If"}]},
            {"from": "Rest", "to": "Dancing", "conditions": [{"parameter": "Greet", "mode": "If"}]},
            {"from": "Waving", "to": "Rest", "conditions": [{"parameter": "Smile", "mode": "If"}]},
            {"from": "Waving", "to": "Rest", "conditions": [{"parameter": "Mood", "mode": "If"}]},
            {"from": "Waving", "to": "Rest"},
            {"from": "Waving", "to": "Rest", "hasExitTime": true, "exitTime": 2}]})");
    engine::Resources resources(content.Path());
    // The asset types have to be registered before the first Load that asks for one of them.
    engine::RegisterAnimAssets(resources);

    const auto controller = resources.Load<engine::AnimatorController>("Animation/Greeter");
    ASSERT_NE(controller, nullptr);
    EXPECT_EQ(controller->transitions.size(), 2u) << "the broken four are left out";
    // One piece of text for each broken transition, in the order they stand in the file.
    for (const char* problem : {"Dancing", "no parameter is named 'Smile'", "'Mood' does not fit",
                                "neither conditions nor an exit time"})
    {
        SCOPED_TRACE(problem);
        EXPECT_TRUE(log.ContainsWarning(problem));
    }
    const auto wave = resources.Load<engine::AnimationClip>("Animation/Clips/Wave");
    ASSERT_NE(wave, nullptr);
    EXPECT_EQ(wave->events.front().functionName, "Wave") << "events in time order";
    EXPECT_TRUE(log.ContainsWarning("Animation/Clips/Wave.json: events")) << "an event past the end never fires";
    EXPECT_EQ(wave->tracks[0].rotation.front().time, 0.0f) << "keys in time order";

    tests::AnimTestScene scene;
    engine::GameObject& greeter = scene.Spawn("Greeter");
    engine::Transform& arm = greeter.CreateChild("Arm").GetTransform();
    engine::Animator& animator = greeter.AddComponent<engine::Animator>();
    animator.SetController(controller);
    animator.SetTrigger("Greet");
    scene.Step(1, 0.0);
    // 0.25 s is half of the 0.5 s clip, so the turn from 0 to 90 degrees has reached 45.
    scene.Step(1, 0.25);
    EXPECT_EQ(animator.CurrentStateName(), "Waving");
    EXPECT_NEAR(engine::Angle(arm.LocalRotation(), engine::Euler(0, 0, 45)), 0.0f, 0.01f) << "half way round";
    // An exit time of 2 on a 0.5 s clip means 1.0 s. The 0.25 s already played and these three
    // frames of 0.25 s add up to just that.
    scene.Step(3, 0.25);
    EXPECT_EQ(animator.CurrentStateName(), "Rest") << "after two loops of the wave";
}

TEST(PlaceholderBody, ACapsulePerBoneFollowsTheAnimatedBonesAndATintSwapsTheMaterial)
{
    tests::AnimTestScene scene;
    engine::Animator& animator = tests::MakeAlien(scene);
    engine::GameObject& alien = animator.Owner();
    engine::GameObject& body = alien.Child(0);
    engine::GameObject& arm = body.Child(0);
    auto& skin = alien.AddComponent<engine::SkinnedMeshRenderer>();
    // The order here is the order of the capsules: index 0 is the body and index 1 the arm.
    skin.bones = {engine::Handle<engine::GameObject>(body), engine::Handle<engine::GameObject>(arm)};
    auto classic = std::make_shared<engine::Material>(nullptr, "AlienClassic");
    auto red = std::make_shared<engine::Material>(nullptr, "AlienRed");
    skin.SetSharedMaterial(classic);

    animator.SetTrigger("StartAttack");
    scene.Step(1, 0.0);
    // Two frames of 0.3 s bring the attack to 0.6 s of 0.9 s. The arm rises from y = 1 to y = 2
    // over the clip, so it stands at about 1.667.
    scene.Step(2, 0.3);
    std::vector<engine::BoneCapsule> capsules;
    skin.BoneCapsules(capsules);
    ASSERT_EQ(capsules.size(), 2u);
    EXPECT_EQ(capsules[0].start, body.GetTransform().Position());
    EXPECT_EQ(capsules[0].end, arm.GetTransform().Position()) << "the body reaches to its child bone";
    const float armHeight = 1.0f + 0.6f / 0.9f;
    EXPECT_NEAR(capsules[0].end.y, armHeight, 1e-4f) << "the arm two thirds into the attack";
    EXPECT_NEAR(capsules[1].end.y, armHeight + skin.leafLength, 1e-4f) << "the last bone of the chain points up";
    EXPECT_GT(skin.WorldBounds().Max().y, armHeight + skin.leafLength) << "the capsules' radius widens the box";

    // Brings the attack to 0.9 s, its exit time, so the animator goes back to Idle.
    scene.Step(1, 0.3);
    EXPECT_EQ(animator.CurrentStateName(), "Idle");
    // The vector is used again, so it is emptied first and index 0 can't be a capsule from the
    // earlier pose.
    capsules.clear();
    skin.BoneCapsules(capsules);
    EXPECT_NEAR(capsules[0].end.y, 1.0f, 1e-4f) << "Idle does not move the arm: it is back in its first pose";

    skin.SetSharedMaterial(red);
    EXPECT_EQ(skin.SharedMaterial()->MaterialName(), "AlienRed");
}

} // namespace
