/*
 * Looks up request fields by name and turns their text into numbers and flags. Each typed read
 * goes through Text() and then a parser; a malformed value adds a note and comes back empty. The
 * fallback reads build on the typed ones and also note a missing field, so the shared note list
 * tells which values were replaced.
 */
#include "server/RequestFields.h"

#include "server/DecimalText.h"

#include <algorithm>
#include <limits>

namespace zentu::server
{

std::optional<std::string_view> RequestFields::Text(std::string_view name) const
{
    const auto found =
        std::find_if(m_Fields->begin(), m_Fields->end(), [&](const auto& field) { return field.first == name; });
    if (found == m_Fields->end())
        return std::nullopt;
    // The view points into the field list, so it must not be used once that list changes or is
    // gone.
    return std::string_view(found->second);
}

std::optional<std::int64_t> RequestFields::Integer(std::string_view name) const
{
    const std::optional<std::string_view> text = Text(name);
    if (!text)
        return std::nullopt;
    std::int64_t value = 0;
    if (!ParseInteger(*text, value))
    {
        NoteBadValue(name, "a decimal integer");
        return std::nullopt;
    }
    return value;
}

std::optional<bool> RequestFields::Boolean(std::string_view name) const
{
    const std::optional<std::string_view> text = Text(name);
    if (!text)
        return std::nullopt;
    bool value = false;
    if (!ParseBoolean(*text, value))
    {
        NoteBadValue(name, "True or False");
        return std::nullopt;
    }
    return value;
}

int RequestFields::IntOr(std::string_view name, int fallback) const
{
    const std::optional<std::int64_t> value = Integer(name);
    // Integer() returns nothing both for a missing and for a malformed field, but has noted only
    // the malformed one. Asking Text() again tells them apart, so each case gets exactly one note.
    if (!Text(name))
        m_Notes->push_back("rule: " + m_Action + ": no field \"" + std::string(name) + "\"; read as " +
                           std::to_string(fallback));
    if (!value)
        return fallback;
    // 3000000000 parses as 64-bit but does not fit an int, so it gives the fallback instead of a
    // wrapped number.
    if (*value < std::numeric_limits<int>::min() || *value > std::numeric_limits<int>::max())
    {
        m_Notes->push_back("rule: " + m_Action + ": \"" + std::string(name) +
                           "\" is outside the 32-bit range; read as " + std::to_string(fallback));
        return fallback;
    }
    return static_cast<int>(*value);
}

bool RequestFields::BoolOr(std::string_view name, bool fallback) const
{
    const std::optional<bool> value = Boolean(name);
    if (!Text(name))
        m_Notes->push_back("rule: " + m_Action + ": no field \"" + std::string(name) + "\"; read as " +
                           (fallback ? "True" : "False"));
    return value.value_or(fallback);
}

void RequestFields::NoteBadValue(std::string_view name, std::string_view expected) const
{
    m_Notes->push_back("rule: " + m_Action + ": \"" + std::string(name) + "\" is not " + std::string(expected));
}

} // namespace zentu::server
