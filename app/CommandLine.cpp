/*
 * Turns the arguments into a CommandLineOptions, or into the message of the first refusal.
 * ParseCommandLine walks them once from left to right: switches set a bool, text options are found
 * through the TextOptions table, and numbers go through two strict parsers. Rules that tie two
 * options together are checked after the walk, so their order on the line does not matter. Nothing
 * is printed and no path or URL is checked here; that is left to the caller.
 */
#include "app/CommandLine.h"

#include <charconv>
#include <cmath>
#include <system_error>

namespace zentu
{

namespace
{

std::optional<double> ParsePositiveNumber(std::string_view text)
{
    double value = 0.0;
    // from_chars stops at the first character it cannot use, so "5s" gives 5 with end before the
    // "s" and is refused by the end check. It also accepts "inf" and "nan" without an error, hence
    // isfinite.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value) || value <= 0.0)
        return std::nullopt;
    return value;
}

std::optional<std::int64_t> ParsePositiveInteger(std::string_view text)
{
    std::int64_t value = 0;
    // "2.5" stops at the dot and a number too large for 64 bits sets error, so both are refused.
    // Application::Run passes 0 for a limit that was not given, so a 0 from the user must not get
    // through.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value <= 0)
        return std::nullopt;
    return value;
}

// Options that take one non-empty text value.
struct TextOption
{
    std::string_view flag;
    // A pointer to member lets one branch of the parser fill whichever field the matching row
    // names.
    std::optional<std::string> CommandLineOptions::*member;
    const char* what;
};

// A new text option needs a field, a row here and a line in UsageText, but no new branch in the
// parser.
constexpr TextOption TextOptions[] = {
    {"--server", &CommandLineOptions::serverUrl, "a URL"},
    {"--data-dir", &CommandLineOptions::dataDir, "a folder"},
    {"--content", &CommandLineOptions::contentDir, "a folder"},
    {"--log", &CommandLineOptions::logFile, "a file"},
    {"--settings", &CommandLineOptions::settingsFile, "a file"},
    {"--screenshot", &CommandLineOptions::screenshotFile, "a file"},
    {"--scene", &CommandLineOptions::sceneName, "a scene name"},
};

const TextOption* FindTextOption(std::string_view flag)
{
    for (const TextOption& option : TextOptions)
    {
        if (option.flag == flag)
            return &option;
    }
    return nullptr;
}

CommandLineResult Refuse(std::string error)
{
    return {std::nullopt, std::move(error)};
}

} // namespace

CommandLineResult ParseCommandLine(std::span<const std::string_view> arguments)
{
    CommandLineOptions options;
    for (std::size_t i = 0; i < arguments.size(); ++i)
    {
        const std::string_view argument = arguments[i];
        // Advances i past the value, so the loop does not read it as an option. The next argument
        // is taken whatever it looks like: "--log --headless" logs to a file named "--headless"
        // and leaves headless off.
        const auto value = [&]() -> std::optional<std::string_view> {
            if (i + 1 >= arguments.size())
                return std::nullopt;
            return arguments[++i];
        };
        const auto text = [&](std::optional<std::string>& into) -> bool {
            const auto next = value();
            if (!next || next->empty())
                return false;
            into = std::string(*next);
            return true;
        };

        // --help does not end the walk, so an unknown option after it still refuses the line. A
        // repeated option overwrites its earlier value.
        if (argument == "--headless")
            options.headless = true;
        else if (argument == "--realtime")
            options.realtime = true;
        else if (argument == "--autoplay")
            options.autoplay = true;
        else if (argument == "--help" || argument == "-h")
            options.help = true;
        else if (const TextOption* option = FindTextOption(argument))
        {
            if (!text(options.*(option->member)))
                return Refuse(std::string(option->flag) + " needs " + option->what);
        }
        else if (argument == "--at")
        {
            const auto next = value();
            // A missing value and a malformed one both end as nullopt, so one check covers them.
            options.screenshotAtSeconds = next ? ParsePositiveNumber(*next) : std::nullopt;
            if (!options.screenshotAtSeconds)
                return Refuse("--at needs a number of seconds above 0");
        }
        else if (argument == "--seconds")
        {
            const auto next = value();
            options.seconds = next ? ParsePositiveNumber(*next) : std::nullopt;
            if (!options.seconds)
                return Refuse("--seconds needs a number of seconds above 0");
        }
        else if (argument == "--frames")
        {
            const auto next = value();
            options.frames = next ? ParsePositiveInteger(*next) : std::nullopt;
            if (!options.frames)
                return Refuse("--frames needs a whole number above 0");
        }
        else
            return Refuse("unknown option '" + std::string(argument) + "'");
    }

    if (options.seconds && options.frames)
        return Refuse("--seconds and --frames cannot be given together");
    // Unequal means just one of the two was given.
    if (options.screenshotFile.has_value() != options.screenshotAtSeconds.has_value())
        return Refuse("--screenshot and --at go together");
    return {options, {}};
}

std::string UsageText()
{
    return "Usage: zentu [--headless] [--server URL] [--data-dir DIR] [--content DIR]\n"
           "             [--seconds N | --frames N] [--realtime] [--autoplay] [--log FILE]\n"
           "             [--screenshot FILE --at SECONDS] [--settings FILE] [--scene NAME]\n"
           "\n"
           "  --headless           run without a window (also the case when no display is there)\n"
           "  --frames N           stop after N frames\n"
           "  --seconds N          stop after N seconds of unscaled game time\n"
           "  --realtime           headless frames follow the real clock instead of a fixed 1/60 s\n"
           "  --log FILE           append every log line to FILE\n"
           "  --server URL         game server to talk to\n"
           "  --data-dir DIR       folder for saved data (default $XDG_DATA_HOME/zentu)\n"
           "  --content DIR        content folder (default: the shipped content)\n"
           "  --settings FILE      application settings file\n"
           "  --autoplay           let the game play itself\n"
           "  --screenshot FILE --at SECONDS   save a picture of the window at that time\n"
           "  --scene NAME         load that scene of the content after the core scene (the demo: DemoStart)\n"
           "  --help               show this text\n";
}

} // namespace zentu
