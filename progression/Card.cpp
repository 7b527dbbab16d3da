/*
 * Answers for a card's count, hero and grade, starting from its id. Count and hero are looked up
 * at each call in objects the card only points to, so these must outlive it. An item card works
 * out its grade and item id once, in its constructor, and loads its definition by that item id.
 */
#include "progression/Card.h"

#include "progression/CardDefinition.h"
#include "progression/CardsData.h"
#include "progression/CardsGUI.h"
#include "progression/IHeroLookup.h"
#include "progression/detail/Definitions.h"

#include "engine/base/Log.h"

#include <utility>

namespace zentu
{

namespace
{

// ASCII only: the device's language must not change which letters count as capitals.
constexpr bool IsUpper(char c)
{
    return c >= 'A' && c <= 'Z';
}

constexpr bool IsLower(char c)
{
    return c >= 'a' && c <= 'z';
}

} // namespace

Card::Card(std::string id, const CardsData& data)
    : m_Id(std::move(id))
    , m_Data(&data)
{
}

std::int32_t Card::count() const
{
    return m_Data->GetCardAmount(m_Id);
}

HeroCard::HeroCard(std::string id, const CardsData& data, const IHeroLookup* heroes)
    : Card(std::move(id), data)
    , m_HeroManager(heroes)
{
}

Hero* HeroCard::hero() const
{
    // The card's id doubles as the hero's id.
    return m_HeroManager != nullptr ? m_HeroManager->GetHero(m_Id) : nullptr;
}

ItemCard::ItemCard(std::string id, const CardsData& data, engine::Resources* resources)
    : Card(std::move(id), data)
{
    const std::string_view prefix = GradePrefix(m_Id);
    if (prefix.empty())
    {
        ENGINE_LOG_ERROR("Not found grade in cardId ", m_Id);
        // A card without a grade stays usable: it counts as Iron, and its whole id names the item.
        m_GradeString = "Iron";
        m_ItemId = m_Id;
    }
    else
    {
        m_GradeString = std::string(prefix);
        m_ItemId = m_Id.substr(prefix.size());
    }
    m_Grade = CardsGUI::ConvertToGrade(m_GradeString);
    // With no resources nothing is loaded, and the error below is logged as for a definition that
    // wasn't found.
    if (resources != nullptr)
        m_CardDefinition = detail::LoadDefinition<CardDefinition>(*resources, CardDefinition::Folder, m_ItemId);
    if (m_CardDefinition == nullptr)
        ENGINE_LOG_ERROR("Didn't find card definition for id ", m_ItemId);
}

ItemCard::~ItemCard() = default;

// Takes a capital and the small letters after it, at least one: "GoldRifle" gives "Gold" and
// leaves "Rifle" as the item id, while "AK47" gives nothing. The word isn't compared with the
// known grades here. The result points into cardId and must not outlive it.
std::string_view ItemCard::GradePrefix(std::string_view cardId)
{
    if (cardId.size() < 2 || !IsUpper(cardId[0]) || !IsLower(cardId[1]))
        return {};
    std::size_t end = 2;
    while (end < cardId.size() && IsLower(cardId[end]))
        ++end;
    return cardId.substr(0, end);
}

} // namespace zentu
