/*
 * Checks the player's card collection: how a card id splits into a grade and an item id, how
 * counts change in memory, and when card objects are shared. The fixture writes a small card table
 * and one look file, then starts a game on a fake HTTP client, so a test chooses the downloaded
 * counts and reads the resulting data through Cards(). Content has to be written before a game is
 * started on it. Expected errors are looked up in the captured log.
 */
#include "progression/Card.h"
#include "progression/CardDefinition.h"
#include "progression/CardInventory.h"
#include "progression/CardsData.h"
#include "tests/progression/ProgressionTestWorld.h"
#include "tests/support/CapturedLog.h"

#include "engine/platform/FakeHttpClient.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <string>

namespace
{

// A started game whose card table lists a hero card and item cards of several spellings, with the look of the
// item "AK47" only, and whose download gave the cards of `owned`.
class CardsTest : public ::testing::Test
{
protected:
    // `owned` maps card ids to counts; by default the player owns no cards.
    void Start(const nlohmann::json& owned = nlohmann::json::object())
    {
        // The first two rows are the column names and types. The flags are spelled True, false,
        // FALSE and False, so the one hero card and five item cards expected further down also
        // need the reading of bools to ignore case.
        m_Content.WriteTable("CardConfig", {{"cardId", "isHeroCard"},
                                            {"string", "bool"},
                                            {"Vanguard", "True"},
                                            {"GoldAK47", "false"},
                                            {"IronAK47", "FALSE"},
                                            {"Platinumshotgun", "False"},
                                            {"shotgun", "False"},
                                            {"Silver9mm", "False"}});
        // The file is named after the item id, not the card id, so GoldAK47 and IronAK47 share
        // this one look.
        m_Content.WriteFile("Definitions/Cards/AK47.json",
                            R"({"assetType": "CardDefinition", "cardNameId": "ID_Card_AK47",)"
                            R"( "cardLookSpriteName": "zentu-menu-cardlook-AK47"})");
        m_Game = tests::StartedGame(m_Http, m_Device, m_Content.Resources(), {{"cards", {{"cards", owned}}}});
        ASSERT_NE(m_Game, nullptr);
    }

    // Needs the inventory to have made its data already. The test that starts a game by hand
    // checks for that before its first call.
    zentu::CardsData& Cards() { return *m_Game->Cards().data(); }

