// The headless render state's cost per frame: a level of 500 mesh renderers (a few on the weapon layer) seen by the
// main and the weapon camera, with 40 looping emitters of about 50 particles each; and 50 animators of 20 bones each
// (the alien crowd at its largest) evaluated one frame, half of them cross-fading.

#include "engine/anim/AnimationClip.h"
#include "engine/anim/AnimationSystem.h"
#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/object/GameObject.h"
#include "engine/object/Scene.h"
#include "engine/object/SceneManager.h"
#include "engine/object/World.h"
#include "engine/render/Camera.h"
#include "engine/render/CameraRules.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderSystem.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace
{

constexpr double FrameSeconds = 1.0 / 60.0;

void RenderFrameOfALevel(benchmark::State& state)
{
    engine::World world;
    // The world takes ownership of the system through the unique_ptr; this reference is only
    // borrowed and is last used before Shutdown.
    engine::RenderSystem& system = *world.SetSystem(std::make_unique<engine::RenderSystem>(world.GetTime()));
    engine::Scene& scene = world.Scenes().CreateScene("Level");
    engine::GameObject& rig = scene.CreateObject("GameCamera");
    rig.SetTag("MainCamera");
    engine::CameraRules::SetUpMainCamera(rig.AddComponent<engine::Camera>());
    engine::CameraRules::SetUpWeaponCamera(rig.CreateChild("WeaponCamera").AddComponent<engine::Camera>());
    for (int i = 0; i < 500; ++i)
    {
        engine::GameObject& prop = scene.CreateObject("Prop");
        // Lays the props out 25 to a row, two units apart: prop 26 stands at x 2, z 2, and the
        // last, 499, at x 48, z 38.
        prop.GetTransform().SetPosition({static_cast<float>(i % 25) * 2.0f, 0.0f, static_cast<float>(i / 25) * 2.0f});
        // The first prop of each row goes on the weapon layer, 20 of the 500.
        if (i % 25 == 0)
            (void)prop.SetLayer(engine::CameraRules::WeaponLayer);
        prop.AddComponent<engine::MeshRenderer>().SetPrimitive(engine::PrimitiveType::Box);
    }
    for (int i = 0; i < 40; ++i)
    {
        engine::GameObject& effect = scene.CreateObject("Smoke");
        // The object stays inactive while the emitter is added and set up, so it becomes active
        // only with its final rate and lifetime.
        effect.SetActive(false);
        auto& emitter = effect.AddComponent<engine::ParticleSystem>();
        // 50 particles a second, each living one second, settle at about 50 alive per emitter, or
        // 2,000 over the 40.
        emitter.rateOverTime = 50.0f;
        emitter.startLifetime = 1.0f;
        emitter.gravityModifier = 0.2f;
        effect.SetActive(true);
    }
    double now = 0.0;
    // 90 frames of 1/60 s make 1.5 s, longer than the one-second lifetime, so the first particles
    // have already died and births balance deaths before timing begins.
    for (int warm = 0; warm < 90; ++warm) // the emitters fill up to their steady count
    {
        world.GetTime().BeginFrame(FrameSeconds, now += FrameSeconds);
        system.RenderFrame();
    }

    for (auto _ : state)
    {
        // The same clock runs on from the warm-up, since now is raised before it is passed;
        // starting again from zero would send time backwards.
        world.GetTime().BeginFrame(FrameSeconds, now += FrameSeconds);
        system.RenderFrame();
        benchmark::DoNotOptimize(system.LastFrame().cameras.size());
    }
    state.counters["renderers"] = static_cast<double>(system.RendererCount());
    // Indexes 0 and 1 rely on both cameras set up above having rendered in the last frame. An
    // object drawn by both would count twice.
    state.counters["drawn"] = static_cast<double>(system.LastFrame().cameras[0].drawn.size() +
                                                  system.LastFrame().cameras[1].drawn.size());
    world.Shutdown();
}
BENCHMARK(RenderFrameOfALevel)->Unit(benchmark::kMicrosecond);

// A body of 20 bones: hips, a spine of five, two arms of four and two legs of three, as paths below the animator.
std::vector<std::string> SkeletonPaths()
{
    std::vector<std::string> paths{"Hips"};
    const auto chain = [&paths](const std::string& from, const std::string& name, int length) {
        std::string path = from;
        // The path grows in place, so each bone is the child of the one before: Hips/Spine0, then
        // Hips/Spine0/Spine1. A parent is therefore listed before its children. With the hips the
        // chains give 1 + 5 + 4 + 4 + 3 + 3 = 20 paths.
        for (int i = 0; i < length; ++i)
            paths.push_back(path += "/" + name + std::to_string(i));
    };
    chain("Hips", "Spine", 5);
    chain("Hips/Spine0/Spine1/Spine2", "ArmL", 4);
    chain("Hips/Spine0/Spine1/Spine2", "ArmR", 4);
    chain("Hips", "LegL", 3);
    chain("Hips", "LegR", 3);
    return paths;
}

// Walks each path down from the root, reusing a child that already has the segment's name and
// creating it otherwise, so bones with a common start share their parents. The names must match
// the clip tracks, which come from the same SkeletonPaths.
void BuildSkeleton(engine::GameObject& root)
{
    for (const std::string& path : SkeletonPaths())
    {
        engine::GameObject* parent = &root;
        std::string_view rest = path;
        while (true)
        {
            // On the last segment find returns npos and substr then takes all that is left, so the
            // leaf is still found or created before the loop breaks.
            const auto slash = rest.find('/');
            const std::string name(rest.substr(0, slash));
            engine::GameObject* next = nullptr;
            for (std::size_t i = 0; i < parent->ChildCount(); ++i)
                next = parent->Child(i).Name() == name ? &parent->Child(i) : next;
            parent = next != nullptr ? next : &parent->CreateChild(name);
            if (slash == std::string_view::npos)
                break;
            rest = rest.substr(slash + 1);
        }
    }
}

std::shared_ptr<engine::AnimatorController> CrowdController()
{
    const auto makeClip = [](float length, float swing) {
        auto clip = std::make_shared<engine::AnimationClip>();
        clip->length = length;
        clip->loop = true;
        for (const std::string& path : SkeletonPaths())
        {
            engine::AnimationClip::Track track;
            track.bone = path;
            // The first and last keys are equal, here and in the rotation, so the loop wraps
            // without a jump. Run, 0.8 s long, has its keys at 0, 0.4 and 0.8.
            track.position = {{0.0f, {0, 0.1f, 0}}, {length * 0.5f, {0, 0.12f, 0.01f}}, {length, {0, 0.1f, 0}}};
            track.rotation = {{0.0f, engine::Euler(-swing, 0, 0)},
                              {length * 0.5f, engine::Euler(swing, 0, 0)},
                              {length, engine::Euler(-swing, 0, 0)}};
            clip->tracks.push_back(std::move(track));
        }
        return clip;
    };
    auto controller = std::make_shared<engine::AnimatorController>();
    controller->parameters = {{"Speed", engine::AnimatorParameterType::Float}};
    controller->states = {{"Walk", makeClip(1.0f, 10.0f), 1.0f}, {"Run", makeClip(0.8f, 30.0f), 1.0f}};
    engine::AnimatorController::Transition toRun;
    toRun.from = "Walk";
    toRun.to = "Run";
    // Only an animator whose Speed is above 0.5 leaves Walk.
    toRun.conditions = {{"Speed", engine::AnimatorConditionMode::Greater, 0.5f}};
    // At 1/60 s a step the fade takes 60,000 steps to finish, so both clips keep being blended
    // while it is timed.
    toRun.duration = 1000.0f; // a cross-fade that lasts the whole run
    controller->transitions = {toRun};
    // Comes after the parameters, states and transitions are all filled in; nothing here changes
    // the controller afterwards.
    controller->Resolve();
    return controller;
}

void AnimatorsOfACrowd(benchmark::State& state)
{
    constexpr int animators = 50;
    const auto bones = static_cast<int>(SkeletonPaths().size());
    engine::World world;
    engine::AnimationSystem& system = *world.SetSystem(std::make_unique<engine::AnimationSystem>(world.GetTime()));
    engine::Scene& scene = world.Scenes().CreateScene("Crowd");
    // One controller, and so one pair of clips, is shared by all 50 animators.
    const auto controller = CrowdController();
    for (int i = 0; i < animators; ++i)
    {
        engine::GameObject& alien = scene.CreateObject("Alien");
        // The bones are built before the animator is added, so the hierarchy is complete by the
        // first Advance.
        BuildSkeleton(alien);
        auto& animator = alien.AddComponent<engine::Animator>();
        animator.SetController(controller);
        // Even-numbered aliens get a Speed of 1, above the 0.5 threshold, so 25 of them
        // cross-fade; the others leave it unset.
        if (i % 2 == 0)
            animator.SetFloat("Speed", 1.0f);
    }
    system.Advance(static_cast<float>(FrameSeconds)); // binds the bones

    for (auto _ : state)
        system.Advance(static_cast<float>(FrameSeconds));
    // 50 animators of 20 bones report 1,000.
    state.counters["bones"] = animators * bones;
    world.Shutdown();
}
BENCHMARK(AnimatorsOfACrowd)->Unit(benchmark::kMicrosecond);

} // namespace
