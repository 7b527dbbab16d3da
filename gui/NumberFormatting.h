#pragma once

#include "engine/serial/CompositeFormat.h"

#include <string>

namespace zentu
{

// The texts of the numbers shown to the player: levels, prices, counts, stats, rewards, percentages, countdowns.
// Stateless. Every operation writes with the number conventions it is given, by default the invariant ones the
// game uses ("." for decimals, "," for groups, a leading "-", "n%"), through the engine's composite formatter:
// floats are first taken to their 7 most significant digits, then rounded halves away from zero.
class NumberFormatting final
{
public:
    NumberFormatting() = delete;

    // "{0}": the integer in decimal.
    [[nodiscard]] static std::string Format(int number,
                                            const engine::NumberLocale& locale = engine::InvariantNumberLocale());
    // "{0}": at most 7 significant digits, no trailing zeros (2.5 gives "2.5", 3 gives "3").
    [[nodiscard]] static std::string Format(float number,
                                            const engine::NumberLocale& locale = engine::InvariantNumberLocale());
    // "{0:#.##}": at most two decimals and no integer digit for a 0 integer part (0.5 gives ".5", 0 gives "").
    [[nodiscard]] static std::string
    FormatRoundTwoDecimals(float number, const engine::NumberLocale& locale = engine::InvariantNumberLocale());
    // A plus sign before numbers above 0 only: 5 gives "+5", 0 gives "0".
    [[nodiscard]] static std::string FormatSigned(int number,
                                                  const engine::NumberLocale& locale = engine::InvariantNumberLocale());
    [[nodiscard]] static std::string FormatSigned(float number,
                                                  const engine::NumberLocale& locale = engine::InvariantNumberLocale());
    // "{0:0.##}" with a plus sign when above 0: 0.001 gives "+0", -1.256 gives "-1.26".
    [[nodiscard]] static std::string
    FormatSignedRounded(float number, const engine::NumberLocale& locale = engine::InvariantNumberLocale());
    // A fraction as a percentage with at most one decimal, truncated: 0.9999 gives "99.9%".
    [[nodiscard]] static std::string
    FormatPercent(float number, const engine::NumberLocale& locale = engine::InvariantNumberLocale());
    // A percentage as it is: 15 gives "15%".
    [[nodiscard]] static std::string
    FormatPercent(int number, const engine::NumberLocale& locale = engine::InvariantNumberLocale());
    // As FormatPercent, with a plus sign when the truncated per-mille value is above 0 (0.0004 gives "0%").
    [[nodiscard]] static std::string
    FormatSignedPercent(float number, const engine::NumberLocale& locale = engine::InvariantNumberLocale());
    [[nodiscard]] static std::string
    FormatSignedPercent(int number, const engine::NumberLocale& locale = engine::InvariantNumberLocale());
    // "{0:D2}:{1:D2}" of whole minutes and the seconds left, with no wrap: 75 gives "01:15", 6000 gives "100:00".
    // A negative count gives texts such as "00:-05": callers clamp.
    [[nodiscard]] static std::string
    FormatCountdown(int seconds, const engine::NumberLocale& locale = engine::InvariantNumberLocale());
    // "{0:N1}": group separators and exactly one decimal: 1234.56 gives "1,234.6".
    [[nodiscard]] static std::string FormatN1(float number,
                                              const engine::NumberLocale& locale = engine::InvariantNumberLocale());
    // "{0:#0.0}": exactly one decimal, no group separators: 12 gives "12.0".
    [[nodiscard]] static std::string Format00(float number,
                                              const engine::NumberLocale& locale = engine::InvariantNumberLocale());
    // "{0:P0}": a fraction times 100, rounded to a whole number, in the locale's percent pattern.
    [[nodiscard]] static std::string FormatP0(float number,
                                              const engine::NumberLocale& locale = engine::InvariantNumberLocale());
};

} // namespace zentu
