#pragma once

#include "engine/serial/FieldTable.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace zentu
{

class IItem;

// One hero's stored record, an entry of the player data's "heroes": its bought index per item slot, level,
// experience inside the level, tier, the power the client last worked out (kept by the server for it) and the
// server's unlock flag. Changed in memory only; the server's copy is the lasting one.
struct HeroDataRaw
{
    static constexpr std::string_view WEAPON_SLOT = "0";
    static constexpr std::string_view ARMOR_SLOT = "1";
    static constexpr std::string_view ABILITY_SLOT = "2";
    static constexpr std::int32_t DEFAULT_INDEX = 0;

    // Bought index by slot key; a missing map or key reads DEFAULT_INDEX.
    std::optional<std::map<std::string, std::int32_t>> slots;
    std::int32_t levelIndex = 0; // level - 1
    std::int32_t experience = 0;
    std::int32_t tier = 0; // read clamped to the hero's tier range
    std::int32_t power = 0; // -1 in a record made on the device
    bool isUnlocked = false;

    static void DeclareFields(engine::FieldTable<HeroDataRaw>& fields);

    [[nodiscard]] std::int32_t levelNumber() const { return levelIndex + 1; }
    [[nodiscard]] std::int32_t boughIndexWeapon() const { return SlotIndex(WEAPON_SLOT); }
    [[nodiscard]] std::int32_t boughIndexArmor() const { return SlotIndex(ARMOR_SLOT); }
    [[nodiscard]] std::int32_t boughIndexAbility() const { return SlotIndex(ABILITY_SLOT); }
    [[nodiscard]] std::int32_t SlotIndex(std::string_view slotId) const;
    // One more level bought in the item's slot; gives the new index. A negative stored index reads as the first
    // level everywhere, so it rises from there to the second rather than to a level the item never had.
    std::int32_t IncreaseSlotIndex(const IItem& item);
    void SetLevel(std::int32_t level) { levelIndex = level - 1; }
    void SetTier(std::int32_t newTier) { tier = newTier; }

    // A record of a hero the server sent nothing for: everything zero, no slots, locked flag off, power -1.
    [[nodiscard]] static HeroDataRaw CreateNewData();
};

// The player data's "heroes": every hero's record by hero id. Records of ids no hero of the roster has are kept.
struct HeroesDataRaw
{
    ENGINE_NAMED(HeroesDataRaw)

    std::map<std::string, HeroDataRaw> heroes;

    static void DeclareFields(engine::FieldTable<HeroesDataRaw>& fields)
    {
        fields.Add("heroes", &HeroesDataRaw::heroes);
    }
};

} // namespace zentu
