#pragma once

#include "progression/analytics/AnalyticsBase.h"

#include "core/EventMessage.h"

#include "engine/base/TypeInfo.h"

#include "engine/async/Subscription.h"

#include <string>
#include <utility>
#include <vector>

namespace zentu
{

class EventAggregator;
class PlayerManager;

// Sends the events the hero model publishes ("hero_level_upgraded", "item_upgraded", "hero_tier_upgraded") with
// the player id and the time, and the one-time milestone "Upgrade_item_to_level_2".
class CommonAnalytlytics final : public AnalyticsBase
{
public:
    static constexpr const char* ItemUpgradedMilestone = "Upgrade_item_to_level_2";

    // What the hero model publishes for analytics: the event's name and its values in order.
    class CommonAnalyticsData final : public EventMessage
    {
        ENGINE_TYPE(CommonAnalyticsData)

    public:
        CommonAnalyticsData(std::string eventName, std::vector<std::pair<std::string, engine::AnalyticsValue>> pairs)
            : name(std::move(eventName))
            , values(std::move(pairs))
        {
        }

        const std::string name;
        const std::vector<std::pair<std::string, engine::AnalyticsValue>> values;
    };

    CommonAnalytlytics(AnalyticsManager& manager, PlayerManager& playerManager, EventAggregator& eventAggregator);

    // A value whose name repeats another or "player_id" or "event_timestamp" fails the delivery (the hub logs it)
    // and nothing is sent.
    void OnItemChanged(const CommonAnalyticsData& data);

private:
    PlayerManager* m_PlayerManager;
    engine::Subscription m_Subscription;
};

} // namespace zentu
