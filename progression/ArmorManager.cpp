/*
 * Builds an armor from the level table and the look found under the same id. Armors have one item
 * class and one table type, so nothing has to be chosen as it is for abilities.
 */
#include "progression/ArmorManager.h"

#include "core/configurations/ConfigurationsModule.h"
#include "progression/ArmorItem.h"

#include "engine/base/Log.h"

namespace zentu
{

ArmorManager::ArmorManager() = default;
ArmorManager::~ArmorManager() = default;

std::shared_ptr<const ArmorDefinition> ArmorManager::GetDefinition(std::string_view id) const
{
    return LoadLook<ArmorDefinition>(ArmorDefinition::Folder, id);
}

std::unique_ptr<IArmorItem> ArmorManager::GetArmor(std::string_view armorId, const IHeroSlots& hero) const
{
    // Only a missing look makes the result null; the table goes to the item just as GetConfig
    // returned it.
    std::shared_ptr<ArmorConfig> table = m_ConfigurationsModule->GetConfig<ArmorConfig>(armorId);
    std::shared_ptr<const ArmorDefinition> definition = GetDefinition(armorId);
    if (definition == nullptr)
    {
        ENGINE_LOG_ERROR("Missing Definition for armor ", armorId);
        return nullptr;
    }
    // The id is copied into a string because the item may outlive the view it was given.
    return std::make_unique<ArmorItem<ArmorConfigRow>>(hero, *m_CardInventory, std::string(armorId),
                                                       std::move(definition), m_LocalizationModule, std::move(table));
}

} // namespace zentu
