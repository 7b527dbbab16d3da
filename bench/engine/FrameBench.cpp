// The per-frame cost of the object model: a scene of 10,000 objects of which 1,000 carry a component that
// updates. Objects without an update must cost nothing per frame, so the figure should track the 1,000.

#include "engine/loop/HeadlessBackend.h"
#include "engine/loop/MainLoop.h"
#include "engine/object/Component.h"
#include "engine/object/GameObject.h"
#include "engine/object/Scene.h"
#include "engine/object/SceneManager.h"
#include "engine/object/World.h"

#include <benchmark/benchmark.h>

namespace
{

class Spinner final : public engine::Component
{
public:
    void OnUpdate(float deltaSeconds) override { m_Angle += 90.0f * deltaSeconds; }

private:
    float m_Angle = 0.0f;
};

// Has no OnUpdate of its own, so an object carrying it has a component but no work in a frame.
class Marker final : public engine::Component
{
public:
    int value = 0;
};

void BuildScene(engine::Scene& scene, int objects, int updating)
{
    // Every stride-th object gets a Spinner: 10,000 objects with 1,000 updating give 10, so
    // objects 0, 10, 20 and so on. The division needs updating between 1 and objects, and an exact
    // count needs it to divide evenly: 10 objects with 3 updating give a stride of 3 and four
    // Spinners, at 0, 3, 6 and 9.
    const int stride = objects / updating;
    for (int i = 0; i < objects; ++i)
    {
        engine::GameObject& object = scene.CreateObject("Object");
        if (i % stride == 0)
            object.AddComponent<Spinner>();
        else
            object.AddComponent<Marker>();
    }
}

void FrameOfTenThousandObjects(benchmark::State& state)
{
    const int objects = static_cast<int>(state.range(0));
    const int updating = static_cast<int>(state.range(1));
    engine::HeadlessBackend backend;
    engine::World world;
    engine::MainLoop loop(backend, world);
    BuildScene(world.Scenes().CreateScene("Bench"), objects, updating);
    loop.RunFrame(); // starts

    for (auto _ : state)
        loop.RunFrame();

    state.counters["updating"] = updating;
    // Counts updating components rather than objects, so the two argument sets compare by cost per
    // update.
    state.SetItemsProcessed(state.iterations() * updating);
}

BENCHMARK(FrameOfTenThousandObjects)->Args({10000, 1000})->Args({10000, 100})->Unit(benchmark::kMicrosecond);

void ActivateAndDeactivateASubtree(benchmark::State& state)
{
    engine::HeadlessBackend backend;
    engine::World world;
    engine::MainLoop loop(backend, world);
    engine::Scene& scene = world.Scenes().CreateScene("Bench");
    engine::GameObject& root = scene.CreateObject("Squad");
    for (int i = 0; i < 100; ++i)
        root.CreateChild("Member").AddComponent<Spinner>();
    loop.RunFrame();

    for (auto _ : state)
    {
        // Both switches belong to one iteration, so each starts from an active squad and one
        // timing covers a deactivation and an activation of the root with its 100 members.
        root.SetActive(false);
        root.SetActive(true);
    }
}

BENCHMARK(ActivateAndDeactivateASubtree)->Unit(benchmark::kMicrosecond);

} // namespace
