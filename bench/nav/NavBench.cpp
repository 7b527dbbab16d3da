// The navigation at the size of a wave: a crowd of twenty aliens steered over a level for one frame.

#include "engine/nav/NavAgent.h"
#include "engine/nav/NavigationSystem.h"
#include "engine/object/GameObject.h"
#include "engine/object/Scene.h"
#include "engine/object/SceneManager.h"
#include "engine/object/Transform.h"
#include "engine/object/World.h"
#include "engine/physics/Collider.h"
#include "tools/navbake/LevelGeometry.h"
#include "tools/navbake/NavBake.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace
{

using engine::Vector3;

// Bakes a navigation mesh from the colliders of a small level, sets twenty agents walking across
// it and times one navigation update per iteration. The mesh must be baked and accepted before any
// agent is created; when either fails the benchmark is skipped with an error. Every thirtieth
// frame the clock is paused while arrived agents are turned round, so the crowd keeps walking
// however long the run lasts.
void CrowdOfTwentyAgentsOneFrame(benchmark::State& state)
{
    engine::World world;
    auto* nav = world.SetSystem(std::make_unique<engine::NavigationSystem>());
    engine::Scene& scene = world.Scenes().CreateScene("Bench");
    const auto box = [&scene](const Vector3& at, const Vector3& size) {
        engine::GameObject& object = scene.CreateObject("Block");
        object.GetTransform().SetPosition(at);
        object.AddComponent<engine::Collider>().size = size;
    };
    box({0.0f, -0.5f, 0.0f}, {60.0f, 1.0f, 60.0f});
    // The floor's top lies at y = 0 (centre -0.5, height 1) and each block stands on it from 0 to
    // 2. Block 5 lands at x = 1 * 12 - 18 = -6, z = 1 * 16 - 8 = 8.
    for (int i = 0; i < 8; ++i)
        box({float(i % 4) * 12.0f - 18.0f, 1.0f, float(i / 4) * 16.0f - 8.0f}, {4.0f, 2.0f, 4.0f});
    const navbake::LevelGeometry level = navbake::CollectLevelGeometry(scene.Roots());
    const navbake::BakeResult baked = navbake::BakeNavMesh(level.geometry, {});
    if (!baked.mesh || !nav->SetMesh(baked.mesh))
    {
        state.SkipWithError("the bench level did not bake");
        return;
    }

    std::vector<engine::NavAgent*> agents;
    for (int i = 0; i < 20; ++i)
    {
        engine::GameObject& alien = scene.CreateObject("Alien");
        alien.SetActive(false);
        // Four rows of five behind the start line: alien 7 stands at x = 2 * 3 - 6 = 0, z = -25 +
        // 2 = -23.
        alien.GetTransform().SetPosition({float(i % 5) * 3.0f - 6.0f, 0.0f, -25.0f + float(i / 5) * 2.0f});
        agents.push_back(&alien.AddComponent<engine::NavAgent>());
        alien.SetActive(true);
    }
    // They all head for the player across the level; whoever arrives is sent back.
    const Vector3 ends[2] = {{0.0f, 0.0f, 25.0f}, {0.0f, 0.0f, -25.0f}};
    // Index into ends of each agent's current goal; 1 - heading switches between the two.
    std::vector<int> heading(agents.size(), 0);
    for (engine::NavAgent* agent : agents)
        (void)agent->MoveTo(ends[0]);
    // The first updates after the move orders run untimed, so start-up work does not weigh on the
    // figure.
    for (int warm = 0; warm < 10; ++warm)
        nav->Update(1.0f / 60.0f);

    int frames = 0;
    for (auto _ : state)
    {
        nav->Update(1.0f / 60.0f);
        if (++frames % 30 == 0)
        {
            state.PauseTiming();
            for (std::size_t i = 0; i < agents.size(); ++i)
            {
                if (agents[i]->RemainingDistance() < 1.0f)
                {
                    heading[i] = 1 - heading[i];
                    (void)agents[i]->MoveTo(ends[heading[i]]);
                }
            }
            state.ResumeTiming();
        }
    }
    state.counters["agents"] = double(agents.size());
    world.Shutdown();
}
BENCHMARK(CrowdOfTwentyAgentsOneFrame)->Unit(benchmark::kMicrosecond);

} // namespace
