/*
 * Gives the animation tests a common stage: a scene whose world has an animation system, a small
 * object with two bones, and a controller with known clip times. A test creates the scene, calls
 * MakeAlien, sets parameters on the animator it gets back, steps the scene, and then reads the
 * state, the bones or the events. The key times and values here are the source of the numbers
 * those tests expect, so changing one means working the expected values out again.
 */
#pragma once

#include "engine/anim/AnimationClip.h"
#include "engine/anim/AnimationSystem.h"
#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/object/GameObject.h"
#include "engine/object/World.h"
#include "tests/support/TestScene.h"

#include <memory>
#include <string>
#include <vector>

namespace tests
{

// A headless run with the animation system the runtime puts in, stepping the animators every frame.
class AnimTestScene final
{
public:
    AnimTestScene()
        : m_System(m_Scene.GetWorld().System<engine::AnimationSystem>())
    {
    }

    engine::GameObject& Spawn(std::string name) { return m_Scene.Spawn(std::move(name)); }
    void Step(int frames = 1, double deltaSeconds = TestScene::FrameDelta) { m_Scene.Step(frames, deltaSeconds); }

    // Needs the world to have had its animation system when the constructor looked it up, since
    // the pointer is not checked.
    [[nodiscard]] engine::AnimationSystem& System() { return *m_System; }
    [[nodiscard]] TestScene& Scene() { return m_Scene; }

private:
    // Must stay declared before m_System: members are initialized in this order, and the
    // constructor reads the system out of this scene.
    TestScene m_Scene;
    engine::AnimationSystem* m_System; // the world's
};

// The clip starts with no tracks or events added here; callers fill them in.
inline std::shared_ptr<engine::AnimationClip> MakeClip(float length, bool loop)
{
    auto clip = std::make_shared<engine::AnimationClip>();
    clip->length = length;
    clip->loop = loop;
    return clip;
}

// The alien's controller as the content holds it: Idle (loop 1 s) and Run (loop 0.8 s) with an arm swinging forward,
// Jog, and Attack (0.9 s) dealing damage at 0.45 s and ending at 0.9 s; Speed, Jogging, StartAttack, InteruptAttack.
inline std::shared_ptr<engine::AnimatorController> AlienController()
{
    using engine::AnimatorConditionMode;
    using engine::AnimatorParameterType;
    auto idle = MakeClip(1.0f, true);
    auto run = MakeClip(0.8f, true);
    // The path runs from the animator's object and matches the children MakeAlien creates. Between
    // keys the value moves in a straight line, so z is 0.5 at 0.2 s, 1 at 0.4 s and 0.75 at 0.5 s.
    // The first and last keys are equal, so the loop closes without a jump.
    run->tracks.push_back({"Body/Arm", {{0.0f, {0, 1, 0}}, {0.4f, {0, 1, 1}}, {0.8f, {0, 1, 0}}}, {}, {}});
    auto jog = MakeClip(1.0f, true);
    auto attack = MakeClip(0.9f, false);
    attack->tracks.push_back({"Body/Arm", {{0.0f, {0, 1, 0}}, {0.9f, {0, 2, 0}}}, {}, {}});
    attack->events = {{0.45f, "DealDamage", 0.0f, 0, ""}, {0.9f, "AttackEnd", 0.0f, 0, ""}};

    // Built anew on each call, so a test may change a clip or a transition without touching
    // another animator's controller.
    auto controller = std::make_shared<engine::AnimatorController>();
    controller->parameters = {{"Speed", AnimatorParameterType::Float},
                              {"Jogging", AnimatorParameterType::Bool},
                              {"StartAttack", AnimatorParameterType::Trigger},
                              {"InteruptAttack", AnimatorParameterType::Trigger}};
    controller->states = {{"Idle", idle, 1.0f}, {"Run", run, 1.0f}, {"Jog", jog, 1.0f}, {"Attack", attack, 1.0f}};
    controller->defaultState = "Idle";
    using Transition = engine::AnimatorController::Transition;
    Transition toRun;
    toRun.from = "Idle";
    toRun.to = "Run";
    // Both conditions must hold. Greater is strict, so a Speed of exactly 0.1 stays in Idle, and
    // Jogging keeps a fast alien out of Run.
    toRun.conditions = {{"Speed", AnimatorConditionMode::Greater, 0.1f}, {"Jogging", AnimatorConditionMode::IfNot}};
    Transition toJog;
    toJog.from = "Idle";
    toJog.to = "Jog";
    toJog.conditions = {{"Jogging", AnimatorConditionMode::If}};
    // No from state is given, so the attack can start from Run as well as from Idle.
    Transition toAttack;
    toAttack.to = "Attack";
    toAttack.conditions = {{"StartAttack", AnimatorConditionMode::If}};
    Transition interrupted;
    interrupted.from = "Attack";
    interrupted.to = "Idle";
    interrupted.conditions = {{"InteruptAttack", AnimatorConditionMode::If}};
    Transition done;
    done.from = "Attack";
    done.to = "Idle";
    done.hasExitTime = true;
    // Counted in clip lengths, not seconds: 1.0 of the 0.9 s attack is 0.9 s, the time of
    // AttackEnd.
    done.exitTime = 1.0f;
    controller->transitions = {toRun, toJog, toAttack, interrupted, done};
    controller->Resolve();
    return controller;
}

// An object with a body and an arm below it, and an animator running the alien's controller.
inline engine::Animator& MakeAlien(AnimTestScene& scene, const std::string& name = "Alien")
{
    engine::GameObject& alien = scene.Spawn(name);
    engine::GameObject& body = alien.CreateChild("Body");
    // The same position as the first key of both arm tracks, so the resting pose and the start of
    // Run or Attack agree.
    body.CreateChild("Arm").GetTransform().SetLocalPosition({0, 1, 0});
    engine::Animator& animator = alien.AddComponent<engine::Animator>();
    animator.SetController(AlienController());
    return animator;
}

inline std::vector<std::string> EventNames(const engine::Animator& animator)
{
    std::vector<std::string> names;
    for (const auto& event : animator.LastEvents())
        names.push_back(event.functionName);
    return names;
}

} // namespace tests
