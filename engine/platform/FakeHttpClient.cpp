/*
 * Stands in for a network client by pairing recorded requests with scripted outcomes. A request
 * takes the oldest waiting outcome when it is added, and an outcome queued later goes to the
 * oldest pending request without one, so either side may come first. Pump counts outcomes down and
 * completes those that are due, while the cancel calls complete requests at once. Completing a
 * request can resume its awaiter in place, and that code may call back in here, so lists and
 * records are updated before a result goes out.
 */
#include "engine/platform/FakeHttpClient.h"

#include <algorithm>
#include <utility>

namespace engine
{

FakeHttpClient::~FakeHttpClient()
{
    // Must come before CancelAll: a request made by an awaiter resumed there then ends inside Add
    // instead of joining a list that is about to go away.
    m_ShuttingDown = true;
    CancelAll();
}

HttpTransfer FakeHttpClient::Post(const std::string& url, const HttpForm& fields, double timeoutSeconds,
                                  std::shared_ptr<ICertificateHandler> certificateHandler)
{
    return Add(Method::Post, url, fields, timeoutSeconds, std::move(certificateHandler));
}

HttpTransfer FakeHttpClient::Get(const std::string& url, double timeoutSeconds)
{
    return Add(Method::Get, url, {}, timeoutSeconds, nullptr);
}

HttpTransfer FakeHttpClient::Add(Method method, const std::string& url, HttpForm fields, double timeoutSeconds,
                                 std::shared_ptr<ICertificateHandler> certificateHandler)
{
    const HttpRequestId id = m_NextId++;
    m_Requests.push_back(
        Request{id, method, url, std::move(fields), timeoutSeconds, std::move(certificateHandler), false, false});
    if (m_ShuttingDown)
    {
        // Made by an awaiter that the destructor's cancellations resumed in place: as with the real client it ends
        // at once, since nothing would ever finish it once the fake is gone.
        MarkDone(id, true);
        return HttpTransfer(id, FromResult(HttpResult::Cancelled()), std::make_shared<float>(0.0f));
    }
    Pending& pending = m_Pending.emplace_back();
    pending.id = id;
    pending.progress = std::make_shared<float>(0.0f);
    if (!m_Script.empty())
    {
        pending.outcome = std::move(m_Script.front());
        m_Script.pop_front();
    }
    return HttpTransfer(id, pending.completion.GetTask(), pending.progress);
}

void FakeHttpClient::QueueReply(long status, std::string body, int pumps)
{
    Script(Outcome{HttpResult::Delivered(status, std::move(body)), pumps});
}

void FakeHttpClient::QueueError(std::string error, int pumps)
{
    Script(Outcome{HttpResult::Failed(std::move(error)), pumps});
}

void FakeHttpClient::Script(Outcome outcome)
{
    // Results come only from Pump, as with the real client.
    outcome.pumps = std::max(outcome.pumps, 1);
    for (Pending& pending : m_Pending)
    {
        if (!pending.outcome)
        {
            pending.outcome = std::move(outcome);
            return;
        }
    }
    // Reached only when every pending request has its outcome, so m_Script never holds one while a
    // request waits without.
    m_Script.push_back(std::move(outcome));
}

void FakeHttpClient::SetProgress(HttpRequestId id, float fraction)
{
    for (Pending& pending : m_Pending)
    {
        if (pending.id == id)
            *pending.progress = std::clamp(fraction, 0.0f, 1.0f);
    }
}

void FakeHttpClient::Cancel(HttpRequestId id)
{
    const auto found =
        std::find_if(m_Pending.begin(), m_Pending.end(), [id](const Pending& pending) { return pending.id == id; });
    if (found == m_Pending.end())
        return;
    // An outcome it had taken is used up with it, so the script keeps its order for the requests after it.
    Pending pending = std::move(*found);
    // Removed before the completion below, since a resumed awaiter may add or cancel requests and
    // so invalidate the iterator.
    m_Pending.erase(found);
    MarkDone(id, true);
    pending.completion.TrySetResult(HttpResult::Cancelled());
}

void FakeHttpClient::CancelAll()
{
    // Taking the whole list first keeps the loops below apart from requests that resumed awaiters
    // add; outside destruction those stay pending and are not cancelled by this call.
    std::deque<Pending> pending = std::move(m_Pending);
    m_Pending.clear();
    for (Pending& each : pending)
        MarkDone(each.id, true);
    for (Pending& each : pending)
        each.completion.TrySetResult(HttpResult::Cancelled());
}

void FakeHttpClient::Pump()
{
    std::vector<Pending> due;
    for (auto it = m_Pending.begin(); it != m_Pending.end();)
    {
        // Only a request that has its outcome is counted down: with pumps at 2, the first Pump
        // leaves 1 and the second reaches 0 and makes it due.
        if (it->outcome && --it->outcome->pumps <= 0)
        {
            due.push_back(std::move(*it));
            it = m_Pending.erase(it);
        }
        else
            ++it;
    }
    // All due requests are marked before the first result goes out, so an awaiter that reads
    // Requests() sees the whole batch as done.
    for (Pending& pending : due)
        MarkDone(pending.id, false);
    for (Pending& pending : due)
    {
        // A transport error leaves the progress where SetProgress last put it.
        if (pending.outcome->result.HasReply())
            *pending.progress = 1.0f;
        pending.completion.TrySetResult(std::move(pending.outcome->result));
    }
}

void FakeHttpClient::MarkDone(HttpRequestId id, bool cancelled)
{
    for (Request& request : m_Requests)
    {
        if (request.id == id)
        {
            request.done = true;
            request.cancelled = cancelled;
        }
    }
}

} // namespace engine
