#pragma once

#include "engine/base/Log.h"

#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

namespace engine
{

// Prints warnings and errors to standard error and the rest to standard output, one line each.
class ConsoleLogSink final : public ILogSink
{
public:
    explicit ConsoleLogSink(LogLevel minimumLevel = LogLevel::Log);
    void Write(const LogEntry& entry) override;

private:
    LogLevel m_MinimumLevel;
    std::mutex m_Mutex;
};

// Appends every line, with its level and stack text, to a file; flushed after each line so a crash loses nothing.
class FileLogSink final : public ILogSink
{
public:
    explicit FileLogSink(const std::string& path);
    ~FileLogSink() override;
    FileLogSink(const FileLogSink&) = delete;
    FileLogSink& operator=(const FileLogSink&) = delete;

    [[nodiscard]] bool IsOpen() const { return m_File != nullptr; }
    void Write(const LogEntry& entry) override;

private:
    std::mutex m_Mutex;
    std::FILE* m_File = nullptr;
};

// Keeps every line in memory; for tests and in-game viewers.
class CapturingLogSink final : public ILogSink
{
public:
    void Write(const LogEntry& entry) override;

    [[nodiscard]] std::vector<LogEntry> Entries() const;
    void Clear();

private:
    mutable std::mutex m_Mutex;
    std::vector<LogEntry> m_Entries;
};

} // namespace engine
