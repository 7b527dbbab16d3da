/*
 * Registers the progression types with the engine, so that content files can name the managers and
 * resources can be read as the right tables and assets. It has two separate entry points: one
 * fills the component registry, the other the resources. Tables whose row type is used once are
 * registered singly, while tables sharing a row type are listed by kind in arrays that one
 * template walks. The link between an id and its table type exists only here and is written by
 * hand, so the compiler cannot notice a wrong pair.
 */
#include "progression/ProgressionContent.h"
#include "progression/analytics/AnalyticsManager.h"
#include "progression/analytics/FacebookProvider.h"

#include "progression/AbilityDefinition.h"
#include "progression/AbilityManager.h"
#include "progression/ArmorDefinition.h"
#include "progression/ArmorManager.h"
#include "progression/CardConfig.h"
#include "progression/CardDefinition.h"
#include "progression/CardInventory.h"
#include "progression/Energy.h"
#include "progression/EnergyManager.h"
#include "progression/HeroDefinition.h"
#include "progression/HeroGui.h"
#include "progression/HeroManager.h"
#include "progression/HeroTierConfig.h"
#include "progression/HeroesConfig.h"
#include "progression/ItemConfigs.h"
#include "progression/MissionPreselects.h"
#include "progression/MissionsConfig.h"
#include "progression/NanobotManager.h"
#include "progression/Nanobots.h"
#include "progression/PlayerLevelConfig.h"
#include "progression/PlayerLevelManager.h"
#include "progression/PlayerManager.h"
#include "progression/ProtectorLevelConfig.h"
#include "progression/RewardSets.h"
#include "progression/SettingsManager.h"
#include "progression/Wallet.h"
#include "progression/WeaponDefinition.h"
#include "progression/WeaponGUI.h"
#include "progression/WeaponsManager.h"
#include "progression/launcher/GameLauncher.h"
#include "progression/missions/MissionManager.h"
#include "progression/rewards/GameRewardParsing.h"

#include "engine/content/ComponentRegistry.h"
#include "engine/content/DataAsset.h"

#include <array>
#include <string_view>

namespace zentu
{

namespace
{

// The item level tables the content ships, by kind: a hero row names them, and the kind decides the row type.
constexpr std::array<std::string_view, 4> WeaponTables = {"AssaultRifleConfig", "MachineGunConfig", "ShotgunConfig",
                                                          "SniperRifleConfig"};
// The array size is written out: a longer list fails to compile, while a size above the list's
// length leaves an empty id at the end, which would be registered too.
constexpr std::array<std::string_view, 2> ArmorTables = {"LightArmorConfig", "HeavyArmorConfig"};
constexpr std::array<std::string_view, 7> AbilityTables = {
    "RocketLauncherConfig", "TripleRocketsConfig", "GrenadeConfig", "TripleGrenadeConfig",
    "MinesConfig",          "AirstrikeConfig",     "BigBoomConfig"};
// Kept apart from AbilityTables because its rows are read as AbilityBuffBaseConfig, not
// AbilityBaseConfig. An id moved to the other array would be read with the wrong type.
constexpr std::array<std::string_view, 1> AbilityBuffTables = {"BerserkerConfig"};

// Registers each id of one kind under the same table type. TTable is named by the caller and N is
// deduced from the array, so WeaponTables with WeaponConfig makes four registrations.
template <typename TTable, std::size_t N>
void RegisterAll(engine::Resources& resources, const std::array<std::string_view, N>& ids)
{
    for (const std::string_view id : ids)
        RegisterConfiguration<TTable>(resources, id);
}

} // namespace

// A further manager needs its own line here before a scene or template file can name it.
void RegisterProgressionComponents(engine::ComponentRegistry& registry)
{
    registry.Register<PlayerManager>();
    registry.Register<GameLauncher>();
    registry.Register<Wallet>();
    registry.Register<EnergyManager>();
    registry.Register<PlayerLevelManager>();
    registry.Register<CardInventory>();
    registry.Register<NanobotManager>();
    registry.Register<WeaponsManager>();
    registry.Register<ArmorManager>();
    registry.Register<AbilityManager>();
    registry.Register<HeroManager>();
    registry.Register<SettingsManager>();
    registry.Register<MissionPreselects>();
    registry.Register<MissionManager>();
    registry.Register<GameRewardParsing>();
    registry.Register<AnalyticsManager>();
    registry.Register<FacebookProvider>();
    registry.Register<AWSAnalyticsProvider>();
}

void RegisterProgressionAssets(engine::Resources& resources)
{
    RegisterConfiguration<Energy>(resources, "Energy");
    RegisterConfiguration<PlayerLevelConfig>(resources, "PlayerLevelConfig");
    RegisterConfiguration<Nanobots>(resources, "Nanobots");
    RegisterConfiguration<HeroesConfig>(resources, "HeroesConfig");
    RegisterConfiguration<HeroTierConfig>(resources, "HeroTierConfig");
    RegisterConfiguration<ProtectorLevelConfig>(resources, "ProtectorLevelConfig");
    // From here four table kinds share types: 4 weapon, 2 armor, 7 ability and 1 buff table. A new
    // table of a known kind needs only its id in the array above.
    RegisterAll<WeaponConfig>(resources, WeaponTables);
    RegisterAll<ArmorConfig>(resources, ArmorTables);
    RegisterAll<AbilityBaseConfig>(resources, AbilityTables);
    RegisterAll<AbilityBuffBaseConfig>(resources, AbilityBuffTables);
    RegisterConfiguration<CardConfig>(resources, "CardConfig");
    RegisterConfiguration<MissionsConfig>(resources, "MissionsConfig");
    RegisterConfiguration<RewardSets>(resources, "RewardSets");

    // Data assets are registered by type alone, without an id, unlike the tables above.
    engine::RegisterDataAsset<HeroDefinition>(resources);
    engine::RegisterDataAsset<WeaponDefinition>(resources);
    engine::RegisterDataAsset<ArmorDefinition>(resources);
    engine::RegisterDataAsset<AbilityDefinition>(resources);
    engine::RegisterDataAsset<CardDefinition>(resources);
    engine::RegisterDataAsset<HeroGui>(resources);
    engine::RegisterDataAsset<WeaponGUI>(resources);
}

} // namespace zentu
