#pragma once

#include <string>
#include <string_view>

namespace zentu::detail
{

// An item id without every "Config" in it: the name of the item's look asset ("RifleAConfig" gives "RifleA").
[[nodiscard]] inline std::string DefinitionName(std::string_view itemId)
{
    constexpr std::string_view Config = "Config";
    std::string name;
    name.reserve(itemId.size());
    std::size_t from = 0;
    for (std::size_t at = itemId.find(Config); at != std::string_view::npos; at = itemId.find(Config, from))
    {
        name.append(itemId.substr(from, at - from));
        from = at + Config.size();
    }
    name.append(itemId.substr(from));
    return name;
}

} // namespace zentu::detail
