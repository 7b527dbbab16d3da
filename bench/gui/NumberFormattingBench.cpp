/*
 * Times a mix of six number formatters, each producing a fresh string, and reports the rate per
 * formatted number. The inputs are prepared before timing, and the loop index picks both the
 * formatter and its input, so every iteration repeats the same sequence.
 */
#include "gui/NumberFormatting.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace
{

constexpr int NumbersPerIteration = 1'000'000;

// A million numbers as the screens and the HUD show them, through the operations they use most: counts, two
// decimals, percentages, countdowns, grouped stats and signed changes, in turn.
void BM_FormatOneMillionNumbers(benchmark::State& state)
{
    std::vector<float> fractions;
    // Spans -3.0 to about 10.69, with the first 219 values negative, so signs are formatted too.
    for (int i = 0; i < 1000; ++i)
        fractions.push_back(static_cast<float>(i) * 0.0137f - 3.0f);
    std::size_t characters = 0;
    for (auto _ : state)
    {
        for (int i = 0; i < NumbersPerIteration; ++i)
        {
            const float value = fractions[static_cast<std::size_t>(i) % fractions.size()];
            std::string text;
            switch (i % 6)
            {
            case 0:
                text = zentu::NumberFormatting::Format(i);
                break;
            case 1:
                text = zentu::NumberFormatting::FormatRoundTwoDecimals(value);
                break;
            case 2:
                text = zentu::NumberFormatting::FormatPercent(value);
                break;
            case 3:
                // Stays between 0 and 7199 however large i grows.
                text = zentu::NumberFormatting::FormatCountdown(i % 7200);
                break;
            case 4:
                // Scaled to about -3,000 to 10,686, so many values are long enough to need
                // grouping.
                text = zentu::NumberFormatting::FormatN1(value * 1000.0f);
                break;
            default:
                text = zentu::NumberFormatting::FormatSignedRounded(value);
                break;
            }
            characters += text.size();
            // Keeps the compiler from dropping a string whose text is otherwise never read.
            benchmark::DoNotOptimize(text);
        }
    }
    benchmark::DoNotOptimize(characters);
    state.SetItemsProcessed(state.iterations() * NumbersPerIteration);
}
BENCHMARK(BM_FormatOneMillionNumbers)->Unit(benchmark::kMillisecond);

} // namespace
