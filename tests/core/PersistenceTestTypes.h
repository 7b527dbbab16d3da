/*
 * Defines the records and data objects that the persistence tests store and load. A record gives
 * its short name and lists its members in a field table, which names them in the stored JSON;
 * polymorphic members also need a registry that maps class names to types. The data objects wrap a
 * record and expose it, so tests can look at what a load did to it.
 */
#pragma once

#include "core/DataAccessObject.h"

#include "engine/serial/FieldTable.h"
#include "engine/serial/TypeRegistry.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace tests::persistence
{

// The records and data objects the persistence and data-object tests store and load, shaped like the game's.

struct SettingsRawData
{
    // This name is the key in the store when a save or load gives none.
    ENGINE_NAMED(SettingsRawData)

    float soundEffectsVolume = 1.0f;
    std::string language = "en";
    std::map<std::string, int> tutorialSteps;

    // The order of the calls is the order of the members in the JSON, and the strings are the
    // names there; tests compare the stored text literally, so changing either breaks them.
    static void DeclareFields(engine::FieldTable<SettingsRawData>& fields)
    {
        fields.Add("soundEffectsVolume", &SettingsRawData::soundEffectsVolume);
        fields.Add("language", &SettingsRawData::language);
        fields.Add("tutorialSteps", &SettingsRawData::tutorialSteps);
    }
};

struct WalletDataRaw
{
    ENGINE_NAMED(WalletDataRaw)

    int softCurrency = 0;
    int hardCurrency = 0;

    static void DeclareFields(engine::FieldTable<WalletDataRaw>& fields)
    {
        fields.Add("softCurrency", &WalletDataRaw::softCurrency);
        fields.Add("hardCurrency", &WalletDataRaw::hardCurrency);
    }
};

struct SessionAnalytics
{
    // Nested to show that the outer class's name does not become part of the key.
    struct SessionAnalyticsData
    {
        ENGINE_NAMED(SessionAnalyticsData)

        int sessionCount = 0;
        std::vector<std::string> reportedOnce;

        static void DeclareFields(engine::FieldTable<SessionAnalyticsData>& fields)
        {
            fields.Add("sessionCount", &SessionAnalyticsData::sessionCount);
            fields.Add("reportedOnce", &SessionAnalyticsData::reportedOnce);
        }
    };
};

// A batched action as the request buffer keeps it: the stored entry names its class.
struct BufferedAction
{
    // Objects are deleted through pointers to this base, and the tests use dynamic_cast on it;
    // both need a virtual member.
    virtual ~BufferedAction() = default;
};

struct EvolveHeroAction final : BufferedAction
{
    std::string heroId;
    int cardsUsed = 0;

    static void DeclareFields(engine::FieldTable<EvolveHeroAction>& fields)
    {
        fields.Add("heroId", &EvolveHeroAction::heroId);
        fields.Add("cardsUsed", &EvolveHeroAction::cardsUsed);
    }
};

struct UseNanoBotAction final : BufferedAction
{
    std::string nanobotId;

    static void DeclareFields(engine::FieldTable<UseNanoBotAction>& fields)
    {
        fields.Add("nanobotId", &UseNanoBotAction::nanobotId);
    }
};

// A local static built on first use, so it is ready whenever a field table asks for it. The lambda
// fills the registry before it becomes const.
inline const engine::TypeRegistry<BufferedAction>& BufferedActions()
{
    static const engine::TypeRegistry<BufferedAction> registry = [] {
        engine::TypeRegistry<BufferedAction> actions("batched actions");
        // The string is what the stored entry's "type" holds; renaming it makes older entries
        // unknown.
        actions.Register<EvolveHeroAction>("EvolveHeroAction");
        actions.Register<UseNanoBotAction>("UseNanoBotAction");
        return actions;
    }();
    return registry;
}

// The unique pointers make this record movable but not copyable.
struct BufferedActionsData
{
    ENGINE_NAMED(BufferedActionsData)

    std::vector<std::unique_ptr<BufferedAction>> actions;
    std::unique_ptr<BufferedAction> current;

    static void DeclareFields(engine::FieldTable<BufferedActionsData>& fields)
    {
        // The registry goes along with the field, so that loading can make the class an entry
        // names.
        fields.Add("actions", &BufferedActionsData::actions, BufferedActions());
        fields.Add("current", &BufferedActionsData::current, BufferedActions());
    }
};

// Data objects over those records. Each shows its record, which the game's data classes keep to themselves.
class SettingsData final : public zentu::DataAccessObject<SettingsData, SettingsRawData>
{
    ENGINE_NAMED(SettingsData)

public:
    // Returns the pointer itself, so a test can tell a record filled in place from a replaced one.
    [[nodiscard]] const std::shared_ptr<SettingsRawData>& Raw() const { return m_RawData; }
};

class WalletData final : public zentu::DataAccessObject<WalletData, WalletDataRaw>
{
    ENGINE_NAMED(WalletData)

public:
    [[nodiscard]] const std::shared_ptr<WalletDataRaw>& Raw() const { return m_RawData; }
};

} // namespace tests::persistence
