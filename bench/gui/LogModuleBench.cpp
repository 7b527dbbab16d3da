#include "core/ModuleManager.h"
#include "gui/diagnostics/LogModule.h"

#include "engine/async/TaskRuntime.h"
#include "engine/base/Log.h"
#include "engine/object/GameObject.h"
#include "engine/object/Scene.h"
#include "engine/object/SceneManager.h"
#include "engine/object/World.h"

#include <benchmark/benchmark.h>

#include <string>
#include <thread>
#include <vector>

namespace
{

constexpr int Threads = 4;
constexpr int LinesPerThread = 25'000;

// 100,000 lines logged at once from four threads into the log module, whose history is full (500 entries), so every
// line also drops the oldest; then the main thread's queue delivers the announcement to a viewer that reads the
// entries, which it could not do if the module held its lock while a handler runs.
void BM_CaptureOneHundredThousandLinesFromFourThreads(benchmark::State& state)
{
    engine::World world;
    engine::Scene& scene = world.Scenes().PersistentScene();
    auto& moduleManager = scene.CreateObject("Core").AddComponent<zentu::ModuleManager>();
    auto& module = scene.CreateObject("LogModule").AddComponent<zentu::LogModule>();
    module.Init(moduleManager);
    std::size_t readByViewer = 0;
    (void)module.logsUpdated().Add([&] { readByViewer += module.logEntries().size(); });

    std::vector<std::vector<std::string>> lines(Threads);
    for (int t = 0; t < Threads; ++t)
    {
        for (int i = 0; i < LinesPerThread; ++i)
            lines[t].push_back("#Bench# thread " + std::to_string(t) + " line " + std::to_string(i));
    }
    for (int i = 0; i < 500; ++i)
        ENGINE_LOG("warming line ", i);

    for (auto _ : state)
    {
        std::vector<std::thread> writers;
        for (int t = 0; t < Threads; ++t)
        {
            writers.emplace_back([&lines, t] {
                for (const std::string& line : lines[t])
                    engine::Log::Write(engine::LogLevel::Log, line);
            });
        }
        for (std::thread& writer : writers)
            writer.join();
        world.Tasks().RunAfterUpdate();
    }
    benchmark::DoNotOptimize(readByViewer);
    state.SetItemsProcessed(state.iterations() * Threads * LinesPerThread);
}
BENCHMARK(BM_CaptureOneHundredThousandLinesFromFourThreads)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
