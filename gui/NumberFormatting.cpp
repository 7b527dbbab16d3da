#include "gui/NumberFormatting.h"

#include "engine/base/Log.h"

#include <cmath>
#include <optional>
#include <string_view>
#include <utility>

namespace zentu
{

namespace
{

// One value in one of the fixed formats below. They all apply to the types given to them, so the formatter has no
// reason to refuse; should it ever, the text is empty and the error says which format.
std::string Write(const engine::FormatArg& value, std::string_view format, const engine::NumberLocale& locale)
{
    std::optional<std::string> text = engine::TryFormatValue(value, format, locale);
    if (!text)
    {
        ENGINE_LOG_ERROR("Number formatting: the format '", format, "' did not apply to its number");
        return {};
    }
    return std::move(*text);
}

std::string WithPlus(bool positive, std::string text)
{
    return positive ? "+" + text : text;
}

// The fraction times 1000, truncated toward zero, in single precision (0.29 gives 290, as in float). Truncating in
// float gives what converting to an integer would for every value an integer holds, and leaves the others as they
// are (infinities, NaN, huge values) instead of converting them, which would be undefined.
float PerMille(float fraction)
{
    const float perMille = std::trunc(fraction * 1000.0f);
    // A truncated -0.4 is 0, not -0: an integer has no negative zero.
    return perMille == 0.0f ? 0.0f : perMille;
}

} // namespace

std::string NumberFormatting::Format(int number, const engine::NumberLocale& locale)
{
    return Write(number, "", locale);
}

std::string NumberFormatting::Format(float number, const engine::NumberLocale& locale)
{
    return Write(number, "", locale);
}

std::string NumberFormatting::FormatRoundTwoDecimals(float number, const engine::NumberLocale& locale)
{
    return Write(number, "#.##", locale);
}

std::string NumberFormatting::FormatSigned(int number, const engine::NumberLocale& locale)
{
    return WithPlus(number > 0, Format(number, locale));
}

std::string NumberFormatting::FormatSigned(float number, const engine::NumberLocale& locale)
{
    return WithPlus(number > 0.0f, Format(number, locale));
}

std::string NumberFormatting::FormatSignedRounded(float number, const engine::NumberLocale& locale)
{
    return WithPlus(number > 0.0f, Write(number, "0.##", locale));
}

std::string NumberFormatting::FormatPercent(float number, const engine::NumberLocale& locale)
{
    return Format(PerMille(number) / 10.0f, locale) + "%";
}

std::string NumberFormatting::FormatPercent(int number, const engine::NumberLocale& locale)
{
    return Format(number, locale) + "%";
}

std::string NumberFormatting::FormatSignedPercent(float number, const engine::NumberLocale& locale)
{
    const float perMille = PerMille(number);
    return WithPlus(perMille > 0.0f, Format(perMille / 10.0f, locale) + "%");
}

std::string NumberFormatting::FormatSignedPercent(int number, const engine::NumberLocale& locale)
{
    return WithPlus(number > 0, FormatPercent(number, locale));
}

std::string NumberFormatting::FormatCountdown(int seconds, const engine::NumberLocale& locale)
{
    const int minutes = seconds / 60;
    const int secondsLeft = seconds - 60 * minutes;
    return Write(minutes, "D2", locale) + ":" + Write(secondsLeft, "D2", locale);
}

std::string NumberFormatting::FormatN1(float number, const engine::NumberLocale& locale)
{
    return Write(number, "N1", locale);
}

std::string NumberFormatting::Format00(float number, const engine::NumberLocale& locale)
{
    return Write(number, "#0.0", locale);
}

std::string NumberFormatting::FormatP0(float number, const engine::NumberLocale& locale)
{
    return Write(number, "P0", locale);
}

} // namespace zentu
