// The names the game stores records under and logs its classes by are the ones its classes declare. Records on
// players' devices were written under the compiler's class names shortened to the class alone: each declared name
// must stay that name, or a stored record would no longer be found.

#include "core/ConfirmationRequestedEvent.h"
#include "core/LanguageChanged.h"
#include "core/SceneEvents.h"
#include "core/server/CacheHeroPowerAction.h"
#include "core/server/DownloadError.h"
#include "core/server/EvolveHeroAction.h"
#include "core/server/GetDataServerAction.h"
#include "core/server/LoginServerAction.h"
#include "core/server/RegisterServerAction.h"
#include "core/server/RequestDoneEvent.h"
#include "core/server/SaveDataServerAction.h"
#include "core/server/ServerActionSendBuffer.h"
#include "core/server/TestServerAction.h"
#include "core/server/UnlockHeroAction.h"
#include "core/server/UpgradeSlotAction.h"
#include "core/server/UseNanoBotAction.h"
#include "progression/CardsData.h"
#include "progression/CardsDataRaw.h"
#include "progression/DatabasePlayerData.h"
#include "progression/EnergyData.h"
#include "progression/EnergyDataRaw.h"
#include "progression/HeroDataRaw.h"
#include "progression/HeroesData.h"
#include "progression/LoginLostEvent.h"
#include "progression/MissionPreselectsData.h"
#include "progression/MissionPreselectsDataRaw.h"
#include "progression/NanoBotsDataRaw.h"
#include "progression/NanobotsData.h"
#include "progression/PlayerData.h"
#include "progression/PlayerLevelData.h"
#include "progression/PlayerLevelDataRaw.h"
#include "progression/ServerTime.h"
#include "progression/ServerTimeData.h"
#include "progression/SettingsData.h"
#include "progression/SettingsRawData.h"
#include "progression/WalletData.h"
#include "progression/WalletDataRaw.h"
#include "progression/analytics/CommonAnalytlytics.h"
#include "progression/analytics/SessionAnalytics.h"

#include "engine/base/TypeInfo.h"
#include "engine/base/TypeNames.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

namespace
{

// Pairs the two names of one class: the text it declares and the compiler's own type information.
// `declared` is only a view, so the text behind it has to outlive the entry. `type` can be a plain
// pointer because a type_info object lives until the program ends.
struct NamedClass
{
    std::string_view declared;
    const std::type_info* type;
};

template <typename T>
NamedClass Named()
{
    // Both members are taken from the same T, so an entry cannot pair the name of one class with
    // the type of another. No object of T is made: typeid on a type needs none, so a class that is
    // hard to construct can be listed as well.
    return {engine::DeclaredTypeName<T>(), &typeid(T)};
}

TEST(StoredTypeNames, EveryStoredOrLoggedClassDeclaresTheNameItsRecordsWereWrittenUnder)
{
    // The list is written by hand and nothing collects the classes for it. A new stored or logged
    // class is compared by the loop below once it has a line here; its declared name goes
    // unchecked by this test until then.
    const std::vector<NamedClass> classes = {
        // Data objects and the records they keep in the preferences store.
        Named<zentu::PlayerData>(),
        Named<zentu::DatabasePlayerData>(),
        Named<zentu::WalletData>(),
        Named<zentu::WalletDataRaw>(),
        Named<zentu::EnergyData>(),
        Named<zentu::EnergyDataRaw>(),
        Named<zentu::PlayerLevelData>(),
        Named<zentu::PlayerLevelDataRaw>(),
        Named<zentu::ServerTime>(),
        Named<zentu::ServerTimeData>(),
        Named<zentu::CardsData>(),
        Named<zentu::CardsDataRaw>(),
        Named<zentu::HeroesData>(),
        Named<zentu::HeroesDataRaw>(),
        Named<zentu::NanobotsData>(),
        Named<zentu::NanoBotsDataRaw>(),
        Named<zentu::SettingsData>(),
        Named<zentu::SettingsRawData>(),
        Named<zentu::MissionPreselectsData>(),
        Named<zentu::MissionPreselectsDataRaw>(),
        Named<zentu::SessionAnalytics::SessionAnalyticsData>(),
        // Server actions, by which the log names each request, the player-data download among them.
        Named<zentu::GetDataServerAction<zentu::DatabasePlayerData>>(),
        Named<zentu::LoginServerAction>(),
        Named<zentu::RegisterServerAction>(),
        Named<zentu::SaveDataServerAction>(),
        Named<zentu::TestServerAction>(),
        Named<zentu::ServerActionSendBuffer>(),
        Named<zentu::EvolveHeroAction>(),
        Named<zentu::UpgradeSlotAction>(),
        Named<zentu::CacheHeroPowerAction>(),
        Named<zentu::UnlockHeroAction>(),
        Named<zentu::UseNanoBotAction>(),
        // Events, by which the hub logs what it publishes.
        Named<zentu::DownloadError>(),
        Named<zentu::RequestDoneEvent>(),
        Named<zentu::LoginLostEvent>(),
        Named<zentu::LanguageChanged>(),
        Named<zentu::ConfirmationRequestedEvent>(),
        Named<zentu::CommonAnalytlytics::CommonAnalyticsData>(),
        Named<zentu::SceneLoadingStartedEvent>(),
        Named<zentu::SceneLoadProgressEvent>(),
        Named<zentu::SceneLoadedEvent>(),
        Named<zentu::SceneDestroyedEvent>(),
        Named<zentu::SceneInitializedEvent>(),
    };
    for (const NamedClass& named : classes)
    {
        // A single expectation serves the whole list, so its own text would not tell which class
        // failed; the trace adds that class's readable name. EXPECT_EQ rather than ASSERT_EQ lets
        // the loop go on after a mismatch, so one run reports each class whose two names differ.
        SCOPED_TRACE(engine::ReadableTypeName(*named.type));
        EXPECT_EQ(named.declared, engine::ShortTypeName(*named.type));
    }
}

TEST(StoredTypeNames, TheDownloadNamesItsRecordClassInsideItsOwn)
{
    // The loop above compares two computed names with each other, while here the expected text is
    // a literal. It fixes the form of a template's name: the argument stays inside the angle
    // brackets, and both the class and its argument lose the zentu namespace.
    EXPECT_EQ(engine::DeclaredTypeName<zentu::GetDataServerAction<zentu::DatabasePlayerData>>(),
              "GetDataServerAction<DatabasePlayerData>");
}

} // namespace