    tests::CapturedLog m_Log;
    tests::ProgressionContent m_Content;
    tests::Device m_Device;
    engine::FakeHttpClient m_Http;
    // Declared last, so the game is destroyed before the client, device and content it was started
    // with.
    std::unique_ptr<tests::ProgressionGame> m_Game;
};

struct GradeCase
{
    const char* name;
    const char* cardId;
    zentu::Grade grade;
    const char* gradeString;
    const char* itemId;
    // Whether a card definition is found; it is looked up by itemId, and the fixture provides one
    // for AK47 alone.
    bool hasLook;
    const char* logged; // an error the card's making logs; empty for none
};

class ItemCardGradeTest : public CardsTest, public ::testing::WithParamInterface<GradeCase>
{
};

TEST_P(ItemCardGradeTest, TheGradeIsTheCapitalisedWordTheIdOpensWith)
{
    const GradeCase& c = GetParam();
    Start();

    // The cast gives null for an unknown id as well as for a hero card, so the next check covers
    // both.
    const auto card = std::dynamic_pointer_cast<zentu::ItemCard>(Cards().GetCard(c.cardId));
    ASSERT_NE(card, nullptr) << c.cardId << " is an item card of the table";
    EXPECT_EQ(card->grade(), c.grade);
    EXPECT_EQ(card->gradeString(), c.gradeString);
    EXPECT_EQ(card->itemId(), c.itemId);
    EXPECT_EQ(card->cardDefinition() != nullptr, c.hasLook);
    if (*c.logged != '\0')
    {
        EXPECT_TRUE(m_Log.ContainsError(c.logged)) << c.logged;
    }
    if (c.hasLook)
    {
        EXPECT_EQ(card->cardDefinition()->cardNameId, "ID_Card_AK47");
    }
}

// GoldAK47 splits at the second capital into Gold and AK47, Silver9mm at the digit into Silver and
// 9mm. The id shotgun has no capital in front and so no grade word: it falls back to Iron, keeps
// the whole id as its item id and logs an error. Platinumshotgun falls back to Iron too, but its
// grade string stays the whole word and its item id is empty.
INSTANTIATE_TEST_SUITE_P(
    CardIds, ItemCardGradeTest,
    ::testing::Values(GradeCase{"AGradeWordAndAnItemIdWithACapital", "GoldAK47", zentu::Grade::Gold, "Gold", "AK47",
                                true, ""},
                      GradeCase{"TheLowestGrade", "IronAK47", zentu::Grade::Iron, "Iron", "AK47", true, ""},
                      GradeCase{"AnItemIdOpeningWithADigit", "Silver9mm", zentu::Grade::Silver, "Silver", "9mm", false,
                                "Didn't find card definition for id 9mm"},
                      // The lower-case item id joins the grade word, which is then no grade.
                      GradeCase{"AnItemIdInLowerCase", "Platinumshotgun", zentu::Grade::Iron, "Platinumshotgun", "",
                                false, "Didn't find card definition for id "},
                      GradeCase{"NoGradeWordAtAll", "shotgun", zentu::Grade::Iron, "Iron", "shotgun", false,
                                "Not found grade in cardId shotgun"}),
    [](const ::testing::TestParamInfo<GradeCase>& testCase) { return std::string(testCase.param.name); });

// The prefix ends at the first character that is not a lower-case letter, so Goldrifle2 gives
// Goldrifle and stops at the digit. A capital with no lower-case letter behind it is no prefix at
// all.
TEST(ItemCardGradePrefix, TakesOneAsciiCapitalAndEveryLowerCaseLetterAfterIt)
{
    EXPECT_EQ(zentu::ItemCard::GradePrefix("BronzeRifle"), "Bronze");
    EXPECT_EQ(zentu::ItemCard::GradePrefix("Goldrifle2"), "Goldrifle");
    EXPECT_EQ(zentu::ItemCard::GradePrefix("GOLDRifle"), "") << "a capital needs a lower-case letter after it";
    EXPECT_EQ(zentu::ItemCard::GradePrefix("G"), "");
    EXPECT_EQ(zentu::ItemCard::GradePrefix("\xC3\x89meraude"), "") << "only A to Z count as capitals";
    EXPECT_EQ(zentu::ItemCard::GradePrefix(""), "");
}

TEST_F(CardsTest, CountsAreAddedAndSpentInMemoryAndAnUnownedIdIsNeverEnough)
{
    Start({{"Vanguard", 4}});

    EXPECT_EQ(Cards().GetCardAmount("Vanguard"), 4);
    EXPECT_EQ(Cards().GetCardAmount("GoldAK47"), 0);
    EXPECT_FALSE(Cards().HasEnoughCards("GoldAK47", 0)) << "an id not in the record is not enough even for 0";
    EXPECT_TRUE(Cards().HasEnoughCards("Vanguard", 4));
    EXPECT_FALSE(Cards().HasEnoughCards("Vanguard", 5));

    // Adding to an id the record lacks creates its entry: 3 added and 2 spent leave 1.
    Cards().AddCard("GoldAK47", 3);
    Cards().SpendCard("GoldAK47", 2);
    EXPECT_EQ(Cards().GetCardAmount("GoldAK47"), 1);
    Cards().SpendCard("IronAK47", 2);
    EXPECT_EQ(Cards().GetCardAmount("IronAK47"), 0) << "an id not held is left alone";
    EXPECT_FALSE(Cards().HasEnoughCards("IronAK47", 0)) << "spending did not create it";
    Cards().SpendCard("Vanguard", 6);
    EXPECT_EQ(Cards().GetCardAmount("Vanguard"), -2) << "spends are not checked: callers check first";
    EXPECT_TRUE(Cards().IsCardId("Silver9mm"));
    EXPECT_FALSE(Cards().IsCardId("vanguard")) << "ids compare exactly";
}

TEST_F(CardsTest, AfterTheDownloadEveryCardIsOneObjectAndAnUnknownIdIsNone)
{
    Start();

    EXPECT_EQ(Cards().heroCards().size(), 1u);
    EXPECT_EQ(Cards().itemCards().size(), 5u);
    // Shared pointers compare by address, so the checks on this card are about one object being
    // kept, not about equal contents.
    const std::shared_ptr<zentu::Card> card = Cards().GetCard("Vanguard");
    ASSERT_NE(std::dynamic_pointer_cast<zentu::HeroCard>(card), nullptr);
    EXPECT_EQ(Cards().GetCard("Vanguard"), card) << "the same card each time once the record is loaded";
    EXPECT_EQ(Cards().GetCard("GoldAK47"), Cards().GetCard("GoldAK47"));
    EXPECT_EQ(std::dynamic_pointer_cast<zentu::HeroCard>(card)->hero(), nullptr) << "no hero manager, no hero";

    EXPECT_EQ(Cards().GetCard("Nobody"), nullptr);
    EXPECT_TRUE(m_Log.ContainsError("Missing definition in Card configs for Nobody"));
}

TEST_F(CardsTest, BeforeAnyRecordIsLoadedACardIsNewEachTimeAndARecordWithoutAMapGetsAnEmptyOne)
{
    // Start() gives a game whose record is already loaded, so this test builds its own to look at
    // the time before the download.
    m_Content.WriteTable("CardConfig", {{"cardId", "isHeroCard"}, {"string", "bool"}, {"Vanguard", "True"}});
    // Replies are used in the order they are queued: first the answer to the registration, then
    // the player data with a null card map.
    m_Http.QueueReply(200, R"({"id":1,"token":"tok-1","hashedId":"hash-1"})");
    m_Http.QueueReply(200, tests::PlayerDataReply({{"cards", {{"cards", nullptr}}}}));
    m_Game = std::make_unique<tests::ProgressionGame>(m_Http, m_Device, m_Content.Resources(),
                                                      tests::AccountSettings("http://127.0.0.1:8731"));
    m_Game->Start();
    ASSERT_NE(m_Game->Cards().data(), nullptr) << "the inventory made its data at the scene's start";
    // Holding `first` keeps its address in use, so the second card can't be made in the same place
    // and pass for the same object.
    const std::shared_ptr<zentu::Card> first = Cards().GetCard("Vanguard");
    ASSERT_NE(first, nullptr);
    EXPECT_NE(Cards().GetCard("Vanguard"), first) << "not kept before the record is loaded";

    ASSERT_TRUE(m_Game->World().StepUntil([this] { return m_Game->Initialized(); }, 200));
    EXPECT_EQ(Cards().GetCardAmount("Vanguard"), 0);
    Cards().AddCard("Vanguard", 2);
    EXPECT_EQ(Cards().GetCardAmount("Vanguard"), 2) << "the null map became an empty one";
}

} // namespace
