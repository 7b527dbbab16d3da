#include "engine/serial/detail/DecimalNumber.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>
#include <system_error>
#include <type_traits>
#include <utility>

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

// Reads the "[-]d[.ddd]e(+|-)xx" text that std::to_chars writes in scientific form, keeping at most maxDigits of its
// leading digits (at least 1) and none of its trailing zeros.
DecimalNumber FromScientificText(std::string_view text, std::size_t maxDigits = std::string_view::npos)
{
    DecimalNumber number;
    std::size_t at = 0;
    if (at < text.size() && text[at] == '-')
    {
        number.negative = true;
        ++at;
    }
    const std::size_t exponentAt = std::min(text.find('e', at), text.size());
    std::string_view mantissa = text.substr(at, exponentAt - at);
    if (!mantissa.empty())
    {
        // "d" then ".ddd": the first digit, then the rest as one run, cut before the digits that are not wanted and
        // before the zeros that end an exact expansion.
        std::string_view fraction = mantissa.size() > 2 ? mantissa.substr(2) : std::string_view();
        fraction = fraction.substr(0, std::max<std::size_t>(maxDigits, 1) - 1);
        fraction = fraction.substr(0, fraction.find_last_not_of('0') + 1);
        number.digits.reserve(1 + fraction.size());
        number.digits.push_back(mantissa.front());
        number.digits.append(fraction);
    }
    int exponent = 0;
    at = exponentAt;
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

// The leading digits of the binary value's exact expansion, as many as are asked for: rounding to n digits looks at
// the first n + 1 alone, so the rest need not be read. Rounding is left to RoundAt: std::to_chars rounds a shortened
// text half to even, and an exact half (1.0078125f to seven digits) has to go away from zero like every other.
template <typename F>
DecimalNumber ExactDecimal(F value, std::size_t digits)
{
    constexpr int precision = std::is_same_v<F, float> ? FloatExactPrecision : DoubleExactPrecision;
    std::array<char, ExactBufferSize> buffer; // only what std::to_chars writes is read
    const auto result =
        std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::scientific, precision);
    if (result.ec != std::errc{})
        return {};
    return FromScientificText(std::string_view(buffer.data(), static_cast<std::size_t>(result.ptr - buffer.data())),
                              digits);
}

// 128-bit arithmetic, which the compilers we build with have as an extension.
__extension__ using Uint128 = unsigned __int128;

constexpr int MaxExactPowerOfFive = 44; // 5^44 times a 24-bit float significand stays below 2^128
constexpr int MaxExactShift = 40; // a 24-bit significand shifted by 40 stays below 2^64

constexpr std::array<Uint128, MaxExactPowerOfFive + 1> PowersOfFive = [] {
    std::array<Uint128, MaxExactPowerOfFive + 1> powers{};
    powers[0] = 1;
    for (std::size_t k = 1; k < powers.size(); ++k)
        powers[k] = powers[k - 1] * 5;
    return powers;
}();

constexpr std::array<Uint128, 39> PowersOfTen = [] {
    std::array<Uint128, 39> powers{}; // up to 10^38, the largest below 2^128
    powers[0] = 1;
    for (std::size_t k = 1; k < powers.size(); ++k)
        powers[k] = powers[k - 1] * 10;
    return powers;
}();

// How many decimal digits n (> 0) has: its bit length times log10(2) (1233 / 4096) is the count or one less.
std::size_t DigitCount(Uint128 n)
{
    const auto high = static_cast<std::uint64_t>(n >> 64);
    const int bits = high != 0 ? 128 - std::countl_zero(high) : 64 - std::countl_zero(static_cast<std::uint64_t>(n));
    const auto estimate = static_cast<std::size_t>((bits * 1233) >> 12);
    return n < PowersOfTen[estimate] ? estimate : estimate + 1;
}

// The leading decimal digits of n (> 0), at most maxDigits of them (at least 1), and how many digits n has in all.
struct LeadingDigits
{
    std::string digits;
    std::int64_t length = 0;
};

LeadingDigits LeadingDigitsOf(Uint128 n, std::size_t maxDigits)
{
    const std::size_t length = DigitCount(n);
    const std::size_t kept = std::min(length, std::clamp<std::size_t>(maxDigits, 1, 19));
    // Dividing by a power of ten cuts the digits off exactly, so what is left is their truncation.
    const auto leading = static_cast<std::uint64_t>(n / PowersOfTen[length - kept]);
    std::array<char, 20> buffer;
    char* end = std::to_chars(buffer.data(), buffer.data() + buffer.size(), leading).ptr;
    return {std::string(buffer.data(), end), static_cast<std::int64_t>(length)};
}

// The exact expansion of a float, read off its significand and exponent with integer arithmetic: m × 2^e is
// m × 5^-e / 10^-e. Most floats the game shows (from about 5e-7 up to 2^64) fit 128 bits that way, and this costs a
// fraction of the general text conversion; none for the others. At most `digits` leading digits are kept.
std::optional<DecimalNumber> ExactDecimalByIntegers(float value, std::size_t digits)
{
    const auto bits = std::bit_cast<std::uint32_t>(value);
    const std::uint32_t biasedExponent = (bits >> 23) & 0xFFu;
    if (biasedExponent == 0xFFu)
        return std::nullopt;
    std::uint32_t significand = bits & 0x7FFFFFu;
    int exponent = -149; // of the smallest subnormal
    if (biasedExponent != 0)
    {
        significand |= 0x800000u;
        exponent = static_cast<int>(biasedExponent) - 150;
    }
    DecimalNumber number;
    number.negative = (bits >> 31) != 0;
    if (significand == 0)
    {
        number.pointPosition = 1; // as the text "0e+00" reads
        return number;
    }
    // Halving the significand while the exponent is negative keeps the value and the powers of five small.
    const int halvings = std::min(std::countr_zero(significand), std::max(-exponent, 0));
    significand >>= halvings;
    exponent += halvings;
    if (exponent > MaxExactShift || exponent < -MaxExactPowerOfFive)
        return std::nullopt;
    const Uint128 scaled = exponent >= 0 ? Uint128{significand} << exponent
                                         : Uint128{significand} * PowersOfFive[static_cast<std::size_t>(-exponent)];
    LeadingDigits leading = LeadingDigitsOf(scaled, digits);
    number.digits = std::move(leading.digits);
    number.pointPosition = exponent >= 0 ? leading.length : leading.length + exponent;
    TrimZeros(number);
    return number;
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

// The digits that rounding to that many significant digits reads: those kept and the one after them.
std::size_t RoundingDigits(int significantDigits)
{
    return static_cast<std::size_t>(std::max(significantDigits, 1)) + 1;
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
    const std::size_t digits = RoundingDigits(significantDigits);
    std::optional<DecimalNumber> exact = ExactDecimalByIntegers(value, digits);
    DecimalNumber number = exact ? std::move(*exact) : ExactDecimal(value, digits);
    RoundToSignificant(number, significantDigits);
    return number;
}

DecimalNumber DecimalFromDouble(double value, int significantDigits)
{
    DecimalNumber number = ExactDecimal(value, RoundingDigits(significantDigits));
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
