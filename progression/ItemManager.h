#pragma once

#include "core/GameManager.h"
#include "progression/detail/Definitions.h"
#include "progression/detail/ItemIds.h"

#include <memory>
#include <string_view>

namespace engine
{
class Injector;
class Resources;
} // namespace engine

namespace zentu
{

class CardInventory;
class ConfigurationsModule;
class LocalizationModule;

// The base of the weapon, armor and ability managers: scene managers of the core scene with no work of their own
// at start, per frame or at quit, that build a hero's items from the item id its row names. An item id names the
// item's level table and, without every "Config" in it, its look asset.
class ItemManager : public GameManager
{
public:
    void InjectDependencies(engine::Injector& injector) override;

protected:
    ItemManager() = default;

    // The look of the item id under folder, as T; none when the content has no such look.
    template <typename T>
    [[nodiscard]] std::shared_ptr<const T> LoadLook(std::string_view folder, std::string_view itemId) const
    {
        return detail::LoadDefinition<T>(*m_Resources, folder, detail::DefinitionName(itemId));
    }

    ConfigurationsModule* m_ConfigurationsModule = nullptr; // modules live for the whole run
    LocalizationModule* m_LocalizationModule = nullptr;
    CardInventory* m_CardInventory = nullptr; // a manager of the same scene
    engine::Resources* m_Resources = nullptr;

private:
    void Construct(ConfigurationsModule& configurationsModule, LocalizationModule& localizationModule,
                   CardInventory& cardInventory, engine::Resources& resources);
};

} // namespace zentu
