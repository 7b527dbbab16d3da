// The window's frame at 1280x720 on whatever GL the display offers (llvmpipe under Xvfb): a level of 20,000
// triangles, 40 characters of 11 parts, 40 emitters of about 50 particles, fog, the sky and a sun, seen by the main
// and the weapon camera; each iteration is one whole frame of the loop up to the swap. Run it on a display, e.g.
//   xvfb-run -a -s "-screen 0 1280x720x24" build/release/bench/window_bench

#include "engine/content/Mesh.h"
#include "engine/loop/Runtime.h"
#include "engine/loop/SdlBackend.h"
#include "engine/object/GameObject.h"
#include "engine/object/Scene.h"
#include "engine/object/SceneManager.h"
#include "engine/object/Transform.h"
#include "engine/object/World.h"
#include "engine/render/Camera.h"
#include "engine/render/CameraRules.h"
#include "engine/render/GlRenderer.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Shader.h"
#include "engine/render/SkinnedMeshRenderer.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace
{

std::shared_ptr<engine::Material> MaterialOf(const char* shaderName, const engine::Color& color)
{
    auto material = std::make_shared<engine::Material>(std::make_shared<engine::Shader>(shaderName), shaderName);
    material->SetColor(color);
    return material;
}

// Rolling ground of cells x cells quads: 2 x cells^2 triangles.
std::shared_ptr<engine::Mesh> Ground(int cells, float size)
{
    std::vector<engine::Vector3> positions;
    std::vector<engine::Vector3> normals;
    std::vector<engine::Vector2> uvs;
    std::vector<std::uint32_t> indices;
    const int side = cells + 1;
    for (int z = 0; z < side; ++z)
    {
        for (int x = 0; x < side; ++x)
        {
            const float u = float(x) / float(cells);
            const float v = float(z) / float(cells);
            const float height = 0.6f * std::sin(u * 17.0f) * std::cos(v * 13.0f);
            positions.emplace_back((u - 0.5f) * size, height, (v - 0.5f) * size);
            normals.emplace_back(0.0f, 1.0f, 0.0f);
            uvs.emplace_back(u, v);
        }
    }
    for (int z = 0; z < cells; ++z)
    {
        for (int x = 0; x < cells; ++x)
        {
            const auto at = static_cast<std::uint32_t>(z * side + x);
            const auto up = at + static_cast<std::uint32_t>(side);
            indices.insert(indices.end(), {at, up, at + 1, at + 1, up, up + 1});
        }
    }
    return std::make_shared<engine::Mesh>(std::move(positions), std::move(normals), std::move(uvs),
                                          std::move(indices));
}

void WindowFrameOfALevel(benchmark::State& state)
{
    if (!engine::SdlBackend::DisplayAvailable())
    {
        state.SkipWithError("no display: run it under xvfb-run");
        for (auto _ : state)
        {
        }
        return;
    }
    engine::SdlBackend backend({.title = "Zentu bench", .width = 1280, .height = 720});
    if (!backend.IsOpen())
    {
        state.SkipWithError("the window did not open");
        for (auto _ : state)
        {
        }
        return;
    }
    engine::Runtime runtime(backend);
    engine::World& world = runtime.GetWorld();
    world.GetTime().SetTargetFrameRate(0); // as fast as it draws
    engine::RenderSystem& system = *world.System<engine::RenderSystem>();
    engine::Scene& scene = world.Scenes().CreateScene("Level");

    engine::GameObject& rig = scene.CreateObject("GameCamera");
    rig.SetTag("MainCamera");
    rig.GetTransform().SetPosition({0.0f, 6.0f, -30.0f});
    rig.GetTransform().SetEulerAngles({12.0f, 0.0f, 0.0f});
    engine::CameraRules::SetUpMainCamera(rig.AddComponent<engine::Camera>());
    engine::GameObject& weaponEye = rig.CreateChild("WeaponCamera");
    engine::CameraRules::SetUpWeaponCamera(weaponEye.AddComponent<engine::Camera>());
    engine::GameObject& gun = weaponEye.CreateChild("Gun");
    (void)gun.SetLayer(engine::CameraRules::WeaponLayer);
    gun.GetTransform().SetLocalPosition({0.3f, -0.3f, 0.8f});
    gun.GetTransform().SetLocalScale({0.1f, 0.1f, 0.6f});
    auto& gunRenderer = gun.AddComponent<engine::MeshRenderer>();
    gunRenderer.SetPrimitive(engine::PrimitiveType::Box);
    gunRenderer.SetSharedMaterial(MaterialOf("Zentu/Specular/LightMapped_Normal_HQ", {0.3f, 0.3f, 0.35f, 1.0f}));

    engine::GameObject& sun = scene.CreateObject("Sun");
    sun.GetTransform().SetEulerAngles({50.0f, 30.0f, 0.0f});
    sun.AddComponent<engine::Light>();
    engine::RenderSettings& settings = system.Settings();
    settings.fog = true;
    settings.fogDensity = 0.01f;
    settings.skybox = std::make_shared<engine::Material>(std::make_shared<engine::Shader>("Zentu/Skybox"), "Sky");

    engine::GameObject& ground = scene.CreateObject("Ground");
    auto& groundRenderer = ground.AddComponent<engine::MeshRenderer>();
    groundRenderer.SetMesh(Ground(100, 120.0f));
    groundRenderer.SetSharedMaterial(MaterialOf("Zentu/Specular/LightMapped_LQ", {0.45f, 0.5f, 0.4f, 1.0f}));

    const auto skin = MaterialOf("Zentu/Skin/AdditiveEmission", {0.6f, 0.2f, 0.2f, 1.0f});
    for (int i = 0; i < 40; ++i)
    {
        engine::GameObject& body = scene.CreateObject("Alien");
        body.GetTransform().SetPosition({float(i % 10) * 4.0f - 18.0f, 1.0f, float(i / 10) * 5.0f});
        auto& renderer = body.AddComponent<engine::SkinnedMeshRenderer>();
        renderer.SetSharedMaterial(skin);
        // A spine of three, a head, two arms of two and two legs of two: eleven parts.
        engine::GameObject& hips = body.CreateChild("Hips");
        std::vector<engine::GameObject*> bones{&hips};
        engine::GameObject* spine = &hips;
        for (int s = 0; s < 3; ++s)
        {
            spine = &spine->CreateChild("Spine");
            spine->GetTransform().SetLocalPosition({0.0f, 0.3f, 0.0f});
            bones.push_back(spine);
        }
        engine::GameObject& head = spine->CreateChild("Head");
        head.GetTransform().SetLocalPosition({0.0f, 0.25f, 0.0f});
        bones.push_back(&head);
        for (const float side : {-1.0f, 1.0f})
        {
            engine::GameObject& arm = spine->CreateChild("Arm");
            arm.GetTransform().SetLocalPosition({0.25f * side, 0.0f, 0.0f});
            engine::GameObject& hand = arm.CreateChild("Hand");
            hand.GetTransform().SetLocalPosition({0.0f, -0.4f, 0.0f});
            engine::GameObject& leg = hips.CreateChild("Leg");
            leg.GetTransform().SetLocalPosition({0.15f * side, -0.5f, 0.0f});
            engine::GameObject& foot = leg.CreateChild("Foot");
            foot.GetTransform().SetLocalPosition({0.0f, -0.45f, 0.0f});
            bones.insert(bones.end(), {&arm, &hand, &leg, &foot});
        }
        for (engine::GameObject* bone : bones)
            renderer.bones.emplace_back(*bone);
    }

    const auto spark = MaterialOf("Zentu/Unlit/Particle", {1.0f, 0.8f, 0.4f, 0.8f});
    for (int i = 0; i < 40; ++i)
    {
        engine::GameObject& effect = scene.CreateObject("Smoke");
        effect.SetActive(false);
        effect.GetTransform().SetPosition({float(i % 8) * 5.0f - 17.0f, 0.5f, float(i / 8) * 6.0f - 6.0f});
        auto& emitter = effect.AddComponent<engine::ParticleSystem>();
        emitter.rateOverTime = 50.0f;
        emitter.startLifetime = 1.0f;
        emitter.startSpeed = 2.0f;
        emitter.startSizeMultiplier = 0.3f;
        emitter.gravityModifier = 0.2f;
        emitter.material = spark;
        effect.SetActive(true);
    }
    for (int warm = 0; warm < 90; ++warm) // the emitters fill up to their steady count
        runtime.Loop().RunFrame();

    for (auto _ : state)
        runtime.Loop().RunFrame();
    const engine::GlFrameStats stats = system.Gpu() != nullptr ? system.Gpu()->LastFrameStats() : engine::GlFrameStats{};
    state.counters["draw_calls"] = static_cast<double>(stats.drawCalls);
    state.counters["triangles"] = static_cast<double>(stats.triangles);
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    runtime.Shutdown();
}
BENCHMARK(WindowFrameOfALevel)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
