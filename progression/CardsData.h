#pragma once

#include "core/DataAccessObject.h"
#include "progression/CardsDataRaw.h"

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace engine
{
class Resources;
}

namespace zentu
{

class Card;
class CardConfig;
class ConfigurationsModule;
class HeroCard;
class IHeroLookup;
class ItemCard;

// The player's cards, owned by the card inventory: the counts of the downloaded record, and a card object for every
// row of the table "CardConfig", made again at every load. Counts change only in memory (a claimed reward, an
// evolve, an upgrade); the server learns of spent cards from the evolve and upgrade actions. Nothing here checks
// amounts: callers ask HasEnoughCards first, and a count may go negative.
class CardsData final : public DataAccessObject<CardsData, CardsDataRaw>
{
    ENGINE_NAMED(CardsData)

public:
    // The module, the hero lookup and resources outlive the object; heroes and resources may be null (no hero
    // manager, no card looks).
    CardsData(ConfigurationsModule& configurationsModule, const IHeroLookup* heroes, engine::Resources* resources);
    ~CardsData() override;

    // 0 when the id is not owned.
    [[nodiscard]] std::int32_t GetCardAmount(std::string_view cardId) const;
    // False for an id not in the record, whatever the amount (0 included).
    [[nodiscard]] bool HasEnoughCards(std::string_view cardId, std::int32_t amount) const;
    void AddCard(std::string_view cardId, std::int32_t amount);
    // Leaves an id the record does not hold alone.
    void SpendCard(std::string_view cardId, std::int32_t amount);

    // The card of that id: the one made at the last load, or, before the first, a new one each call. None, with
    // the error "Missing definition in Card configs for " + id, when the table has no such card.
    [[nodiscard]] std::shared_ptr<Card> GetCard(std::string_view cardId) const;
    // Whether the table has a row with that id.
    [[nodiscard]] bool IsCardId(std::string_view cardId) const;

    [[nodiscard]] const std::vector<std::shared_ptr<HeroCard>>& heroCards() const { return m_HeroCards; }
    [[nodiscard]] const std::vector<std::shared_ptr<ItemCard>>& itemCards() const { return m_ItemCards; }

protected:
    // Gives a record without a map an empty one and makes the cards of the table again, then announces the load,
    // so subscribers see the new cards.
    void OnLoaded() override;

private:
    std::shared_ptr<CardConfig> m_Config; // none (logged) when the content has no table
    const IHeroLookup* m_Heroes;
    engine::Resources* m_Resources;
    std::vector<std::shared_ptr<HeroCard>> m_HeroCards;
    std::vector<std::shared_ptr<ItemCard>> m_ItemCards;
};

} // namespace zentu
