/*
 * Builds a hero's weapon from two lookups by the same id: the level table from the configurations
 * and the look from the content. The look's weapon type then picks the class to make. Injection
 * must come first, since it supplies the modules used here and loads the icon table that the built
 * weapons share.
 */
#include "progression/WeaponsManager.h"

#include "core/configurations/ConfigurationsModule.h"
#include "progression/WeaponGUI.h"
#include "progression/WeaponItem.h"

#include "engine/base/Log.h"
#include "engine/content/Resources.h"

namespace zentu
{

WeaponsManager::WeaponsManager() = default;
WeaponsManager::~WeaponsManager() = default;

void WeaponsManager::InjectDependencies(engine::Injector& injector)
{
    // The base goes first because the next line already uses m_Resources.
    ItemManager::InjectDependencies(injector);
    m_Looks = m_Resources->Load<WeaponGUI>(WeaponGUI::Path);
}

std::shared_ptr<const WeaponDefinition> WeaponsManager::GetDefinition(std::string_view id) const
{
    return detail::LoadDefinition<WeaponDefinition>(*m_Resources, WeaponDefinition::Folder, detail::DefinitionName(id));
}

std::unique_ptr<IWeaponItem> WeaponsManager::GetWeapon(std::string_view weaponId, const IHeroSlots& hero) const
{
    std::shared_ptr<WeaponConfig> table = m_ConfigurationsModule->GetConfig<WeaponConfig>(weaponId);
    std::shared_ptr<const WeaponDefinition> definition = GetDefinition(weaponId);
    if (definition == nullptr)
    {
        ENGINE_LOG_ERROR("Missing Definition for weapon ", weaponId);
        return nullptr;
    }
    const std::string id(weaponId);
    // Weapons get a plain pointer to the shared table; when it is null they return an empty icon
    // name.
    const WeaponGUI* looks = m_Looks.get();
    // There is no default case: a type outside the four, such as the unauthored 0, leaves the
    // switch and reaches the error below.
    switch (definition->weaponType)
    {
    case WeaponType::AssaultRifle:
        return std::make_unique<AssaultRifle>(hero, *m_CardInventory, id, definition, m_LocalizationModule, looks,
                                              table);
    case WeaponType::LMG:
        return std::make_unique<LMGRifle>(hero, *m_CardInventory, id, definition, m_LocalizationModule, looks, table);
    case WeaponType::SniperRifle:
        return std::make_unique<SniperRifle>(hero, *m_CardInventory, id, definition, m_LocalizationModule, looks,
                                             table);
    case WeaponType::Shotgun:
        return std::make_unique<ShotgunRifle>(hero, *m_CardInventory, id, definition, m_LocalizationModule, looks,
                                              table);
    }
    ENGINE_LOG_ERROR("Missing weapon type in scripts for weapon ", weaponId);
    return nullptr;
}

} // namespace zentu
