#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace engine
{

// One analytics parameter's value. The alternatives are the only kinds an event may carry, so every destination
// handles every value.
using AnalyticsValue = std::variant<std::string, std::int32_t, std::int64_t, float, double, bool>;

// The value as the log shows it: text as it is, numbers with the classic locale, booleans as "True" and "False".
[[nodiscard]] std::string AnalyticsValueText(const AnalyticsValue& value);
// "String", "Int32", "Int64", "Single", "Double" or "Boolean".
[[nodiscard]] std::string_view AnalyticsValueTypeName(const AnalyticsValue& value);

// An event's parameters: text keys to values, enumerated in the order the keys were first added. Setting a key that
// is already there replaces its value in place; removing a key and adding it again puts it last.
class AnalyticsParameters final
{
public:
    using Entry = std::pair<std::string, AnalyticsValue>;
    using const_iterator = std::vector<Entry>::const_iterator;

    AnalyticsParameters() = default;
    AnalyticsParameters(std::initializer_list<Entry> entries);

    // Adds a new key; throws std::invalid_argument (naming the key) when it is already there.
    void Add(std::string key, AnalyticsValue value);
    // Adds or replaces.
    void Set(std::string_view key, AnalyticsValue value);
    // True when the key was there.
    bool Remove(std::string_view key);
    void Clear() { m_Entries.clear(); }

    [[nodiscard]] bool Contains(std::string_view key) const { return Find(key) != nullptr; }
    // Null when the key is not there.
    [[nodiscard]] const AnalyticsValue* Find(std::string_view key) const;
    [[nodiscard]] std::size_t size() const { return m_Entries.size(); }
    [[nodiscard]] bool empty() const { return m_Entries.empty(); }
    [[nodiscard]] const_iterator begin() const { return m_Entries.begin(); }
    [[nodiscard]] const_iterator end() const { return m_Entries.end(); }

    friend bool operator==(const AnalyticsParameters&, const AnalyticsParameters&) = default;

private:
    std::vector<Entry> m_Entries;
};

} // namespace engine
