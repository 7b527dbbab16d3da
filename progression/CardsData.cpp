/*
 * Keeps the card counts in the loaded record and a list of card objects built from the config
 * table. The count methods work directly on the record's map, while GetCard and IsCardId go by the
 * table, so a card can exist with a count of 0. OnLoaded rebuilds the objects on each load. The
 * count methods dereference the record, so one must be set before they are called.
 */
#include "progression/CardsData.h"

#include "core/configurations/ConfigurationsModule.h"
#include "progression/Card.h"
#include "progression/CardConfig.h"

#include "engine/base/Log.h"

#include <algorithm>
#include <limits>
#include <string>

namespace zentu
{

namespace
{

// A count plus a change, held to the int range.
std::int32_t SaturatedSum(std::int32_t count, std::int64_t change)
{
    // The sum is taken in 64 bits, so 2147483647 plus 1 is held at 2147483647 instead of
    // overflowing.
    const std::int64_t sum = static_cast<std::int64_t>(count) + change;
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(sum, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}

template <typename TCard>
std::shared_ptr<TCard> FindCard(const std::vector<std::shared_ptr<TCard>>& cards, std::string_view cardId)
{
    const auto found =
        std::find_if(cards.begin(), cards.end(), [cardId](const auto& card) { return card->id() == cardId; });
    return found != cards.end() ? *found : nullptr;
}

} // namespace

CardsData::CardsData(ConfigurationsModule& configurationsModule, const IHeroLookup* heroes,
                     engine::Resources* resources)
    : m_Config(configurationsModule.GetConfig<CardConfig>("CardConfig"))
    , m_Heroes(heroes)
    , m_Resources(resources)
{
}

CardsData::~CardsData() = default;

std::int32_t CardsData::GetCardAmount(std::string_view cardId) const
{
    if (!m_RawData->cards)
        return 0;
    const auto found = m_RawData->cards->find(std::string(cardId));
    return found != m_RawData->cards->end() ? found->second : 0;
}

bool CardsData::HasEnoughCards(std::string_view cardId, std::int32_t amount) const
{
    if (!m_RawData->cards)
        return false;
    const auto found = m_RawData->cards->find(std::string(cardId));
    return found != m_RawData->cards->end() && found->second >= amount;
}

void CardsData::AddCard(std::string_view cardId, std::int32_t amount)
{
    if (!m_RawData->cards)
        m_RawData->cards.emplace();
    // Indexing inserts a missing id with 0, so adding 3 of an unowned card stores 3.
    std::int32_t& count = (*m_RawData->cards)[std::string(cardId)];
    count = SaturatedSum(count, amount);
}

void CardsData::SpendCard(std::string_view cardId, std::int32_t amount)
{
    if (!m_RawData->cards)
        return;
    const auto found = m_RawData->cards->find(std::string(cardId));
    // The amount is widened before it is negated, because the lowest 32-bit value has no positive
    // counterpart. There is no floor at zero: spending 5 from a count of 3 leaves -2.
    if (found != m_RawData->cards->end())
        found->second = SaturatedSum(found->second, -static_cast<std::int64_t>(amount));
}

bool CardsData::IsCardId(std::string_view cardId) const
{
    if (!m_Config)
        return false;
    return std::any_of(m_Config->rows.begin(), m_Config->rows.end(),
                       [cardId](const CardConfigRow& row) { return row.cardId() == cardId; });
}

std::shared_ptr<Card> CardsData::GetCard(std::string_view cardId) const
{
    const CardConfigRow* row = nullptr;
    if (m_Config)
    {
        const auto found = std::find_if(m_Config->rows.begin(), m_Config->rows.end(),
                                        [cardId](const CardConfigRow& r) { return r.cardId() == cardId; });
        row = found != m_Config->rows.end() ? &*found : nullptr;
    }
    if (row == nullptr)
    {
        ENGINE_LOG_ERROR("Missing definition in Card configs for ", cardId);
        return nullptr;
    }
    if (row->isHeroCard())
    {
        // The lists date from the last load, so a row that entered the table since then is not
        // found here and gets a new card that is not stored; two such calls return different
        // objects.
        if (std::shared_ptr<HeroCard> card = FindCard(m_HeroCards, cardId))
            return card;
        return std::make_shared<HeroCard>(std::string(cardId), *this, m_Heroes);
    }
    if (std::shared_ptr<ItemCard> card = FindCard(m_ItemCards, cardId))
        return card;
    return std::make_shared<ItemCard>(std::string(cardId), *this, m_Resources);
}

void CardsData::OnLoaded()
{
    if (!m_RawData->cards)
        m_RawData->cards.emplace();
    // Clearing first keeps a second load from doubling the lists. It drops only their references:
    // a caller still holding a card keeps that old object alive.
    m_HeroCards.clear();
    m_ItemCards.clear();
    if (m_Config)
    {
        for (const CardConfigRow& row : m_Config->rows)
        {
            if (row.isHeroCard())
                m_HeroCards.push_back(std::make_shared<HeroCard>(row.cardId(), *this, m_Heroes));
            else
                m_ItemCards.push_back(std::make_shared<ItemCard>(row.cardId(), *this, m_Resources));
        }
    }
    DataAccessObject::OnLoaded();
}

} // namespace zentu
