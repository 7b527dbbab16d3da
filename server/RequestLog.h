#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zentu::server
{

// What one request's log line says.
struct RequestLogEntry
{
    std::string action; // the game action, or the path of any other request
    std::string playerId = "-";
    std::optional<std::int64_t> replyId; // the reply's "id"; none when the reply has none or nothing was sent
    std::string error; // the refusal's code, if any
    double milliseconds = 0.0; // from the whole request read to the reply ready
    std::vector<std::string> notes; // "rule: ..." notes and the transport's own; never a secret
};

// The server's log: one line per request, and the start and stop messages, to stdout and to the --log file.
// Thread-safe; every line is flushed as it is written, so an operator or a test sees it at once.
class RequestLog final
{
public:
    explicit RequestLog(bool toConsole = true);
    ~RequestLog();
    RequestLog(const RequestLog&) = delete;
    RequestLog& operator=(const RequestLog&) = delete;

    // Appends to the file from now on; false with error set when it cannot be opened for writing.
    [[nodiscard]] bool OpenFile(const std::string& path, std::string& error);

    void Write(const RequestLogEntry& entry);
    void WriteLine(std::string_view text);

    // "2025-01-01T12:00:00.123Z getplayerdata p-000001 id=1 2.5ms | rule: ...". Control characters from outside
    // text are replaced, so that no request can forge a line of its own.
    [[nodiscard]] static std::string Format(const RequestLogEntry& entry, std::chrono::system_clock::time_point at);

private:
    std::mutex m_Mutex;
    bool m_ToConsole = true;
    std::FILE* m_File = nullptr;
};

} // namespace zentu::server
