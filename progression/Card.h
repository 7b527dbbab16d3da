#pragma once

#include "progression/Grade.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace engine
{
class Resources;
}

namespace zentu
{

class CardDefinition;
class CardsData;
class Hero;
class IHeroLookup;

// One card of the game: a hero card or an item card, made by CardsData from its table "CardConfig". Its count is
// read from the owner's record on every call. The owner outlives its cards.
class Card
{
public:
    virtual ~Card() = default;
    Card(const Card&) = delete;
    Card& operator=(const Card&) = delete;

    [[nodiscard]] const std::string& id() const { return m_Id; }
    // How many of it the player owns.
    [[nodiscard]] virtual std::int32_t count() const;

protected:
    Card(std::string id, const CardsData& data);

    std::string m_Id;
    const CardsData* m_Data;
};

// A hero's own card (its id is the hero's): unlocks and evolves that hero.
class HeroCard final : public Card
{
public:
    // heroes may be null (no hero manager): the card then has no hero.
    HeroCard(std::string id, const CardsData& data, const IHeroLookup* heroes);

    // The hero of the card's id; null (logged by the hero manager) when the roster has none.
    [[nodiscard]] Hero* hero() const;

private:
    const IHeroLookup* m_HeroManager; // the core scene's hero manager, for the whole run
};

// An item's card: a grade word ("Iron" … "Platinum") followed by the item id ("GoldAssaultRifle"). The grade, the
// item id and the look are worked out once, when the card is made.
class ItemCard final : public Card
{
public:
    // Logs "Not found grade in cardId " + id when the id does not open with a capitalised word, and
    // "Didn't find card definition for id " + the item id when the content has no look for the item (resources may
    // be null: there is then none).
    ItemCard(std::string id, const CardsData& data, engine::Resources* resources);
    ~ItemCard() override;

    [[nodiscard]] const std::string& gradeString() const { return m_GradeString; }
    [[nodiscard]] Grade grade() const { return m_Grade; }
    [[nodiscard]] const std::string& itemId() const { return m_ItemId; }
    // Null when the content has no look for the item.
    [[nodiscard]] const std::shared_ptr<const CardDefinition>& cardDefinition() const { return m_CardDefinition; }

    // The grade word at the start of a card id: one capital letter A-Z and every lower-case letter a-z after it;
    // empty when the id opens otherwise.
    [[nodiscard]] static std::string_view GradePrefix(std::string_view cardId);

private:
    std::string m_GradeString;
    Grade m_Grade = Grade::Iron;
    std::string m_ItemId;
    std::shared_ptr<const CardDefinition> m_CardDefinition;
};

} // namespace zentu
