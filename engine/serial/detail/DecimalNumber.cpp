#include "engine/serial/detail/DecimalNumber.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <string_view>
#include <system_error>
#include <type_traits>

namespace engine::detail
{

namespace
{

// The exact decimal expansion of a binary number ends after at most 112 significant digits for a float and 767 for
// a double; asking for that many (one before the point, the rest after it) makes std::to_chars write it whole.
constexpr int FloatExactPrecision = 111;
constexpr int DoubleExactPrecision = 766;
// Room for "-d." followed by 766 digits and "e-324".
constexpr std::size_t ExactBufferSize = 800;
// The shortest round-trip text of a double is at most 17 digits, "-d.", "e-308" and room to spare.
constexpr std::size_t ShortestBufferSize = 40;

void TrimZeros(DecimalNumber& number)
{
    const auto last = number.digits.find_last_not_of('0');
    if (last == std::string::npos)
    {
        number.digits.clear();
        return;
    }
    number.digits.resize(last + 1);
    const auto first = number.digits.find_first_not_of('0');
    number.digits.erase(0, first);
    number.pointPosition -= static_cast<std::int64_t>(first);
}

// Reads the "[-]d[.ddd]e(+|-)xx" text that std::to_chars writes in scientific form.
DecimalNumber FromScientificText(std::string_view text)
{
    DecimalNumber number;
    std::size_t at = 0;
    if (at < text.size() && text[at] == '-')
    {
        number.negative = true;
        ++at;
    }
    for (; at < text.size() && text[at] != 'e'; ++at)
    {
        if (text[at] != '.')
            number.digits.push_back(text[at]);
    }
    int exponent = 0;
    if (at < text.size())
    {
        ++at;
        if (at < text.size() && text[at] == '+')
            ++at;
        std::from_chars(text.data() + at, text.data() + text.size(), exponent);
    }
    number.pointPosition = exponent + 1;
    TrimZeros(number);
    return number;
}

// Every digit of the binary value. Rounding is left to RoundAt: std::to_chars rounds a shortened text half to even,
// and an exact half (1.0078125f to seven digits) has to go away from zero like every other.
template <typename F>
DecimalNumber ExactDecimal(F value)
{
    constexpr int precision = std::is_same_v<F, float> ? FloatExactPrecision : DoubleExactPrecision;
    std::array<char, ExactBufferSize> buffer{};
    const auto result =
        std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::scientific, precision);
    if (result.ec != std::errc{})
        return {};
    return FromScientificText(std::string_view(buffer.data(), static_cast<std::size_t>(result.ptr - buffer.data())));
}

template <typename F>
DecimalNumber ShortestOf(F value)
{
    std::array<char, ShortestBufferSize> buffer{};
    const auto result =
        std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::scientific);
    if (result.ec != std::errc{})
        return {};
    return FromScientificText(std::string_view(buffer.data(), static_cast<std::size_t>(result.ptr - buffer.data())));
}

// Keeps the first `kept` digits, adding one to the last kept digit when the first dropped one is 5 or more; with
// none kept, 0.5 and more of the place before the first digit becomes a 1 there.
void RoundAt(DecimalNumber& number, std::int64_t kept)
{
    if (kept >= static_cast<std::int64_t>(number.digits.size()))
        return;
    if (kept < 0)
    {
        number.digits.clear();
        return;
    }
    const bool roundUp = number.digits[static_cast<std::size_t>(kept)] >= '5';
    number.digits.resize(static_cast<std::size_t>(kept));
    if (roundUp)
    {
        auto at = number.digits.size();
        while (at > 0 && number.digits[at - 1] == '9')
        {
            number.digits[at - 1] = '0';
            --at;
        }
        if (at == 0)
        {
            number.digits.insert(number.digits.begin(), '1');
            ++number.pointPosition;
        }
        else
        {
            ++number.digits[at - 1];
        }
    }
    TrimZeros(number);
}

} // namespace

DecimalNumber DecimalFromInteger(std::uint64_t magnitude, bool negative)
{
    std::array<char, 24> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), magnitude);
    DecimalNumber number;
    number.digits.assign(buffer.data(), result.ptr);
    number.pointPosition = static_cast<std::int64_t>(number.digits.size());
    number.negative = negative;
    TrimZeros(number);
    return number;
}

DecimalNumber DecimalFromFloat(float value, int significantDigits)
{
    DecimalNumber number = ExactDecimal(value);
    RoundToSignificant(number, significantDigits);
    return number;
}

DecimalNumber DecimalFromDouble(double value, int significantDigits)
{
    DecimalNumber number = ExactDecimal(value);
    RoundToSignificant(number, significantDigits);
    return number;
}

DecimalNumber ShortestDecimal(float value)
{
    return ShortestOf(value);
}

DecimalNumber ShortestDecimal(double value)
{
    return ShortestOf(value);
}

void RoundToDecimals(DecimalNumber& number, std::int64_t decimals)
{
    RoundAt(number, number.pointPosition + decimals);
}

void RoundToSignificant(DecimalNumber& number, std::int64_t significantDigits)
{
    RoundAt(number, std::max<std::int64_t>(significantDigits, 1));
}

std::string IntegerDigits(const DecimalNumber& number)
{
    if (number.IsZero() || number.pointPosition <= 0)
        return {};
    const auto integerLength = static_cast<std::size_t>(number.pointPosition);
    std::string digits = number.digits.substr(0, integerLength);
    digits.append(integerLength - digits.size(), '0');
    return digits;
}

std::string FractionDigits(const DecimalNumber& number)
{
    if (number.IsZero())
        return {};
    const auto length = static_cast<std::int64_t>(number.digits.size());
    if (number.pointPosition >= length)
        return {};
    if (number.pointPosition >= 0)
        return number.digits.substr(static_cast<std::size_t>(number.pointPosition));
    return std::string(static_cast<std::size_t>(-number.pointPosition), '0') + number.digits;
}

} // namespace engine::detail
