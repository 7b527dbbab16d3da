#include "engine/base/Log.h"

#include <execinfo.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <utility>
#include <vector>

namespace engine
{

namespace
{

struct SinkEntry
{
    Log::SinkId id;
    std::shared_ptr<ILogSink> sink;
};

using SinkList = std::vector<SinkEntry>;

// The sink list is never changed in place: adding or removing a sink puts a new list in and moves the generation
// on. Each thread keeps the list it last took and takes it again only when the generation has moved, so that a line
// costs no lock and no counted copy: the threads that log at once would otherwise queue on both.
struct SinkRegistry
{
    std::mutex mutex;
    std::shared_ptr<const SinkList> sinks = std::make_shared<const SinkList>();
    std::atomic<std::uint64_t> generation{1};
    Log::SinkId nextId = 1;
};

// Puts in the list made from the current one by change; the old list is let go after the lock, as the sink it may
// hold last may log from its destructor.
template <typename Change>
void ReplaceSinks(SinkRegistry& registry, const Change& change)
{
    std::shared_ptr<const SinkList> old;
    std::lock_guard lock(registry.mutex);
    auto next = std::make_shared<SinkList>(*registry.sinks);
    change(*next);
    old = std::exchange(registry.sinks, std::move(next));
    registry.generation.fetch_add(1, std::memory_order_release);
}

SinkRegistry& Registry()
{
    // Lives until the process ends, so logging from static destructors stays safe.
    static auto* registry = new SinkRegistry();
    return *registry;
}

// A sink that logs while writing would otherwise recurse without end.
constexpr int MaxNestedWrites = 4;
thread_local int t_WriteDepth = 0;

// Set when the thread's own list has gone (at thread exit): what logs after that takes the list under the lock.
thread_local bool t_ThreadSinksGone = false;

// The sink list a thread took last, with the generation it was taken at. A removed sink may live on in it until
// the thread's next line or its end, but is never written to once the thread has seen the generation move.
struct ThreadSinks
{
    std::uint64_t generation = 0;
    std::shared_ptr<const SinkList> sinks;

    ThreadSinks() = default;
    ~ThreadSinks() { t_ThreadSinksGone = true; }
    ThreadSinks(const ThreadSinks&) = delete;
    ThreadSinks& operator=(const ThreadSinks&) = delete;
};
thread_local ThreadSinks t_ThreadSinks;

} // namespace

std::string_view ToString(LogLevel level)
{
    switch (level)
    {
    case LogLevel::Log:
        return "Log";
    case LogLevel::Warning:
        return "Warning";
    case LogLevel::Error:
        return "Error";
    case LogLevel::Assert:
        return "Assert";
    case LogLevel::Exception:
        return "Exception";
    }
    return "Log";
}

Log::SinkId Log::AddSink(std::shared_ptr<ILogSink> sink)
{
    if (!sink)
        return 0;
    SinkId id = 0;
    ReplaceSinks(Registry(), [&](SinkList& sinks) {
        id = Registry().nextId++;
        sinks.push_back({id, std::move(sink)});
    });
    return id;
}

void Log::RemoveSink(SinkId id)
{
    ReplaceSinks(Registry(), [id](SinkList& sinks) {
        std::erase_if(sinks, [id](const SinkEntry& entry) { return entry.id == id; });
    });
}

void Log::Write(LogLevel level, std::string message)
{
    std::string stackTrace;
    if (level != LogLevel::Log && level != LogLevel::Warning)
        stackTrace = CaptureStackTrace(2);
    Write(level, std::move(message), std::move(stackTrace));
}

void Log::Write(LogLevel level, std::string message, std::string stackTrace)
{
    if (t_WriteDepth >= MaxNestedWrites)
        return;

    auto& registry = Registry();
    // Let go only on return: the sink a list holds last may log from its destructor.
    std::shared_ptr<const SinkList> held;
    const SinkList* sinks = nullptr;
    // A line written by a sink (depth above 0) takes its own list: the thread's list is being walked further out.
    if (t_WriteDepth == 0 && !t_ThreadSinksGone)
    {
        if (t_ThreadSinks.generation != registry.generation.load(std::memory_order_acquire))
        {
            std::lock_guard lock(registry.mutex);
            held = std::exchange(t_ThreadSinks.sinks, registry.sinks);
            t_ThreadSinks.generation = registry.generation.load(std::memory_order_relaxed);
        }
        sinks = t_ThreadSinks.sinks.get();
    }
    else
    {
        std::lock_guard lock(registry.mutex);
        held = registry.sinks;
        sinks = held.get();
    }

    const LogEntry entry{level, std::move(message), std::move(stackTrace)};
    ++t_WriteDepth;
    for (const auto& sink : *sinks)
    {
        try
        {
            sink.sink->Write(entry);
        }
        catch (...)
        {
            // A failing sink must not take the others, or the caller, down with it.
        }
    }
    --t_WriteDepth;
}

std::string Log::CaptureStackTrace(int skipFrames)
{
    constexpr int MaxFrames = 32;
    void* frames[MaxFrames];
    const int count = backtrace(frames, MaxFrames);
    char** symbols = backtrace_symbols(frames, count);
    if (symbols == nullptr)
        return {};

    std::string text;
    for (int i = std::max(skipFrames, 0); i < count; ++i)
    {
        text += symbols[i];
        text += '\n';
    }
    free(symbols);
    return text;
}

} // namespace engine
