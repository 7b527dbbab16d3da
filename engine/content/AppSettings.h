#pragma once

#include "engine/math/Rect.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine
{

/// The application's authored settings: the game servers it may talk to, the one it talks to, its version, the
/// guest registration password and, on the desktop, a safe area. Read once at start-up from "Settings/App.json" under the content root or from the
/// file given with --settings; the server module builds its environment and version assets from it.
/// It holds a secret (guestPassword): nothing here prints it, and it must never reach the log.
struct AppSettings
{
    struct Environment
    {
        std::string name; // keys the stored login
        std::string url; // http(s)://host[:port][/path]; plain http only for a loopback host
        bool isProduction = false;
        bool isLocalhost = false;
    };

    std::vector<Environment> environments; // at least one; names unique
    std::string currentEnvironment; // names one of environments
    std::string clientVersion; // "0.1.0": digits, letters, '.', '_' and '-', so it can form a path segment
    std::string guestPassword; // secret: sent only in "register"
    std::string pinnedCertificatePem; // empty: no pinning (https only)
    std::string assetBundleServerUrl; // http(s), ends in "/"
    // The desktop's stand-in for a phone's cut-outs: "safeArea": [x, y, width, height] in screen pixels from the
    // bottom-left, the part of the window the interface keeps its controls in. None: the whole window.
    std::optional<Rect> safeArea;

    // Which analytics destinations are on (member "analytics", optional; each flag false when left out). A
    // destination that is on is written to the analytics file in the data folder; one that is off gets nothing.
    struct AnalyticsDestinations
    {
        bool engineAnalytics = false; // the engine's analytics service
        bool attribution = false; // the install-attribution service
        bool crashReports = false; // the crash-report service's custom events
        bool socialNetwork = false; // the social network's app events
    };
    AnalyticsDestinations analytics;

    // The environment named by currentEnvironment; null only for settings not made by the reader.
    [[nodiscard]] const Environment* CurrentEnvironment() const;
    [[nodiscard]] Environment* CurrentEnvironment();
};

struct AppSettingsReadResult
{
    std::optional<AppSettings> settings;
    // Empty on success; else one line naming the file, the member or JSON position and what is wrong (never the
    // value of a secret).
    std::string error;
};

// Where the settings file sits under the content root.
inline constexpr std::string_view AppSettingsPath = "Settings/App.json";

[[nodiscard]] AppSettingsReadResult ReadAppSettings(const std::filesystem::path& file);
// The same for text already read; fileLabel names it in the error.
[[nodiscard]] AppSettingsReadResult ParseAppSettings(std::string_view text, std::string_view fileLabel);

} // namespace engine
