#pragma once

#include "core/DataAccessObject.h"
#include "progression/HeroDataRaw.h"

#include "engine/async/Signal.h"

#include <cstdint>
#include <string_view>

namespace zentu
{

class HeroManager;
class IItem;

// The heroes' stored records, owned by the hero manager and filled from the player data's "heroes". Every read or
// change is by hero id, and a hero the record does not list gets a new record at its first read (power -1, so its
// first power read after a download sends the power to the server). Changed in memory only, by the heroes' own
// operations; the next download replaces it whole.
class HeroesData final : public DataAccessObject<HeroesData, HeroesDataRaw>
{
    ENGINE_NAMED(HeroesData)

public:
    // The manager outlives the object.
    explicit HeroesData(HeroManager& heroManager);
    ~HeroesData() override;

    // The hero's record, made (CreateNewData) and kept when the record has none. Valid until the next load.
    [[nodiscard]] HeroDataRaw& GetHeroData(std::string_view heroId);
    [[nodiscard]] std::int32_t GetLevel(std::string_view heroId) { return GetHeroData(heroId).levelNumber(); }
    [[nodiscard]] std::int32_t GetExperience(std::string_view heroId) { return GetHeroData(heroId).experience; }
    // The stored tier, unclamped.
    [[nodiscard]] std::int32_t GetTier(std::string_view heroId) { return GetHeroData(heroId).tier; }
    [[nodiscard]] std::int32_t GetWeaponBoughtIndex(std::string_view heroId)
    {
        return GetHeroData(heroId).boughIndexWeapon();
    }
    [[nodiscard]] std::int32_t GetArmorBoughtIndex(std::string_view heroId)
    {
        return GetHeroData(heroId).boughIndexArmor();
    }
    [[nodiscard]] std::int32_t GetAbilityBoughtIndex(std::string_view heroId)
    {
        return GetHeroData(heroId).boughIndexAbility();
    }
    [[nodiscard]] std::int32_t GetPower(std::string_view heroId) { return GetHeroData(heroId).power; }
    [[nodiscard]] bool GetIsUnlocked(std::string_view heroId) { return GetHeroData(heroId).isUnlocked; }

    // One more level bought in the item's slot of the hero; gives the new index.
    std::int32_t IncreaseSlotIndex(std::string_view heroId, const IItem& item);
    // Stores a new level with the experience left inside it, then raises HeroExperienceChanged (true).
    void AddXpAndLevelToHero(std::string_view heroId, std::int32_t newLevel, std::int32_t newExperience);
    // Stores the experience, then raises HeroExperienceChanged (false).
    void AddXpToHero(std::string_view heroId, std::int32_t newExperience);
    void NewTier(std::string_view heroId, std::int32_t tier) { GetHeroData(heroId).SetTier(tier); }
    void SetNewPower(std::string_view heroId, std::int32_t power) { GetHeroData(heroId).power = power; }

    // Whether the hero levelled up, after each experience change.
    [[nodiscard]] engine::Signal<bool>& HeroExperienceChanged() { return m_HeroExperienceChanged; }

protected:
    // Announces the load, then has every hero of the roster read its power: each whose power differs from the
    // downloaded one stores it and sends it to the server.
    void OnLoaded() override;

private:
    HeroManager* m_HeroManager;
    engine::Signal<bool> m_HeroExperienceChanged{"A HeroExperienceChanged handler failed"};
};

} // namespace zentu
