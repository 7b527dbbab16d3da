#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine::detail
{

// Property lists are short (a handful of names each), so a scan beats a hash map and keeps the authored order.

template <typename V>
[[nodiscard]] const V* FindNamed(const std::vector<std::pair<std::string, V>>& values, std::string_view name)
{
    for (const auto& [key, value] : values)
    {
        if (key == name)
            return &value;
    }
    return nullptr;
}

template <typename V>
[[nodiscard]] V* FindNamed(std::vector<std::pair<std::string, V>>& values, std::string_view name)
{
    for (auto& [key, value] : values)
    {
        if (key == name)
            return &value;
    }
    return nullptr;
}

// Replaces the value of name, or adds it last.
template <typename V>
void SetNamed(std::vector<std::pair<std::string, V>>& values, std::string_view name, V value)
{
    if (V* existing = FindNamed(values, name))
        *existing = std::move(value);
    else
        values.emplace_back(std::string(name), std::move(value));
}

} // namespace engine::detail
