/*
 * Turns each published CommonAnalyticsData into one event: the player id and time come first, then
 * the published values, and the finished map replaces m_Parameters before the base class sends it.
 * An "item_upgraded" event is then scanned a second time to see whether it also earns the
 * milestone.
 */
#include "progression/analytics/CommonAnalytlytics.h"

#include "progression/PlayerData.h"
#include "progression/PlayerManager.h"
#include "progression/analytics/AnalyticsManager.h"

#include "core/EventAggregator.h"
#include "core/TypeExtensions.h"

#include <cstdint>
#include <optional>

namespace zentu
{

CommonAnalytlytics::CommonAnalytlytics(AnalyticsManager& owner, PlayerManager& playerManager,
                                       EventAggregator& eventAggregator)
    : m_PlayerManager(&playerManager)
{
    manager = &owner;
    m_Subscription = eventAggregator.GetEvent<CommonAnalyticsData>().Subscribe(
        [this](const CommonAnalyticsData& data) { OnItemChanged(data); });
}

void CommonAnalytlytics::OnItemChanged(const CommonAnalyticsData& data)
{
    // The whole map is made before anything is sent, so a repeated name sends nothing.
    engine::AnalyticsParameters parameters;
    parameters.Add("player_id", m_PlayerManager->data().playerId());
    parameters.Add("event_timestamp", TypeExtensions::ToTimestamp(manager->Clock().UtcNow()));
    for (const auto& [key, value] : data.values)
        parameters.Add(key, value);
    m_Parameters = std::move(parameters);
    eventName(data.name);
    ReportEvent();

    if (data.name != "item_upgraded")
        return;
    std::optional<std::string> itemId;
    std::int32_t level = -1;
    for (const auto& [key, value] : data.values)
    {
        if (key == "item_id")
        {
            // An "item_id" that is not a string leaves itemId unset, so the milestone is skipped
            // though the event itself has gone out.
            if (const auto* text = std::get_if<std::string>(&value))
                itemId = *text;
        }
        else if (key == "level")
        {
            const auto* number = std::get_if<std::int32_t>(&value);
            level = number != nullptr ? *number : -1;
        }
    }
    // Only level 2 exactly counts: level 2 with an item id reports the milestone, while level 3,
    // or a level not held as int32 (read as -1), stops here.
    if (level != 2 || !itemId)
        return;
    const engine::AnalyticsParameters milestone{{"item_id", *itemId}};
    ReportOnce(ItemUpgradedMilestone, &milestone);
}

} // namespace zentu
