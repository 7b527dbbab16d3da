// What world poses and sibling order cost: physics, skinning, rendering and layout read world poses many times a
// frame, so a read must cost next to nothing while nothing above it moved; UI lists put many siblings in a new
// order at once.

#include "engine/loop/HeadlessBackend.h"
#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"
#include "engine/object/World.h"
#include "engine/object/Scene.h"
#include "engine/object/SceneManager.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace
{

constexpr int Chains = 1000;
constexpr int Depth = 10;

// A thousand chains ten deep, every bone offset and turned a little from its parent: 10,000 transforms.
std::vector<engine::Transform*> BuildChains(engine::Scene& scene)
{
    std::vector<engine::Transform*> transforms;
    transforms.reserve(Chains * Depth);
    for (int chain = 0; chain < Chains; ++chain)
    {
        engine::GameObject* at = &scene.CreateObject("Chain" + std::to_string(chain));
        for (int depth = 0; depth < Depth; ++depth)
        {
            if (depth > 0)
                at = &at->CreateChild("Bone");
            engine::Transform& transform = at->GetTransform();
            transform.SetLocalPosition({0.0f, 0.5f, 0.1f});
            transform.SetLocalEulerAngles({5.0f, 10.0f, 0.0f});
            transforms.push_back(&transform);
        }
    }
    return transforms;
}

void WorldPositionReadsWithNothingMoved(benchmark::State& state)
{
    engine::World world;
    const std::vector<engine::Transform*> transforms = BuildChains(world.Scenes().CreateScene("Bench"));
    for (const engine::Transform* transform : transforms)
        benchmark::DoNotOptimize(transform->Position());

    for (auto _ : state)
    {
        for (const engine::Transform* transform : transforms)
            benchmark::DoNotOptimize(transform->Position());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(transforms.size()));
}

BENCHMARK(WorldPositionReadsWithNothingMoved)->Unit(benchmark::kMicrosecond);

// The other end: every chain's root moved before the reads, so every read recomputes.
void WorldPositionReadsWithEveryRootMoved(benchmark::State& state)
{
    engine::World world;
    const std::vector<engine::Transform*> transforms = BuildChains(world.Scenes().CreateScene("Bench"));
    float x = 0.0f;
    for (auto _ : state)
    {
        x += 0.01f;
        for (std::size_t chain = 0; chain < transforms.size(); chain += Depth)
            transforms[chain]->SetLocalPosition({x, 0.0f, 0.0f});
        for (const engine::Transform* transform : transforms)
            benchmark::DoNotOptimize(transform->Position());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(transforms.size()));
}

BENCHMARK(WorldPositionReadsWithEveryRootMoved)->Unit(benchmark::kMicrosecond);

// A thousand siblings turned round, placed front to back, then every sibling index read.
void ReverseAThousandSiblings(benchmark::State& state)
{
    engine::World world;
    engine::GameObject& list = world.Scenes().CreateScene("Bench").CreateObject("List");
    std::vector<engine::Transform*> order;
    for (int i = 0; i < 1000; ++i)
        order.push_back(&list.CreateChild("Item").GetTransform());

    for (auto _ : state)
    {
        for (std::size_t i = 0; i < order.size(); ++i)
            order[order.size() - 1 - i]->SetSiblingIndex(i);
        std::size_t sum = 0;
        for (const engine::Transform* item : order)
            sum += item->SiblingIndex();
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(order.size()));
}

BENCHMARK(ReverseAThousandSiblings)->Unit(benchmark::kMicrosecond);

} // namespace
