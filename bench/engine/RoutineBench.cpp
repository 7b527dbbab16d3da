// The per-frame cost of waiting routines: 10,000 routines spread over 100 components, each waiting one frame at
// a time for ever. Once warm a frame resumes each of them once and allocates nothing.

#include "engine/async/Awaitables.h"
#include "engine/async/Routine.h"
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

class Looper final : public engine::Component
{
public:
    engine::Routine TickForEver()
    {
        for (;;)
        {
            ++m_Ticks;
            co_await engine::NextFrame();
        }
    }

private:
    long m_Ticks = 0;
};

void FrameOfWaitingRoutines(benchmark::State& state)
{
    const int routines = static_cast<int>(state.range(0));
    constexpr int Components = 100;
    engine::HeadlessBackend backend;
    engine::World world;
    engine::MainLoop loop(backend, world);
    engine::Scene& scene = world.Scenes().CreateScene("Bench");
    for (int c = 0; c < Components; ++c)
    {
        auto& looper = scene.CreateObject("Looper").AddComponent<Looper>();
        for (int r = 0; r < routines / Components; ++r)
            looper.StartRoutine(looper.TickForEver());
    }
    loop.RunFrame();

    for (auto _ : state)
        loop.RunFrame();

    state.SetItemsProcessed(state.iterations() * routines);
}

} // namespace

BENCHMARK(FrameOfWaitingRoutines)->Arg(10000)->Unit(benchmark::kMicrosecond);
