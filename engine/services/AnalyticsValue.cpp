/*
 * Turns analytics values into text and type names, and keeps the parameters as a vector searched
 * from the front by key. Keys stay unique because Add and Set both look for the key before
 * appending: Add throws on a duplicate, Set overwrites it.
 */
#include "engine/services/AnalyticsValue.h"

#include "engine/base/Log.h"

#include <algorithm>
#include <stdexcept>

namespace engine
{

namespace
{

// Joins several lambdas into one visitor. For a bool the plain bool overload wins over the generic
// one, so true gives "True" and never reaches Concat.
template <typename... Ts>
struct Overloaded : Ts...
{
    using Ts::operator()...;
};

} // namespace

std::string AnalyticsValueText(const AnalyticsValue& value)
{
    return std::visit(Overloaded{
                          [](const std::string& text) { return text; },
                          [](bool flag) { return std::string(flag ? "True" : "False"); },
                          [](const auto& number) { return Concat(number); },
                      },
                      value);
}

std::string_view AnalyticsValueTypeName(const AnalyticsValue& value)
{
    // The order must follow the alternatives of AnalyticsValue, since index() picks the name: an
    // int64 has index 2, "Int64". The assert checks the count, not the order.
    static constexpr std::string_view Names[] = {"String", "Int32", "Int64", "Single", "Double", "Boolean"};
    static_assert(std::size(Names) == std::variant_size_v<AnalyticsValue>);
    return Names[value.index()];
}

AnalyticsParameters::AnalyticsParameters(std::initializer_list<Entry> entries)
{
    // Goes through Add, so a key listed twice makes the constructor throw.
    for (const Entry& entry : entries)
        Add(entry.first, entry.second);
}

void AnalyticsParameters::Add(std::string key, AnalyticsValue value)
{
    if (Contains(key))
        throw std::invalid_argument(Concat("the analytics parameter '", key, "' is already set"));
    m_Entries.emplace_back(std::move(key), std::move(value));
}

void AnalyticsParameters::Set(std::string_view key, AnalyticsValue value)
{
    const auto found =
        std::find_if(m_Entries.begin(), m_Entries.end(), [&](const Entry& entry) { return entry.first == key; });
    if (found != m_Entries.end())
        found->second = std::move(value);
    else
        m_Entries.emplace_back(std::string(key), std::move(value));
}

bool AnalyticsParameters::Remove(std::string_view key)
{
    const auto found =
        std::find_if(m_Entries.begin(), m_Entries.end(), [&](const Entry& entry) { return entry.first == key; });
    if (found == m_Entries.end())
        return false;
    m_Entries.erase(found);
    return true;
}

const AnalyticsValue* AnalyticsParameters::Find(std::string_view key) const
{
    const auto found =
        std::find_if(m_Entries.begin(), m_Entries.end(), [&](const Entry& entry) { return entry.first == key; });
    // Points into the vector, so adding or removing an entry can leave the pointer dangling.
    return found == m_Entries.end() ? nullptr : &found->second;
}

} // namespace engine
