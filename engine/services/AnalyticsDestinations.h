#pragma once

#include "engine/services/AnalyticsValue.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace engine
{

// What the engine's analytics service answers to a custom event.
enum class AnalyticsStatus
{
    Ok,
    NotInitialized,
    Disabled,
    TooManyItems,
    SizeLimitReached,
    TooManyRequests,
    InvalidName,
};

[[nodiscard]] std::string_view ToString(AnalyticsStatus status);

// The engine's analytics service: custom events with their parameters. A parameter map may be absent (null).
class IEngineAnalytics
{
public:
    virtual ~IEngineAnalytics() = default;
    virtual AnalyticsStatus SendCustomEvent(std::string_view name, const AnalyticsParameters* parameters) = 0;
};

// One event of the install-attribution service: a name and values set as text, number or boolean, in order.
class AttributionEvent final
{
public:
    using Value = std::variant<std::string, double, bool>;

    explicit AttributionEvent(std::string name)
        : m_Name(std::move(name))
    {
    }

    void SetText(std::string key, std::string value) { m_Values.emplace_back(std::move(key), std::move(value)); }
    void SetNumber(std::string key, double value) { m_Values.emplace_back(std::move(key), value); }
    void SetBool(std::string key, bool value) { m_Values.emplace_back(std::move(key), value); }

    [[nodiscard]] const std::string& Name() const { return m_Name; }
    [[nodiscard]] const std::vector<std::pair<std::string, Value>>& Values() const { return m_Values; }

private:
    std::string m_Name;
    std::vector<std::pair<std::string, Value>> m_Values;
};

// The install-attribution service.
class IAttribution
{
public:
    using IdentityLink = std::vector<std::pair<std::string, std::string>>;

    virtual ~IAttribution() = default;
    virtual void Send(const AttributionEvent& event) = 0;
    // Links this install to the game's own ids ({"playerId": ...}).
    virtual void SetIdentityLink(const IdentityLink& link) = 0;
};

// The crash-report service's custom events.
class ICrashReportEvents
{
public:
    virtual ~ICrashReportEvents() = default;
    virtual void LogCustomEvent(std::string_view name, const AnalyticsParameters* parameters) = 0;
};

// The social network's SDK: its start, app activation, the deferred app link and app events.
class ISocialSdk
{
public:
    struct AppLinkResult
    {
        std::optional<std::string> error; // absent or empty: fetched
    };
    using InitComplete = std::function<void()>;
    // True when the game is shown, false when the SDK hides it.
    using FocusChanged = std::function<void(bool shown)>;
    using AppLinkFetched = std::function<void(const AppLinkResult& result)>;

    virtual ~ISocialSdk() = default;
    virtual void Initialize(InitComplete onInitComplete, FocusChanged onFocusChanged) = 0;
    [[nodiscard]] virtual bool IsInitialized() const = 0;
    virtual void ActivateApp() = 0;
    virtual void FetchDeferredAppLink(AppLinkFetched onFetched) = 0;
    virtual void LogAppEvent(std::string_view name, std::optional<float> valueToSum,
                             const AnalyticsParameters* parameters) = 0;
};

// The destinations that take nothing: every call does nothing, the engine's service answers Ok (a destination that
// is off is no failure to warn about) and the social SDK never becomes initialised (its init-complete callback is
// never called).
class NullAnalytics final : public IEngineAnalytics, public IAttribution, public ICrashReportEvents, public ISocialSdk
{
public:
    AnalyticsStatus SendCustomEvent(std::string_view, const AnalyticsParameters*) override
    {
        return AnalyticsStatus::Ok;
    }
    void Send(const AttributionEvent&) override {}
    void SetIdentityLink(const IdentityLink&) override {}
    void LogCustomEvent(std::string_view, const AnalyticsParameters*) override {}
    void Initialize(InitComplete, FocusChanged) override {}
    [[nodiscard]] bool IsInitialized() const override { return false; }
    void ActivateApp() override {}
    void FetchDeferredAppLink(AppLinkFetched) override {}
    void LogAppEvent(std::string_view, std::optional<float>, const AnalyticsParameters*) override {}
};

} // namespace engine
