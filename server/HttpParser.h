#pragma once

#include "server/HttpRequest.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace zentu::server
{

// Reads HTTP/1.0 and 1.1 requests off one connection's bytes, one after another (keep-alive and pipelining).
// Bodies come with Content-Length only. A request it cannot take leaves it failed, with the status and text of
// the reply to send before closing.
class HttpParser final
{
public:
    static constexpr std::size_t MaxHeadBytes = 16 * 1024; // request line and headers
    static constexpr std::size_t MaxBodyBytes = 1024 * 1024;

    enum class Progress
    {
        NeedMore,
        Complete,
        Failed,
    };

    void Append(std::string_view bytes);
    [[nodiscard]] Progress Parse();

    // True once for a request whose head asked for "100 Continue" while its body is still to come.
    [[nodiscard]] bool TakeContinueRequest();
    // The request that Parse() reported complete; parsing goes on with the bytes after it.
    [[nodiscard]] HttpRequest TakeRequest();

    // No byte of a next request has arrived yet.
    [[nodiscard]] bool IsIdle() const { return !m_HeadDone && m_Buffer.empty(); }
    [[nodiscard]] int FailureStatus() const { return m_FailureStatus; }
    [[nodiscard]] const std::string& FailureMessage() const { return m_FailureMessage; }
    // The path of the failed request when its head could be read, else empty.
    [[nodiscard]] const std::string& FailurePath() const { return m_Request.path; }

private:
    [[nodiscard]] Progress ParseHead();
    [[nodiscard]] Progress ParseRequestLine(std::string_view line);
    [[nodiscard]] Progress ParseHeaders(std::string_view lines);
    [[nodiscard]] Progress Fail(int status, std::string message);

    std::string m_Buffer; // bytes received and not yet taken into a request
    HttpRequest m_Request;
    std::size_t m_HeadScanned = 0; // bytes at the buffer's start searched for the head's end without finding it
    bool m_HeadDone = false;
    bool m_Complete = false;
    bool m_ContinueWanted = false;
    std::size_t m_BodyLength = 0;
    int m_FailureStatus = 0;
    std::string m_FailureMessage;
};

} // namespace zentu::server
