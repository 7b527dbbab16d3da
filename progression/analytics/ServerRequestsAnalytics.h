#pragma once

#include "progression/analytics/AnalyticsBase.h"

#include "engine/async/Subscription.h"

#include <cstddef>

namespace zentu
{

class EventAggregator;
class RequestDoneEvent;

// Reports the server's response times as "request_times": one entry per request name, in seconds. The map is sent
// and started anew when a name comes again, and when it holds ten names. Names still held at the end of the run
// are never sent.
class ServerRequestsAnalytics final : public AnalyticsBase
{
public:
    static constexpr std::size_t MaxHeldRequests = 10;

    explicit ServerRequestsAnalytics(EventAggregator& eventAggregator);

    // The base send, then the map is cleared.
    void ReportEvent() override;
    void OnServerRequestDone(const RequestDoneEvent& done);

private:
    engine::Subscription m_Subscription;
};

} // namespace zentu
