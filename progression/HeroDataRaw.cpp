/*
 * Maps one hero's record to its stored field names and keeps its bought slot indexes. A missing
 * map, a missing key and a stored 0 read the same, so a record needs no slots until the first
 * purchase makes the map.
 */
#include "progression/HeroDataRaw.h"

#include "progression/IItem.h"

#include <algorithm>
#include <limits>

namespace zentu
{

void HeroDataRaw::DeclareFields(engine::FieldTable<HeroDataRaw>& fields)
{
    fields.Add("slots", &HeroDataRaw::slots);
    fields.Add("levelIndex", &HeroDataRaw::levelIndex);
    fields.Add("experience", &HeroDataRaw::experience);
    fields.Add("tier", &HeroDataRaw::tier);
    fields.Add("power", &HeroDataRaw::power);
    fields.Add("isUnlocked", &HeroDataRaw::isUnlocked);
}

std::int32_t HeroDataRaw::SlotIndex(std::string_view slotId) const
{
    if (!slots)
        return DEFAULT_INDEX;
    const auto found = slots->find(std::string(slotId));
    return found != slots->end() ? found->second : DEFAULT_INDEX;
}

std::int32_t HeroDataRaw::IncreaseSlotIndex(const IItem& item)
{
    if (!slots)
        slots.emplace();
    std::int32_t& index = (*slots)[item.slotId()];
    // A new key goes from 0 to 1, a stored -3 gives max(-3, 0) + 1 = 1, and the largest int32
    // stays as it is instead of overflowing.
    if (index < std::numeric_limits<std::int32_t>::max())
        index = std::max(index, 0) + 1;
    return index;
}

HeroDataRaw HeroDataRaw::CreateNewData()
{
    HeroDataRaw data;
    data.power = -1;
    return data;
}

} // namespace zentu
