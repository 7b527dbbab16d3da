#pragma once

#include "engine/base/Log.h"
#include "engine/base/LogSinks.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tests
{

// Captures every log line written while it exists.
class CapturedLog final
{
public:
    CapturedLog();
    ~CapturedLog();
    CapturedLog(const CapturedLog&) = delete;
    CapturedLog& operator=(const CapturedLog&) = delete;

    [[nodiscard]] std::vector<engine::LogEntry> Entries() const { return m_Sink->Entries(); }
    // Messages of one level, in order.
    [[nodiscard]] std::vector<std::string> Messages(engine::LogLevel level) const;
    [[nodiscard]] bool Contains(engine::LogLevel level, std::string_view text) const;
    [[nodiscard]] bool ContainsWarning(std::string_view text) const
    {
        return Contains(engine::LogLevel::Warning, text);
    }
    [[nodiscard]] bool ContainsError(std::string_view text) const { return Contains(engine::LogLevel::Error, text); }
    // Any line at Error, Assert or Exception level.
    [[nodiscard]] bool HasProblems() const;
    void Clear() { m_Sink->Clear(); }

private:
    std::shared_ptr<engine::CapturingLogSink> m_Sink;
    engine::Log::SinkId m_Id;
};

} // namespace tests
