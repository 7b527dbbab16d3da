/*
 * Turns short texts into integers and booleans: blanks are trimmed first, then the whole rest has
 * to match, and the caller's value is written only on success.
 */
#include "server/DecimalText.h"

#include <algorithm>
#include <charconv>

namespace zentu::server
{

namespace
{

template <typename T>
bool ParseAs(std::string_view text, T& value)
{
    text = TrimBlanks(text);
    if (!text.empty() && text.front() == '+')
    {
        // from_chars takes a minus but no plus, so the plus is removed here; without the next
        // check "+-5" would pass as -5.
        text.remove_prefix(1);
        if (!text.empty() && text.front() == '-')
            return false;
    }
    if (text.empty())
        return false;
    T parsed{};
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), parsed);
    // Stopping early is a failure, so "12a" is refused, as is a number too large for T, such as
    // 3000000000 for a 32-bit int.
    if (ec != std::errc() || end != text.data() + text.size())
        return false;
    value = parsed;
    return true;
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b)
{
    // Folds ASCII letters only, so the result does not depend on the locale.
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return lower(x) == lower(y); });
}

} // namespace

std::string_view TrimBlanks(std::string_view text)
{
    const auto isBlank = [](char c) { return c == ' ' || c == '\t'; };
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

bool ParseInteger(std::string_view text, std::int64_t& value)
{
    return ParseAs(text, value);
}

bool ParseInteger(std::string_view text, int& value)
{
    return ParseAs(text, value);
}

bool ParseBoolean(std::string_view text, bool& value)
{
    text = TrimBlanks(text);
    if (EqualsIgnoringCase(text, "True"))
        value = true;
    else if (EqualsIgnoringCase(text, "False"))
        value = false;
    else
        return false;
    return true;
}

} // namespace zentu::server
