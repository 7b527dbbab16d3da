#pragma once

#include "engine/content/AppSettings.h"
#include "engine/services/AnalyticsDestinations.h"

#include <memory>
#include <string>
#include <string_view>

namespace engine
{

class DataFolder;
class JsonLinesFile;

// Every destination written to one file in the data folder, one JSON object a line, for an operator to read:
//   {"time":1735689600,"destination":"engineAnalytics","call":"customEvent","name":"session_start",
//    "parameters":{"player_id":"p-1",...}}
// "parameters" is null for an event without a map; numbers keep their kinds, booleans are true and false. The file
// (mode 0600) is appended to across runs; a line is written whole or, when the file cannot be written, not at all
// (the first failure is logged, the later ones are not). The social SDK initialises at once and has no app link.
class JsonLinesAnalytics final : public IEngineAnalytics,
                                 public IAttribution,
                                 public ICrashReportEvents,
                                 public ISocialSdk
{
public:
    static constexpr std::string_view FileName = "Analytics/events.jsonl";

    explicit JsonLinesAnalytics(const DataFolder& folder);
    ~JsonLinesAnalytics() override;
    JsonLinesAnalytics(const JsonLinesAnalytics&) = delete;
    JsonLinesAnalytics& operator=(const JsonLinesAnalytics&) = delete;

    AnalyticsStatus SendCustomEvent(std::string_view name, const AnalyticsParameters* parameters) override;
    void Send(const AttributionEvent& event) override;
    void SetIdentityLink(const IdentityLink& link) override;
    void LogCustomEvent(std::string_view name, const AnalyticsParameters* parameters) override;
    void Initialize(InitComplete onInitComplete, FocusChanged onFocusChanged) override;
    [[nodiscard]] bool IsInitialized() const override { return m_SocialInitialized; }
    void ActivateApp() override;
    void FetchDeferredAppLink(AppLinkFetched onFetched) override;
    void LogAppEvent(std::string_view name, std::optional<float> valueToSum,
                     const AnalyticsParameters* parameters) override;

private:
    std::unique_ptr<JsonLinesFile> m_File;
    bool m_SocialInitialized = false;
};

// The destinations of a run as the settings turn them on: those on write to the data folder's analytics file, the
// others take nothing. Made once at start-up; outlives everything that sends.
class AnalyticsServices final
{
public:
    AnalyticsServices(const AppSettings::AnalyticsDestinations& on, const DataFolder& folder);
    ~AnalyticsServices();

    [[nodiscard]] IEngineAnalytics& EngineAnalytics() const { return *m_EngineAnalytics; }
    [[nodiscard]] IAttribution& Attribution() const { return *m_Attribution; }
    [[nodiscard]] ICrashReportEvents& CrashReports() const { return *m_CrashReports; }
    [[nodiscard]] ISocialSdk& Social() const { return *m_Social; }

private:
    NullAnalytics m_Null;
    std::unique_ptr<JsonLinesAnalytics> m_File; // none when every destination is off
    IEngineAnalytics* m_EngineAnalytics;
    IAttribution* m_Attribution;
    ICrashReportEvents* m_CrashReports;
    ISocialSdk* m_Social;
};

} // namespace engine
