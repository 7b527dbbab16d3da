/*
 * Formats a request's outcome as a single text line and writes it to the console, a file or both.
 * Write() stamps the entry with the current time, Format() builds the line without touching shared
 * state, and WriteLine() puts it out under the mutex that also guards the file handle.
 */
#include "server/RequestLog.h"

#include <cerrno>
#include <cstring>
#include <ctime>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zentu::server
{

namespace
{

// Replaces control bytes with '?', so a line break inside a value cannot start a new log line.
// Bytes above 0x7F pass unchanged, which keeps UTF-8 text whole.
void AppendPrintable(std::string& line, std::string_view text)
{
    for (const char c : text)
        line += static_cast<unsigned char>(c) < ' ' || c == 0x7F ? '?' : c;
}

} // namespace

RequestLog::RequestLog(bool toConsole)
    : m_ToConsole(toConsole)
{
}

RequestLog::~RequestLog()
{
    if (m_File != nullptr)
        std::fclose(m_File);
}

bool RequestLog::OpenFile(const std::string& path, std::string& error)
{
    // Made readable by its owner only: the log names players and what they did. A file that exists keeps its mode.
    const int descriptor = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, S_IRUSR | S_IWUSR);
    std::FILE* file = descriptor < 0 ? nullptr : ::fdopen(descriptor, "a");
    if (file == nullptr)
    {
        error = "cannot open the log file '" + path + "' for writing: " + std::strerror(errno);
        // When fdopen fails the descriptor is still ours to close. The message is built first,
        // because close may change errno.
        if (descriptor >= 0)
            ::close(descriptor);
        return false;
    }
    const std::lock_guard lock(m_Mutex);
    // The old file is closed only once the new one is open, so a failed call leaves the current
    // log in use.
    if (m_File != nullptr)
        std::fclose(m_File);
    m_File = file;
    return true;
}

void RequestLog::Write(const RequestLogEntry& entry)
{
    WriteLine(Format(entry, std::chrono::system_clock::now()));
}

void RequestLog::WriteLine(std::string_view text)
{
    // One lock spans both outputs, so lines never mix and have the same order in each. The text is
    // written as given; replacing control characters is up to Format().
    const std::lock_guard lock(m_Mutex);
    if (m_ToConsole)
    {
        std::fwrite(text.data(), 1, text.size(), stdout);
        std::fputc('\n', stdout);
        std::fflush(stdout);
    }
    if (m_File != nullptr)
    {
        std::fwrite(text.data(), 1, text.size(), m_File);
        std::fputc('\n', m_File);
        std::fflush(m_File);
    }
}

std::string RequestLog::Format(const RequestLogEntry& entry, std::chrono::system_clock::time_point at)
{
    // The time is split into whole seconds and a rest: 1700000000123 ms gives second 1700000000
    // and the tail ".123Z".
    const auto sinceEpoch = std::chrono::duration_cast<std::chrono::milliseconds>(at.time_since_epoch()).count();
    const std::time_t seconds = static_cast<std::time_t>(sinceEpoch / 1000);
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char stamp[40];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%S", &utc);
    char tail[48];
    std::snprintf(tail, sizeof tail, ".%03dZ", static_cast<int>(sinceEpoch % 1000));

    std::string line = stamp;
    line += tail;
    line += ' ';
    // A dash stands in for an empty value, so the columns keep their places.
    AppendPrintable(line, entry.action.empty() ? std::string_view("-") : std::string_view(entry.action));
    line += ' ';
    AppendPrintable(line, entry.playerId.empty() ? std::string_view("-") : std::string_view(entry.playerId));
    line += " id=";
    line += entry.replyId ? std::to_string(*entry.replyId) : std::string("-");
    if (!entry.error.empty())
    {
        line += " error=";
        AppendPrintable(line, entry.error);
    }
    char duration[32];
    std::snprintf(duration, sizeof duration, " %.1fms", entry.milliseconds);
    line += duration;
    for (const std::string& note : entry.notes)
    {
        line += " | ";
        AppendPrintable(line, note);
    }
    return line;
}

} // namespace zentu::server
