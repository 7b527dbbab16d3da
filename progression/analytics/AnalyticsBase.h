#pragma once

#include "engine/services/AnalyticsValue.h"

#include <cstdint>
#include <string>
#include <utility>

namespace zentu
{

class AnalyticsManager;

// Where an analytics event goes: a set of destinations, OR-ed together.
enum class AnalyticSites : std::int32_t
{
    None = 0,
    EngineAnalytics = 1, // the engine's analytics service
    Kochava = 2, // the install-attribution service
    Answer = 4, // the crash-report service's custom events
    Facebook = 8, // the social network's app events
    AWS = 16, // a cloud analytics service nothing sends to
    All = 31,
    FullEvents = 21, // EngineAnalytics, Answer and AWS: every reporter's own events
    LightEvents = 10, // Kochava and Facebook: the one-time milestones
};

[[nodiscard]] constexpr AnalyticSites operator|(AnalyticSites a, AnalyticSites b)
{
    return static_cast<AnalyticSites>(static_cast<std::int32_t>(a) | static_cast<std::int32_t>(b));
}

[[nodiscard]] constexpr bool HasSite(AnalyticSites sites, AnalyticSites site)
{
    return (static_cast<std::int32_t>(sites) & static_cast<std::int32_t>(site)) != 0;
}

// Base of every reporter: its next event's name and the one parameter map it fills and sends again and again, so an
// entry stays until the reporter removes it or clears the map.
class AnalyticsBase
{
public:
    virtual ~AnalyticsBase() = default;
    AnalyticsBase(const AnalyticsBase&) = delete;
    AnalyticsBase& operator=(const AnalyticsBase&) = delete;

    AnalyticsManager* manager = nullptr; // set by the manager right after making the reporter

    [[nodiscard]] const std::string& eventName() const { return m_EventName; }
    void eventName(std::string name) { m_EventName = std::move(name); }
    [[nodiscard]] const engine::AnalyticsParameters& parameters() const { return m_Parameters; }

    [[nodiscard]] virtual AnalyticSites useForSites() const { return AnalyticSites::FullEvents; }
    // Sends eventName with the map to useForSites.
    virtual void ReportEvent();

protected:
    AnalyticsBase() = default;

    // Sends a one-time milestone unless its flag (an integer under the event's name in the preferences store) is
    // already 1, then sets the flag and saves the store. True when it was sent.
    bool ReportOnce(const std::string& milestone, const engine::AnalyticsParameters* parameters);

    engine::AnalyticsParameters m_Parameters;

private:
    std::string m_EventName = "empty";
};

} // namespace zentu
