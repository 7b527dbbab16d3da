#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace zentu
{

// What the game was asked to do on its command line; see UsageText() for the meaning of each option.
struct CommandLineOptions
{
    bool headless = false;
    bool realtime = false;
    bool autoplay = false;
    bool help = false;
    std::optional<std::string> serverUrl;
    std::optional<std::string> dataDir;
    std::optional<std::string> contentDir;
    std::optional<std::string> logFile;
    std::optional<std::string> settingsFile;
    std::optional<std::string> screenshotFile;
    std::optional<std::string> sceneName; // loaded after the core scene
    std::optional<double> screenshotAtSeconds;
    std::optional<double> seconds; // run length in unscaled seconds
    std::optional<std::int64_t> frames; // run length in frames
};

struct CommandLineResult
{
    std::optional<CommandLineOptions> options; // none when the line was refused
    std::string error; // why it was refused
};

// Reads the arguments after the program name. Numbers are read the same way whatever the locale.
[[nodiscard]] CommandLineResult ParseCommandLine(std::span<const std::string_view> arguments);
[[nodiscard]] std::string UsageText();

} // namespace zentu
