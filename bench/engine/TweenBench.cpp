// The tween step: 10,000 running tweens advanced by one frame. The goal is well under half a millisecond in a
// release build, and no heap allocation once the tweens run (the allocations counter must read 0).

#include "engine/tween/Tweens.h"

#include "bench/support/AllocationCounter.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace
{

constexpr float FrameSeconds = 1.0f / 60.0f;

void AdvanceTenThousandRunningTweensOneFrame(benchmark::State& state)
{
    const auto count = static_cast<std::size_t>(state.range(0));
    std::vector<float> values(count, 0.0f);
    engine::Tweens tweens;
    for (std::size_t i = 0; i < count; ++i)
    {
        float* value = &values[i];
        // Endless, so every one of them is still running however long the benchmark goes; every fourth one on
        // the unscaled clock and every other one there and back, as the interface mixes them.
        tweens
            .To<float>(
                nullptr, [value] { return *value; }, [value](float v) { *value = v; }, 1.0f,
                0.5f + 0.001f * static_cast<float>(i % 100))
            .SetEase(i % 3 == 0 ? engine::Ease::OutBack : engine::Ease::OutQuad)
            .SetLoops(engine::EndlessLoops, i % 2 == 0 ? engine::LoopType::Yoyo : engine::LoopType::Restart)
            .SetUnscaled(i % 4 == 0);
    }
    tweens.Advance(FrameSeconds, FrameSeconds); // they start: their start values are read

    std::uint64_t allocations = 0;
    for (auto _ : state)
    {
        const std::uint64_t before = bench::HeapAllocations();
        tweens.Advance(FrameSeconds, FrameSeconds);
        allocations += bench::HeapAllocations() - before;
        benchmark::DoNotOptimize(values.data());
    }
    state.counters["allocations"] = static_cast<double>(allocations);
    state.counters["running"] = static_cast<double>(tweens.ActiveCount());
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(count));
}
BENCHMARK(AdvanceTenThousandRunningTweensOneFrame)->Arg(10000)->Unit(benchmark::kMicrosecond);

} // namespace
