/*
 * Registers a capturing sink with the engine's log for the lifetime of the object, so a test can
 * ask what was logged meanwhile. The queries scan the sink's entries afresh on each call and leave
 * them in place.
 */
#include "tests/support/CapturedLog.h"

namespace tests
{

CapturedLog::CapturedLog()
    : m_Sink(std::make_shared<engine::CapturingLogSink>())
    , m_Id(engine::Log::AddSink(m_Sink))
{
}

CapturedLog::~CapturedLog()
{
    engine::Log::RemoveSink(m_Id);
}

std::vector<std::string> CapturedLog::Messages(engine::LogLevel level) const
{
    std::vector<std::string> messages;
    for (const auto& entry : m_Sink->Entries())
    {
        if (entry.level == level)
            messages.push_back(entry.message);
    }
    return messages;
}

bool CapturedLog::Contains(engine::LogLevel level, std::string_view text) const
{
    for (const auto& entry : m_Sink->Entries())
    {
        // A case-sensitive substring match; an empty text matches any entry of that level.
        if (entry.level == level && entry.message.find(text) != std::string::npos)
            return true;
    }
    return false;
}

bool CapturedLog::HasProblems() const
{
    for (const auto& entry : m_Sink->Entries())
    {
        // Only these three levels count as problems.
        if (entry.level == engine::LogLevel::Error || entry.level == engine::LogLevel::Assert ||
            entry.level == engine::LogLevel::Exception)
            return true;
    }
    return false;
}

} // namespace tests
