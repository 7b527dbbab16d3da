/*
 * Delivers log entries to the console, a file or memory. Each sink holds its own mutex while it
 * writes, as threads that log at once may call the same sink together and their output would
 * otherwise mix.
 */
#include "engine/base/LogSinks.h"

namespace engine
{

namespace
{

bool IsProblem(LogLevel level)
{
    return level != LogLevel::Log;
}

} // namespace

ConsoleLogSink::ConsoleLogSink(LogLevel minimumLevel)
    : m_MinimumLevel(minimumLevel)
{
}

void ConsoleLogSink::Write(const LogEntry& entry)
{
    // Compares by the order of the enumerators, so reordering LogLevel changes what passes. The
    // level is set only by the constructor, so it is read before the lock.
    if (static_cast<int>(entry.level) < static_cast<int>(m_MinimumLevel))
        return;
    std::lock_guard lock(m_Mutex);
    std::FILE* stream = IsProblem(entry.level) ? stderr : stdout;
    if (entry.level == LogLevel::Log)
        std::fprintf(stream, "%s\n", entry.message.c_str());
    else
        std::fprintf(stream, "[%s] %s\n", std::string(ToString(entry.level)).c_str(), entry.message.c_str());
    std::fflush(stream);
}

FileLogSink::FileLogSink(const std::string& path)
    : m_File(std::fopen(path.c_str(), "a"))
{
}

FileLogSink::~FileLogSink()
{
    if (m_File != nullptr)
        std::fclose(m_File);
}

void FileLogSink::Write(const LogEntry& entry)
{
    std::lock_guard lock(m_Mutex);
    // When the file could not be opened, entries are dropped silently; IsOpen tells.
    if (m_File == nullptr)
        return;
    std::fprintf(m_File, "[%s] %s\n", std::string(ToString(entry.level)).c_str(), entry.message.c_str());
    if (!entry.stackTrace.empty())
        std::fprintf(m_File, "%s", entry.stackTrace.c_str());
    std::fflush(m_File);
}

void CapturingLogSink::Write(const LogEntry& entry)
{
    std::lock_guard lock(m_Mutex);
    m_Entries.push_back(entry);
}

std::vector<LogEntry> CapturingLogSink::Entries() const
{
    // The copy is made under the lock, so the caller can walk it while other threads log.
    std::lock_guard lock(m_Mutex);
    return m_Entries;
}

void CapturingLogSink::Clear()
{
    std::lock_guard lock(m_Mutex);
    m_Entries.clear();
}

} // namespace engine
