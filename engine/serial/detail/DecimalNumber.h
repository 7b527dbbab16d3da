#pragma once

// The decimal digit strings behind the composite formatter. Numbers are rounded here as digit strings, never in
// binary, so that a float's 7-digit form rounds the way its text reads (2.675 to two decimals gives 2.68).

#include <cstdint>
#include <string>

namespace engine::detail
{

// A finite number as decimal digits: value = 0.d1d2...dn x 10^pointPosition. digits holds no leading and no
// trailing zeros, so zero has no digits; negative is kept for zero too (a float's -0) and ignored by every writer.
struct DecimalNumber
{
    std::string digits;
    std::int64_t pointPosition = 0; // digits before the decimal point; negative for 0.00x, beyond digits for 1e5
    bool negative = false;

    [[nodiscard]] bool IsZero() const { return digits.empty(); }
    // The power of ten of the first digit, as in the scientific form d.ddd E exponent.
    [[nodiscard]] std::int64_t Exponent() const { return pointPosition - 1; }
};

[[nodiscard]] DecimalNumber DecimalFromInteger(std::uint64_t magnitude, bool negative);
// The binary value's exact digits rounded to that many significant digits (at least 1), halves away from zero;
// finite values only.
[[nodiscard]] DecimalNumber DecimalFromFloat(float value, int significantDigits);
[[nodiscard]] DecimalNumber DecimalFromDouble(double value, int significantDigits);
// The fewest digits that read back as the same value of that type; finite values only.
[[nodiscard]] DecimalNumber ShortestDecimal(float value);
[[nodiscard]] DecimalNumber ShortestDecimal(double value);

// Rounds halves away from zero on the digit string: keeps that many digits after the decimal point (negative keeps
// tens, hundreds...) or that many significant digits.
void RoundToDecimals(DecimalNumber& number, std::int64_t decimals);
void RoundToSignificant(DecimalNumber& number, std::int64_t significantDigits);

// The digits of the integer part, "" for a value below 1, and those of the fraction, "" for a whole value; neither
// has padding of its own.
[[nodiscard]] std::string IntegerDigits(const DecimalNumber& number);
[[nodiscard]] std::string FractionDigits(const DecimalNumber& number);

} // namespace engine::detail
