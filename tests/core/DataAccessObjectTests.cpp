/*
 * Tests how a data object takes over a shared record, announces the load to its subscribers and
 * refuses a record it cannot hold. Records are loaded directly or through a
 * BasicSerializationProvider. The successful loads check the order of the announcements, the state
 * subscribers see and the identity of the record. The refused loads share one parameterised body,
 * which checks that the earlier record stays in place, that an error is logged and that no
 * subscriber is told.
 */
#include "core/DataAccessObject.h"

#include "core/BasicSerializationProvider.h"
#include "core/RecordRef.h"
#include "tests/core/PersistenceTestTypes.h"
#include "tests/support/CapturedLog.h"

#include "engine/serial/FieldTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace
{

using tests::persistence::SettingsRawData;
using tests::persistence::WalletData;
using tests::persistence::WalletDataRaw;

struct HeroesDataRaw
{
    ENGINE_NAMED(HeroesDataRaw)

    std::map<std::string, int> powers; // hero id -> power

    static void DeclareFields(engine::FieldTable<HeroesDataRaw>& fields)
    {
        fields.Add("powers", &HeroesDataRaw::powers);
    }
};

// A data object that keeps something derived from its record: the hero ids, strongest first.
class HeroRoster final : public zentu::DataAccessObject<HeroRoster, HeroesDataRaw>
{
    ENGINE_NAMED(HeroRoster)

public:
    [[nodiscard]] const std::vector<std::string>& Strongest() const { return m_Strongest; }

protected:
    // The list is rebuilt from nothing, because a data object can be loaded many times. The base
    // call stays last: a subscriber told before the sort had finished would read the order of the
    // previous load.
    void OnLoaded() override
    {
        m_Strongest.clear();
        for (const auto& [id, power] : m_RawData->powers)
            m_Strongest.push_back(id);
        // The map yields the ids in ascending order and the sort is stable, so heroes of equal
        // power stay ordered by id. Both lookups find their entry, as the ids were just taken from
        // the same map.
        std::ranges::stable_sort(m_Strongest, [this](const std::string& a, const std::string& b) {
            return m_RawData->powers.at(a) > m_RawData->powers.at(b);
        });
        DataAccessObject::OnLoaded();
    }

private:
    std::vector<std::string> m_Strongest;
};

// The player-data reply as the download reads it: each part its own shared record.
struct PlayerDataReply
{
    std::shared_ptr<WalletDataRaw> wallet;
};

// Each call makes a new record, so two wallets with equal amounts still differ when their pointers
// are compared.
std::shared_ptr<WalletDataRaw> Wallet(int soft, int hard)
{
    auto wallet = std::make_shared<WalletDataRaw>();
    wallet->softCurrency = soft;
    wallet->hardCurrency = hard;
    return wallet;
}

TEST(DataAccessObject, EveryLoadIsAnnouncedToTheSubscribersInSubscriptionOrder)
{
    WalletData wallet;
    std::vector<std::string> told;
    // The name is captured by value because the callback outlives this call's parameter. The list
    // is captured by reference, so all subscribers write into one sequence that shows their order.
    const auto subscribe = [&](const std::string& name) {
        return wallet.Subscribe([&told, name](const WalletData& loaded) {
            told.push_back(name + ":" + std::to_string(loaded.Raw()->softCurrency));
        });
    };
    const engine::Subscription first = subscribe("Header");
    engine::Subscription second = subscribe("Shop");
    const engine::Subscription third = subscribe("Reward");

    // The first load writes three entries with 100. Shop is then disposed, so the second load adds
    // just Header and Reward with 250, still in their old order.
    wallet.Load(Wallet(100, 5));
    second.Dispose();
    wallet.Load(Wallet(250, 5));

    EXPECT_EQ(told, (std::vector<std::string>{"Header:100", "Shop:100", "Reward:100", "Header:250", "Reward:250"}));
}

TEST(DataAccessObject, ADerivedObjectHasRebuiltItselfWhenItsSubscribersAreTold)
{
    HeroRoster roster;
    std::vector<std::string> seen;
    const engine::Subscription subscription =
        roster.Subscribe([&](const HeroRoster& loaded) { seen = loaded.Strongest(); });

    auto heroes = std::make_shared<HeroesDataRaw>();
    // Sorted by falling power, 1280, 750 and 300 give h2, h3, h1, which differs from the map's own
    // order. A list that was never sorted would therefore fail.
    heroes->powers = {{"h1", 300}, {"h2", 1280}, {"h3", 750}};
    roster.Load(heroes);

    EXPECT_EQ(seen, (std::vector<std::string>{"h2", "h3", "h1"}));
}

TEST(DataAccessObject, AReplysPartHandedOverByABasicProviderBecomesTheVeryRecord)
{
    PlayerDataReply reply{Wallet(900, 12)};
    // The selector returns the shared pointer itself, so no record is copied on the way from the
    // reply to the provider.
    const std::function<std::shared_ptr<WalletDataRaw>(const PlayerDataReply&)> selector =
        [](const PlayerDataReply& r) { return r.wallet; };
    WalletData wallet;
    int announced = 0;
    const engine::Subscription subscription = wallet.Subscribe([&](const WalletData&) { ++announced; });

    zentu::BasicSerializationProvider provider(selector(reply));
    wallet.Load(provider);

    // The pointers are compared, not the amounts. The reply and the data object share one record
    // from here on, so a change made through either shows in both.
    EXPECT_EQ(wallet.Raw(), reply.wallet) << "the reply's own record, not a copy";
    EXPECT_EQ(announced, 1);
    EXPECT_FALSE(wallet.Save(provider)) << "a reply keeps nothing, so nothing is reported as saved";
    EXPECT_EQ(wallet.Raw()->softCurrency, 900);
}

TEST(DataAccessObject, ASubscriberThatEndsTheObjectEndsTheAnnouncement)
{
    auto wallet = std::make_unique<WalletData>();
    int toldAfterTheEnd = 0;
    // The first subscriber destroys the data object in the middle of its own Load. The
    // announcement must notice this and stop without touching the object again. Both subscriptions
    // also outlive the object and end only when the test returns.
    const engine::Subscription first = wallet->Subscribe([&](const WalletData&) { wallet.reset(); });
    const engine::Subscription second = wallet->Subscribe([&](const WalletData&) {
        // After the reset the pointer is null, so the counter rises only if this callback runs
        // once the object has gone.
        if (wallet == nullptr)
            ++toldAfterTheEnd;
    });

    wallet->Load(std::make_shared<WalletDataRaw>());

    EXPECT_EQ(toldAfterTheEnd, 0) << "a later subscriber was handed the object that had gone";
}

// A load that would leave the data object without a record of its own class.
struct RefusedLoadCase
{
    const char* name;
    std::function<void(WalletData&)> load;
    // Text looked for among the logged errors. It can be the beginning of a message, as in the
    // derived-class case, which stops before the part about the records held.
    const char* error;
};

void PrintTo(const RefusedLoadCase& c, std::ostream* os)
{
    *os << c.name;
}

class RefusedLoadTest : public ::testing::TestWithParam<RefusedLoadCase>
{
};

TEST_P(RefusedLoadTest, KeepsTheRecordAndAnnouncesNothing)
{
    tests::CapturedLog log;
    WalletData wallet;
    // A first valid load gives the refused one something to damage: both the pointer and the 40
    // must still be there afterwards.
    const std::shared_ptr<WalletDataRaw> kept = Wallet(40, 2);
    wallet.Load(kept);
    int announced = 0;
    // Subscribed after the valid load, so the count starts at 0 and any announcement comes from
    // the refused load.
    const engine::Subscription subscription = wallet.Subscribe([&](const WalletData&) { ++announced; });

    GetParam().load(wallet);

    EXPECT_TRUE(log.ContainsError(GetParam().error));
    EXPECT_EQ(wallet.Raw(), kept);
    EXPECT_EQ(wallet.Raw()->softCurrency, 40);
    EXPECT_EQ(announced, 0);
}

// Adds no field, so it differs from its base in its class alone. That it is refused shows that the
// record's class must match exactly; being convertible to the base is not enough.
struct PremiumWalletDataRaw final : WalletDataRaw
{
    ENGINE_NAMED(PremiumWalletDataRaw)
};

// The by-value parameter gives Load a named provider to work on, so the table below can pass
// temporaries.
void LoadFrom(WalletData& wallet, zentu::BasicSerializationProvider provider)
{
    wallet.Load(provider);
}

// The first three rows reach a null record by different routes: a provider holding a null pointer,
// a provider holding an empty RecordRef, and a direct load. All must give the same message. The
// last two hand over a real record of the wrong class, one unrelated and one derived.
INSTANTIATE_TEST_SUITE_P(
    NullOrForeignRecords, RefusedLoadTest,
    ::testing::Values(
        RefusedLoadCase{
            "ProviderGivesNoRecord",
            [](WalletData& w) { LoadFrom(w, zentu::BasicSerializationProvider(std::shared_ptr<WalletDataRaw>())); },
            "Can not load null data for: WalletData"},
        RefusedLoadCase{"ProviderGivesAnEmptyReference",
                        [](WalletData& w) { LoadFrom(w, zentu::BasicSerializationProvider(zentu::RecordRef())); },
                        "Can not load null data for: WalletData"},
        RefusedLoadCase{"NoRecordLoadedDirectly", [](WalletData& w) { w.Load(std::shared_ptr<WalletDataRaw>()); },
                        "Can not load null data for: WalletData"},
        RefusedLoadCase{
            "ProviderGivesAnotherClass",
            [](WalletData& w) { LoadFrom(w, zentu::BasicSerializationProvider(std::make_shared<SettingsRawData>())); },
            "Can not load a SettingsRawData record into WalletData, which holds WalletDataRaw records"},
        RefusedLoadCase{"ProviderGivesADerivedClass",
                        [](WalletData& w) {
                            LoadFrom(w, zentu::BasicSerializationProvider(std::make_shared<PremiumWalletDataRaw>()));
                        },
                        "Can not load a PremiumWalletDataRaw record into WalletData"}),
    [](const ::testing::TestParamInfo<RefusedLoadCase>& tested) { return std::string(tested.param.name); });

} // namespace
