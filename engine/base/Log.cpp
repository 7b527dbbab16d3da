#include "engine/base/Log.h"

#include <execinfo.h>

#include <algorithm>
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

struct SinkRegistry
{
    std::mutex mutex;
    std::vector<SinkEntry> sinks;
    Log::SinkId nextId = 1;
};

SinkRegistry& Registry()
{
    // Lives until the process ends, so logging from static destructors stays safe.
    static auto* registry = new SinkRegistry();
    return *registry;
}

// A sink that logs while writing would otherwise recurse without end.
constexpr int MaxNestedWrites = 4;
thread_local int t_WriteDepth = 0;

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
    auto& registry = Registry();
    std::lock_guard lock(registry.mutex);
    const SinkId id = registry.nextId++;
    registry.sinks.push_back({id, std::move(sink)});
    return id;
}

void Log::RemoveSink(SinkId id)
{
    auto& registry = Registry();
    std::lock_guard lock(registry.mutex);
    std::erase_if(registry.sinks, [id](const SinkEntry& entry) { return entry.id == id; });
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

    std::vector<SinkEntry> sinks;
    {
        auto& registry = Registry();
        std::lock_guard lock(registry.mutex);
        sinks = registry.sinks;
    }

    const LogEntry entry{level, std::move(message), std::move(stackTrace)};
    ++t_WriteDepth;
    for (const auto& sink : sinks)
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
