/*
 * Runs one slot upgrade twice, as the game offers it and as the server's rules carry it out, and
 * checks that the two agree. The game side starts over the shipped content, downloads the case's
 * cards and builds the item from the stored slot index. The server side gets a hand-made record
 * with the same balance, cards and index, and a request with the price and level the item shows.
 * Both must refuse, leaving balance and slot alone, or both must accept, with the balance, cards
 * and slot changed by the amounts the item gives.
 */
#include "core/CoreComponents.h"
#include "progression/AbilityManager.h"
#include "progression/ArmorManager.h"
#include "progression/Card.h"
#include "progression/CardInventory.h"
#include "progression/CardsData.h"
#include "progression/IItem.h"
#include "progression/ProgressionContent.h"
#include "progression/WeaponsManager.h"
#include "server/PlayerRecord.h"
#include "server/RewardConstants.h"
#include "server/Rules.h"
#include "server/Tables.h"
#include "tests/progression/ItemsTestContent.h"
#include "tests/progression/LocalServerRun.h"
#include "tests/progression/ProgressionTestWorld.h"
#include "tests/support/CapturedLog.h"

#include "engine/content/Resources.h"
#include "engine/platform/FakeHttpClient.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace
{

using tests::ShippedServerTables;

// One upgrade of one item of a shipped hero, from a stored slot index with a balance of soft currency and cards.
struct UpgradeCase
{
    const char* name;
    const char* heroId;
    const char* slotType; // "weaponId", "armorId" or "abilityId"
    // The slot index as stored, before the upgrade. It may lie outside the item's table: the cases
    // include -2 and 12.
    int stored;
    int soft;
    // Counts by card id; an empty map is a player who owns none.
    std::map<std::string, int> cards;
};

std::string ItemIdOf(const zentu::server::HeroRow& row, const std::string& slotType)
{
    return slotType == "weaponId" ? row.weaponId : slotType == "armorId" ? row.armorId : row.abilityId;
}

// The game over the shipped content, with the cards of the case downloaded, and the server's copy of the same
// account: the item as the game reads it must lead to what the server does with the upgrade the game would send.
class UpgradeRulesTest : public ::testing::TestWithParam<UpgradeCase>
{
protected:
    UpgradeRulesTest()
    {
        zentu::RegisterCoreAssets(m_Resources);
        zentu::RegisterProgressionAssets(m_Resources);
    }

    // ASSERT_NE needs a function that returns void, so the game is left in m_Game instead of being
    // returned.
    void Start(const std::map<std::string, int>& cards)
    {
        m_Game = tests::StartedGame(m_Http, m_Device, m_Resources, {{"cards", {{"cards", cards}}}});
        ASSERT_NE(m_Game, nullptr);
    }

    std::unique_ptr<zentu::IItem> Item(const std::string& slotType, const std::string& itemId)
    {
        if (slotType == "weaponId")
            return m_Game->Weapons().GetWeapon(itemId, m_Hero);
        if (slotType == "armorId")
            return m_Game->Armors().GetArmor(itemId, m_Hero);
        return m_Game->Abilities().GetAbility(itemId, m_Hero);
    }

    // Members are destroyed in reverse order, so the game goes before the client, device and
    // resources it was started with.
    tests::CapturedLog m_Log;
    engine::Resources m_Resources{tests::ShippedContent()};
    tests::Device m_Device;
    engine::FakeHttpClient m_Http;
    std::unique_ptr<tests::ProgressionGame> m_Game;
    tests::FakeHeroSlots m_Hero;
};

TEST_P(UpgradeRulesTest, TheServerPaysAndRaisesTheSlotExactlyAsTheItemOffersIt)
{
    const UpgradeCase& c = GetParam();
    const zentu::server::HeroRow* row = ShippedServerTables().Hero(c.heroId);
    ASSERT_NE(row, nullptr);
    const std::string itemId = ItemIdOf(*row, c.slotType);
    // The slot's key in the server's record. The assertion on slotId() below ties it to the key
    // the item itself uses, so that both sides mean the same slot.
    const std::string key = c.slotType == std::string("weaponId")  ? "0"
                            : c.slotType == std::string("armorId") ? "1"
                                                                   : "2";
    Start(c.cards);
    (c.slotType == std::string("weaponId")  ? m_Hero.weapon
     : c.slotType == std::string("armorId") ? m_Hero.armor
                                            : m_Hero.ability) = c.stored;
    const auto item = Item(c.slotType, itemId);
    ASSERT_NE(item, nullptr) << itemId;
    ASSERT_EQ(item->slotType(), c.slotType);
    ASSERT_EQ(item->slotId(), key);
    const zentu::CardsData& cards = *m_Game->Cards().data();
    const std::shared_ptr<zentu::Card> price = item->cardForUpgrade();
    // The order matters: cardForUpgrade() may give null, so the null test has to come before
    // price->id() is read.
    const bool offered = !item->isMaxLevel() && c.soft >= item->softPrice() && price != nullptr &&
                         cards.HasEnoughCards(price->id(), item->cardPrice());

    zentu::server::PlayerRecord record;
    record.wallet = {c.soft, 0};
    for (const auto& [id, count] : c.cards)
        record.cards.emplace_back(id, count);
    zentu::server::HeroRecord hero;
    hero.tier = row->startTier;
    // The index goes in as stored, even out of range, so the server's rules have to cope with it
    // by themselves.
    hero.slots = {{key, c.stored}};
    record.heroes = {{c.heroId, hero}};
    std::vector<std::string> notes;
    const zentu::server::Rules rules(ShippedServerTables(), zentu::server::RewardConstants{});
    const bool applied = rules.UpgradeSlot(record, c.heroId, c.slotType,
                                           {std::nullopt, item->softPrice(), item->level(), std::nullopt}, notes);

    EXPECT_EQ(applied, offered) << "the server upgrades exactly when the game offers the upgrade";
    // Looks for notes in which the server disagrees with the price or level sent. It runs for
    // refused upgrades too.
    for (const std::string& note : notes)
        EXPECT_EQ(note.find("the client says"), std::string::npos) << note;
    const int slot = zentu::server::CountOf(record.heroes.front().second.slots, key);
    if (!offered)
    {
        // A refusal must not tidy the record either: a stored 12 stays 12.
        EXPECT_EQ(record.wallet.soft, c.soft);
        EXPECT_EQ(slot, c.stored);
        return;
    }
    EXPECT_EQ(record.wallet.soft, c.soft - item->softPrice());
    EXPECT_EQ(zentu::server::CountOf(record.cards, price->id()), cards.GetCardAmount(price->id()) - item->cardPrice());
    // The expected slot is counted from boughtIndex(), not from c.stored: with a stored -2, adding
    // one to the raw value would ask for -1.
    EXPECT_EQ(slot, item->boughtIndex() + 1);
    m_Hero = {};
    (c.slotType == std::string("weaponId")  ? m_Hero.weapon
     : c.slotType == std::string("armorId") ? m_Hero.armor
                                            : m_Hero.ability) = slot;
    EXPECT_EQ(item->level(), item->boughtIndex() + 1) << "the server's new index is the level the game shows next";
}

// A case does not say whether its upgrade goes through; both sides work that out from the shipped
// tables. The cases at index 7 and 12 come with 9999 soft currency and 99 cards, so that a refusal
// there is not for want of means. Case names become part of the test names, so they must be unique
// and hold only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    ShippedItems, UpgradeRulesTest,
    ::testing::Values(
        UpgradeCase{"TheFirstUpgrade", "Vanguard", "weaponId", 0, 1500, {{"IronAssaultRifle", 2}}},
        UpgradeCase{"ASoftCurrencyShort", "Vanguard", "weaponId", 0, 99, {{"IronAssaultRifle", 2}}},
        UpgradeCase{"ACardShort", "Vanguard", "weaponId", 0, 1500, {{"IronAssaultRifle", 1}}},
        UpgradeCase{"TheCardNeverOwned", "Vanguard", "weaponId", 2, 1500, {}},
        UpgradeCase{"IntoTheLastRow", "Vanguard", "weaponId", 6, 1500, {{"PlatinumAssaultRifle", 10}}},
        UpgradeCase{"AtTheLastRow", "Vanguard", "weaponId", 7, 9999, {{"PlatinumAssaultRifle", 99}}},
        UpgradeCase{"AStoredIndexBeyondTheTable", "Vanguard", "weaponId", 12, 9999, {{"PlatinumAssaultRifle", 99}}},
        UpgradeCase{"ANegativeStoredIndex", "Vanguard", "weaponId", -2, 1500, {{"IronAssaultRifle", 2}}},
        UpgradeCase{"AnArmor", "Bulwark", "armorId", 3, 500, {{"SilverHeavyArmor", 5}}},
        UpgradeCase{"ABaseAbility", "Hawkeye", "abilityId", 1, 200, {{"BronzeAirstrike", 3}}},
        UpgradeCase{"ABuffAbility", "Warden", "abilityId", 4, 750, {{"SilverBerserker", 6}}}),
    [](const ::testing::TestParamInfo<UpgradeCase>& testCase) { return std::string(testCase.param.name); });

} // namespace
