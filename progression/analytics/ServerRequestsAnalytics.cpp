/*
 * Gathers the duration of each finished server request under its name and sends them in batches, a
 * full or repeating batch going out through ReportEvent.
 */
#include "progression/analytics/ServerRequestsAnalytics.h"

#include "core/EventAggregator.h"
#include "core/server/RequestDoneEvent.h"

namespace zentu
{

ServerRequestsAnalytics::ServerRequestsAnalytics(EventAggregator& eventAggregator)
{
    eventName("request_times");
    m_Subscription = eventAggregator.GetEvent<RequestDoneEvent>().Subscribe(
        [this](const RequestDoneEvent& done) { OnServerRequestDone(done); });
}

void ServerRequestsAnalytics::ReportEvent()
{
    AnalyticsBase::ReportEvent();
    m_Parameters.Clear();
}

void ServerRequestsAnalytics::OnServerRequestDone(const RequestDoneEvent& done)
{
    // The held batch goes first, because a map holds one duration per name and this one would
    // collide.
    if (m_Parameters.Contains(done.requestName))
        ReportEvent();
    m_Parameters.Add(done.requestName, done.requestDuration);
    if (m_Parameters.size() >= MaxHeldRequests)
        ReportEvent();
}

} // namespace zentu
