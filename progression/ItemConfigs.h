#pragma once

#include "core/configurations/ConfigurationBase.h"

#include "engine/base/TypeInfo.h"

#include <cstdint>
#include <string>

namespace zentu
{

// The columns every item level table has: one row per level, row 0 the first level.
class ItemConfigRow
{
public:
    [[nodiscard]] std::int32_t itemLevel() const { return m_Itemlevel; }
    // The card spent to reach this level; while the item stands here, its grade is that card's.
    [[nodiscard]] const std::string& cardId() const { return m_Cardid; }
    [[nodiscard]] std::int32_t cardCount() const { return m_Cardcount; }
    [[nodiscard]] std::int32_t softCost() const { return m_Softcost; }
    [[nodiscard]] std::int32_t power() const { return m_Power; }

protected:
    void DeserializeItem(const ConfigurationColumns& columns);

private:
    std::int32_t m_Itemlevel = 0;
    std::string m_Cardid;
    std::int32_t m_Cardcount = 0;
    std::int32_t m_Softcost = 0;
    std::int32_t m_Power = 0;
};

// A weapon's level: its fire setup in a mission.
class WeaponConfigRow final : public ItemConfigRow
{
public:
    [[nodiscard]] float shotDamage() const { return m_Shotdamage; }
    [[nodiscard]] std::int32_t magazineSize() const { return m_Magazinesize; }
    [[nodiscard]] float reloadTime() const { return m_Reloadtime; } // seconds
    [[nodiscard]] float cadence() const { return m_Cadence; } // seconds per shot
    [[nodiscard]] float accuracy() const { return m_Accuracy; } // 0..1
    [[nodiscard]] float critical() const { return m_Critical; } // chance 0..1

    void Deserialize(const ConfigurationColumns& columns);

private:
    float m_Shotdamage = 0.0f;
    std::int32_t m_Magazinesize = 0;
    float m_Reloadtime = 0.0f;
    float m_Cadence = 0.0f;
    float m_Accuracy = 0.0f;
    float m_Critical = 0.0f;
};

class ArmorConfigRow final : public ItemConfigRow
{
public:
    [[nodiscard]] float armor() const { return m_Armor; }

    void Deserialize(const ConfigurationColumns& columns);

private:
    float m_Armor = 0.0f;
};

class AbilityBaseConfigRow final : public ItemConfigRow
{
public:
    [[nodiscard]] float rechargeTime() const { return m_Rechargetime; } // seconds
    [[nodiscard]] float damage() const { return m_Damage; }

    void Deserialize(const ConfigurationColumns& columns);

private:
    float m_Rechargetime = 0.0f;
    float m_Damage = 0.0f;
};

// An ability that lasts: a base ability's columns and the buff's duration.
class AbilityBuffBaseConfigRow final : public ItemConfigRow
{
public:
    [[nodiscard]] float rechargeTime() const { return m_Rechargetime; } // seconds
    [[nodiscard]] float damage() const { return m_Damage; }
    [[nodiscard]] float duration() const { return m_Duration; } // seconds

    void Deserialize(const ConfigurationColumns& columns);

private:
    float m_Rechargetime = 0.0f;
    float m_Damage = 0.0f;
    float m_Duration = 0.0f;
};

// The level tables of items, one table per item id, of the kind of the item.
class WeaponConfig final : public ConfigurationBase<WeaponConfigRow>
{
    ENGINE_TYPE(WeaponConfig)
};

class ArmorConfig final : public ConfigurationBase<ArmorConfigRow>
{
    ENGINE_TYPE(ArmorConfig)
};

class AbilityBaseConfig final : public ConfigurationBase<AbilityBaseConfigRow>
{
    ENGINE_TYPE(AbilityBaseConfig)
};

class AbilityBuffBaseConfig final : public ConfigurationBase<AbilityBuffBaseConfigRow>
{
    ENGINE_TYPE(AbilityBuffBaseConfig)
};

} // namespace zentu
