#pragma once

#include "core/configurations/ConfigurationBase.h"

#include "engine/base/TypeInfo.h"

#include <cstdint>

namespace zentu
{

// One tier of every hero: what evolving into it costs and the factors it gives.
class HeroTierConfigRow final
{
public:
    [[nodiscard]] std::int32_t tier() const { return m_Tier; }
    [[nodiscard]] std::int32_t tierCards() const { return m_Tiercards; }
    [[nodiscard]] std::int32_t unlockTierCards() const { return m_Unlocktiercards; }
    [[nodiscard]] std::int32_t softCurrencyCost() const { return m_Softcurrencycost; }
    [[nodiscard]] float powerMultiplier() const { return m_Powermultiplier; }
    [[nodiscard]] float hpMultiplier() const { return m_Hpmultiplier; }
    [[nodiscard]] float damageMultiplier() const { return m_Damagemultiplier; }
    [[nodiscard]] float abilityMultiplier() const { return m_Abilitymultiplier; }

    void Deserialize(const ConfigurationColumns& columns);

private:
    std::int32_t m_Tier = 0;
    std::int32_t m_Tiercards = 0;
    std::int32_t m_Unlocktiercards = 0;
    std::int32_t m_Softcurrencycost = 0;
    float m_Powermultiplier = 0.0f;
    float m_Hpmultiplier = 0.0f;
    float m_Damagemultiplier = 0.0f;
    float m_Abilitymultiplier = 0.0f;
};

// The table "HeroTierConfig", shared by every hero: the row of tier t at position t - 1.
class HeroTierConfig final : public ConfigurationBase<HeroTierConfigRow>
{
    ENGINE_TYPE(HeroTierConfig)
};

} // namespace zentu
