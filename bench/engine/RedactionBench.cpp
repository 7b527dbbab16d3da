// The cost of redacting a large reply before it is logged: 500 KB in 20,000 members, a few of them secrets, some
// holding quoted text. Redaction runs on every reply, so the figure should grow with the size and nothing else.

#include "engine/serial/Redaction.h"

#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace
{

std::string LargeReply(std::size_t members, std::size_t size)
{
    std::string reply = "{";
    const std::size_t filler = size / members;
    for (std::size_t i = 0; i < members; ++i)
    {
        if (i > 0)
            reply += ',';
        const std::string name = i % 1000 == 0 ? "token" : "member" + std::to_string(i);
        std::string value;
        if (i % 100 == 50)
            value = R"("{\"password\":\"p\",\"note\":\"a=1&b=2\"}")";
        else
            value = '"' + std::string(filler > name.size() + 6 ? filler - name.size() - 6 : 1, 'x') + '"';
        reply += '"' + name + "\":" + value;
    }
    reply += '}';
    return reply;
}

void RedactALargeReply(benchmark::State& state)
{
    const std::string reply = LargeReply(static_cast<std::size_t>(state.range(0)), 500 * 1000);

    for (auto _ : state)
        benchmark::DoNotOptimize(engine::RedactSecrets(reply));

    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(reply.size()));
}

BENCHMARK(RedactALargeReply)->Arg(20000)->Unit(benchmark::kMicrosecond);

} // namespace
