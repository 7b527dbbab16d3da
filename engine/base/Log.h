#pragma once

#include <cstdint>
#include <locale>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>

namespace engine
{

enum class LogLevel
{
    Log,
    Warning,
    Error,
    Assert,
    Exception,
};

[[nodiscard]] std::string_view ToString(LogLevel level);

struct LogEntry
{
    LogLevel level = LogLevel::Log;
    std::string message;
    std::string stackTrace; // empty for Log and Warning; a backtrace for the other levels
};

/// Receives every log line. Write is called on the thread that logged, outside the log's lock, so a sink that
/// keeps state guards it itself.
class ILogSink
{
public:
    virtual ~ILogSink() = default;
    virtual void Write(const LogEntry& entry) = 0;
};

/// The process's one log. Sinks are added and removed at run time from any thread; a thread takes the sink list
/// anew only once it has changed, and calls the sinks outside any lock, so a sink may add or remove sinks. A sink
/// removed while another thread is writing may still receive that one line, and a thread that logged before the
/// removal may keep the sink object alive (never writing to it) until its next line or its end.
/// Secrets (tokens, passwords, hashed ids) must never be handed to it.
class Log final
{
public:
    using SinkId = std::uint64_t;

    static SinkId AddSink(std::shared_ptr<ILogSink> sink);
    static void RemoveSink(SinkId id);

    static void Write(LogLevel level, std::string message);
    static void Write(LogLevel level, std::string message, std::string stackTrace);

    // A short backtrace of the calling thread, one frame a line.
    [[nodiscard]] static std::string CaptureStackTrace(int skipFrames = 1);
};

// Concatenates its arguments as text with the classic locale, whatever the process's locale is.
template <typename... Args>
[[nodiscard]] std::string Concat(const Args&... args)
{
    std::ostringstream stream;
    stream.imbue(std::locale::classic());
    (stream << ... << args);
    return stream.str();
}

} // namespace engine

#define ENGINE_LOG(...) ::engine::Log::Write(::engine::LogLevel::Log, ::engine::Concat(__VA_ARGS__))
#define ENGINE_LOG_WARNING(...) ::engine::Log::Write(::engine::LogLevel::Warning, ::engine::Concat(__VA_ARGS__))
#define ENGINE_LOG_ERROR(...) ::engine::Log::Write(::engine::LogLevel::Error, ::engine::Concat(__VA_ARGS__))
// Logs a caught exception at the Exception level, after the context the caller gives (if any) and ": ".
#define ENGINE_LOG_EXCEPTION(exception, ...)                                                                           \
    ::engine::Log::Write(::engine::LogLevel::Exception,                                                                \
                         ::engine::Concat(__VA_ARGS__ __VA_OPT__(, ": ", )(exception).what()))
