#include "progression/ArmorManager.h"

#include "core/configurations/ConfigurationsModule.h"
#include "progression/ArmorItem.h"
#include "progression/detail/Definitions.h"
#include "progression/detail/ItemIds.h"

#include "engine/base/Log.h"
#include "engine/di/Injector.h"

namespace zentu
{

ArmorManager::ArmorManager() = default;
ArmorManager::~ArmorManager() = default;

void ArmorManager::InjectDependencies(engine::Injector& injector)
{
    GameManager::InjectDependencies(injector);
    injector.Call(*this, &ArmorManager::Construct);
}

void ArmorManager::Construct(ConfigurationsModule& configurationsModule, LocalizationModule& localizationModule,
                             CardInventory& cardInventory, engine::Resources& resources)
{
    m_ConfigurationsModule = &configurationsModule;
    m_LocalizationModule = &localizationModule;
    m_CardInventory = &cardInventory;
    m_Resources = &resources;
}

std::shared_ptr<const ArmorDefinition> ArmorManager::GetDefinition(std::string_view id) const
{
    return detail::LoadDefinition<ArmorDefinition>(*m_Resources, ArmorDefinition::Folder, detail::DefinitionName(id));
}

std::unique_ptr<IArmorItem> ArmorManager::GetArmor(std::string_view armorId, const IHeroSlots& hero) const
{
    std::shared_ptr<ArmorConfig> table = m_ConfigurationsModule->GetConfig<ArmorConfig>(armorId);
    std::shared_ptr<const ArmorDefinition> definition = GetDefinition(armorId);
    if (definition == nullptr)
    {
        ENGINE_LOG_ERROR("Missing Definition for armor ", armorId);
        return nullptr;
    }
    return std::make_unique<ArmorItem<ArmorConfigRow>>(hero, *m_CardInventory, std::string(armorId),
                                                       std::move(definition), m_LocalizationModule, std::move(table));
}

} // namespace zentu
