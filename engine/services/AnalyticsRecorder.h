/*
 * Stands in for four analytics interfaces with one object whose public fields are both the
 * controls and the log. A test sets status, throwOnSend and appLinkResult first, runs the code
 * under test, then reads the lists and counters. Parameter maps are copied during the call, so a
 * record outlives the caller's map. Each kind of call has its own list, so the order between calls
 * of different kinds is not kept. The social start takes two steps: Initialize stores the
 * callbacks, and CompleteSocialInit and ChangeFocus call them later.
 */
#pragma once

#include "engine/services/AnalyticsDestinations.h"

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace engine
{

// Every destination at once, in memory, for tests: each call is kept in the order made. The engine's service
// answers `status` (or throws when `throwOnSend`); the social SDK initialises when told to (CompleteSocialInit).
class AnalyticsRecorder final : public IEngineAnalytics,
                                public IAttribution,
                                public ICrashReportEvents,
                                public ISocialSdk
{
public:
    struct Event
    {
        std::string name;
        std::optional<AnalyticsParameters> parameters; // none: sent without a map
    };
    struct AppEvent
    {
        std::string name;
        std::optional<float> valueToSum;
        std::optional<AnalyticsParameters> parameters;
    };

    AnalyticsStatus status = AnalyticsStatus::Ok;
    bool throwOnSend = false;

    std::vector<Event> engineEvents;
    std::vector<AttributionEvent> attributionEvents;
    std::vector<IdentityLink> identityLinks;
    std::vector<Event> crashReportEvents;
    std::vector<AppEvent> socialEvents;
    int activations = 0;
    int appLinkFetches = 0;

    AnalyticsStatus SendCustomEvent(std::string_view name, const AnalyticsParameters* parameters) override
    {
        // The throw comes before the recording, so an event that failed this way is missing from
        // engineEvents.
        if (throwOnSend)
            throw std::runtime_error("the analytics service is not running");
        engineEvents.push_back({std::string(name), Copy(parameters)});
        // The event is recorded whatever the answer, so a test that sets TooManyRequests still
        // finds it in the list.
        return status;
    }
    void Send(const AttributionEvent& event) override { attributionEvents.push_back(event); }
    void SetIdentityLink(const IdentityLink& link) override { identityLinks.push_back(link); }
    void LogCustomEvent(std::string_view name, const AnalyticsParameters* parameters) override
    {
        crashReportEvents.push_back({std::string(name), Copy(parameters)});
    }

    void Initialize(InitComplete onInitComplete, FocusChanged onFocusChanged) override
    {
        // Neither callback runs here, and a second call replaces both.
        m_OnInitComplete = std::move(onInitComplete);
        m_OnFocusChanged = std::move(onFocusChanged);
    }
    [[nodiscard]] bool IsInitialized() const override { return m_SocialInitialized; }
    void ActivateApp() override { ++activations; }
    void FetchDeferredAppLink(AppLinkFetched onFetched) override
    {
        ++appLinkFetches;
        // The answer arrives before this method returns, so appLinkResult must be set before the
        // fetch.
        if (onFetched)
            onFetched(appLinkResult);
    }
    void LogAppEvent(std::string_view name, std::optional<float> valueToSum,
                     const AnalyticsParameters* parameters) override
    {
        socialEvents.push_back({std::string(name), valueToSum, Copy(parameters)});
    }

    // What the deferred app link fetch answers.
    AppLinkResult appLinkResult;
    // The SDK finishes starting (succeeded or not) and calls the init-complete callback it was given, if any.
    void CompleteSocialInit(bool succeeded)
    {
        // Set before the callback, so a callback that asks IsInitialized sees the outcome. The
        // callback stays stored, and completing twice calls it twice.
        m_SocialInitialized = succeeded;
        if (m_OnInitComplete)
            m_OnInitComplete();
    }
    // Changes the flag alone, without calling the init-complete callback.
    void SetSocialInitialized(bool initialized) { m_SocialInitialized = initialized; }
    // Judged by the stored callback, so an Initialize with an empty one leaves this false.
    [[nodiscard]] bool SocialInitRequested() const { return static_cast<bool>(m_OnInitComplete); }
    void ChangeFocus(bool shown)
    {
        if (m_OnFocusChanged)
            m_OnFocusChanged(shown);
    }

private:
    // Keeps a null map apart from an empty one: null gives no value, an empty map gives a value
    // with zero entries.
    static std::optional<AnalyticsParameters> Copy(const AnalyticsParameters* parameters)
    {
        return parameters ? std::optional<AnalyticsParameters>(*parameters) : std::nullopt;
    }

    bool m_SocialInitialized = false;
    InitComplete m_OnInitComplete;
    FocusChanged m_OnFocusChanged;
};

} // namespace engine
