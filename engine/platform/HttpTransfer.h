#pragma once

#include "engine/async/Task.h"
#include "engine/platform/HttpResult.h"

#include <cstdint>
#include <memory>
#include <utility>

namespace engine
{

// Names one request to its client, for Cancel; 0 names none.
using HttpRequestId = std::uint64_t;

/// One request handed to an IHttpClient: the id to cancel it by, the task that completes with its result, and the
/// fraction of the reply received so far. Copies share the same request; awaiting the transfer awaits its result.
class HttpTransfer final
{
public:
    HttpTransfer() = default;
    HttpTransfer(HttpRequestId id, Task<HttpResult> result, std::shared_ptr<const float> progress)
        : m_Id(id)
        , m_Result(std::move(result))
        , m_Progress(std::move(progress))
    {
    }

    [[nodiscard]] HttpRequestId Id() const { return m_Id; }
    // Completes from the client's Pump (or at once from Cancel); never faults.
    [[nodiscard]] const Task<HttpResult>& Result() const { return m_Result; }
    [[nodiscard]] bool IsDone() const { return m_Result.IsCompleted(); }
    // 0..1 of the reply body, updated at each Pump. Stays 0 while the reply's size is unknown (no Content-Length),
    // is 1 once a reply has been delivered, and keeps its last value when the transfer fails or is cancelled.
    [[nodiscard]] float Progress() const { return m_Progress != nullptr ? *m_Progress : 0.0f; }

    [[nodiscard]] Task<HttpResult>::Awaiter operator co_await() const { return m_Result.operator co_await(); }

private:
    HttpRequestId m_Id = 0;
    Task<HttpResult> m_Result;
    std::shared_ptr<const float> m_Progress;
};

} // namespace engine
