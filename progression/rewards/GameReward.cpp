/*
 * Turns a reward the server listed into an object that can add itself to the player's data on the
 * device. Construction copies the amount and id, remembers the manager in charge and, for some
 * kinds, works out what to show and where to sort it. Claiming then asks that manager for its data
 * and adds the amount, or logs and adds nothing when there is no data; hero experience instead
 * goes straight through the hero manager.
 */
#include "progression/rewards/GameReward.h"

#include "progression/Card.h"
#include "progression/CardInventory.h"
#include "progression/CardsData.h"
#include "progression/EnergyData.h"
#include "progression/EnergyManager.h"
#include "progression/HeroManager.h"
#include "progression/NanobotManager.h"
#include "progression/NanobotsData.h"
#include "progression/PlayerLevelData.h"
#include "progression/PlayerLevelManager.h"
#include "progression/Wallet.h"
#include "progression/WalletData.h"
#include "progression/rewards/DatabaseReward.h"

#include "engine/base/Log.h"

namespace zentu
{

namespace
{

// Lower numbers come first, so hero cards (1) precede item cards (5 to 9), then nanobots (20) and
// soft currency (30). Kinds that set no order stay at 999, behind them all.
constexpr std::int32_t HeroCardSortOrder = 1;
// An item card sorts by its grade, the best first: Iron 9 down to Platinum 5.
constexpr std::int32_t ItemCardSortBase = 10;
constexpr std::int32_t NanobotSortOrder = 20;
constexpr std::int32_t SoftSortOrder = 30;

// A claim before the manager has made its data (before the core scene started) has nothing to apply to.
template <typename TData>
TData* DataOrLog(TData* data, const char* kind)
{
    if (data == nullptr)
        ENGINE_LOG_ERROR("A ", kind, " reward was claimed before the player's data was there; nothing was added");
    // Passed back even when null, so a claim can fetch, log and test within one if condition.
    return data;
}

} // namespace

GameReward::GameReward(const DatabaseReward& reward)
    : amount(reward.amount)
    , param(reward.param)
{
}

GameRewardSoft::GameRewardSoft(const DatabaseReward& reward, Wallet& wallet)
    : GameReward(reward)
    , m_Wallet(&wallet)
{
    sortOrderForGui = SoftSortOrder;
}

void GameRewardSoft::ClaimRewardLocaly()
{
    // The data is fetched at claim time, not kept from construction, so a reward built before the
    // data existed can still be claimed later.
    if (WalletData* data = DataOrLog(m_Wallet->data(), "soft currency"))
        data->AddSoftCurrency(amount);
}

GameRewardPlayerXP::GameRewardPlayerXP(const DatabaseReward& reward, PlayerLevelManager& playerLevelManager)
    : GameReward(reward)
    , m_PlayerLevelManager(&playerLevelManager)
{
}

void GameRewardPlayerXP::ClaimRewardLocaly()
{
    if (PlayerLevelData* data = DataOrLog(m_PlayerLevelManager->data(), "player experience"))
        data->AddXp(amount);
}

GameRewardHeroXP::GameRewardHeroXP(const DatabaseReward& reward, HeroManager& heroManager)
    : GameReward(reward)
    , hero(heroManager.GetHero(reward.param))
    , m_HeroManager(&heroManager)
{
}

void GameRewardHeroXP::ClaimRewardLocaly()
{
    // Goes by the id and not through the hero pointer, which may be null.
    m_HeroManager->AddHeroXP(param, amount);
}

GameRewardCard::GameRewardCard(const DatabaseReward& reward, CardInventory& cardInventory)
    : GameReward(reward)
    , m_CardInventory(&cardInventory)
{
    if (const CardsData* data = cardInventory.data())
        card = data->GetCard(param);
    // A null card fails both casts and keeps the default order 999. For an item card the grade's
    // number is subtracted: grade value 1 gives 10 - 1 = 9, value 5 gives 5.
    if (dynamic_cast<const HeroCard*>(card.get()) != nullptr)
        sortOrderForGui = HeroCardSortOrder;
    else if (const auto* itemCard = dynamic_cast<const ItemCard*>(card.get()))
        sortOrderForGui = ItemCardSortBase - static_cast<std::int32_t>(itemCard->grade());
}

void GameRewardCard::ClaimRewardLocaly()
{
    if (CardsData* data = DataOrLog(m_CardInventory->data(), "card"))
        data->AddCard(param, amount);
}

GameRewardNanoBot::GameRewardNanoBot(const DatabaseReward& reward, NanobotManager& nanobotManager)
    : GameReward(reward)
    , id(NanobotsData::Convert(reward.param))
    , m_NanobotManager(&nanobotManager)
{
    sortOrderForGui = NanobotSortOrder;
}

void GameRewardNanoBot::ClaimRewardLocaly()
{
    if (NanobotsData* data = DataOrLog(m_NanobotManager->data(), "nanobot"))
        data->Add(param, amount);
}

GameRewardHard::GameRewardHard(const DatabaseReward& reward, Wallet& wallet)
    : GameReward(reward)
    , m_Wallet(&wallet)
{
}

void GameRewardHard::ClaimRewardLocaly()
{
    if (WalletData* data = DataOrLog(m_Wallet->data(), "hard currency"))
        data->AddHardCurrency(amount);
}

// Sets no sort order, so energy stays at 999, as do hard currency and both kinds of experience.
GameRewardEnergy::GameRewardEnergy(const DatabaseReward& reward, EnergyManager& energyManager)
    : GameReward(reward)
    , m_EnergyManager(&energyManager)
{
}

void GameRewardEnergy::ClaimRewardLocaly()
{
    if (EnergyData* data = DataOrLog(m_EnergyManager->data(), "energy"))
        data->AddEnergy(amount);
}

} // namespace zentu
