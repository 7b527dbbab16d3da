#pragma once

#include "core/EventMessage.h"

#include <cstdint>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace zentu
{

// The analytics of what happens to heroes and their items. For now only the event the hero model publishes on the
// event hub for it: an analytics event's name and its parameters, in the order they are sent.
class CommonAnalytlytics final
{
public:
    class CommonAnalyticsData final : public EventMessage
    {
        ENGINE_TYPE(CommonAnalyticsData)

    public:
        using Value = std::variant<std::string, std::int32_t>;
        using Values = std::vector<std::pair<std::string, Value>>;

        CommonAnalyticsData(std::string eventName, Values eventValues)
            : name(std::move(eventName))
            , values(std::move(eventValues))
        {
        }

        const std::string name; // "hero_level_upgraded", "item_upgraded", "hero_tier_upgraded"
        const Values values;
    };
};

} // namespace zentu
