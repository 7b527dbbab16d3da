#pragma once

#include "engine/async/TaskCompletionSource.h"
#include "engine/platform/IHttpClient.h"

#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine
{

/// A scripted IHttpClient for tests: it records every request and answers each with the next scripted outcome, in
/// the order both were queued, at the Pump that the outcome names; a cancelled request uses its outcome up. A
/// request with no outcome left waits, as a server that never answers would, until one is queued or it is
/// cancelled. Destroying it cancels what is pending, and a request made while it is destroyed ends cancelled at once.
/// None of the real client's url rules apply here: script the refusal a test needs.
class FakeHttpClient final : public IHttpClient
{
public:
    enum class Method
    {
        Get,
        Post,
    };

    // One request as it was made, and what became of it.
    struct Request
    {
        HttpRequestId id = 0;
        Method method = Method::Get;
        std::string url;
        HttpForm fields; // empty for a Get
        double timeoutSeconds = 0.0;
        std::shared_ptr<ICertificateHandler> certificateHandler; // as handed to Post; never called here
        bool done = false; // its result was delivered (cancelled ones included)
        bool cancelled = false;
    };

    FakeHttpClient() = default;
    ~FakeHttpClient() override;
    FakeHttpClient(const FakeHttpClient&) = delete;
    FakeHttpClient& operator=(const FakeHttpClient&) = delete;

    HttpTransfer Post(const std::string& url, const HttpForm& fields, double timeoutSeconds,
                      std::shared_ptr<ICertificateHandler> certificateHandler) override;
    HttpTransfer Get(const std::string& url, double timeoutSeconds) override;
    void Cancel(HttpRequestId id) override;
    void CancelAll() override;
    void Pump() override;

    // The next unanswered request gets this reply at the pumps-th Pump after both exist (at least the next one).
    void QueueReply(long status, std::string body, int pumps = 1);
    // The same, ending the request with a transport error, e.g. "Unknown Error (curl 7: Couldn't connect)".
    void QueueError(std::string error, int pumps = 1);
    // Sets what a running request's Progress() reads; ignored once it has finished.
    void SetProgress(HttpRequestId id, float fraction);

    // Every request made, oldest first.
    [[nodiscard]] const std::vector<Request>& Requests() const { return m_Requests; }
    [[nodiscard]] std::size_t PendingCount() const { return m_Pending.size(); }

private:
    struct Outcome
    {
        HttpResult result;
        int pumps = 1;
    };
    struct Pending
    {
        HttpRequestId id = 0;
        TaskCompletionSource<HttpResult> completion;
        std::shared_ptr<float> progress;
        std::optional<Outcome> outcome; // taken from the script when this request's turn came
    };

    HttpTransfer Add(Method method, const std::string& url, HttpForm fields, double timeoutSeconds,
                     std::shared_ptr<ICertificateHandler> certificateHandler);
    void Script(Outcome outcome);
    void MarkDone(HttpRequestId id, bool cancelled);

    std::vector<Request> m_Requests;
    std::deque<Pending> m_Pending; // oldest first
    std::deque<Outcome> m_Script; // outcomes no request has taken yet
    HttpRequestId m_NextId = 1;
    bool m_ShuttingDown = false;
};

} // namespace engine
