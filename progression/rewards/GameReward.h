#pragma once

#include "progression/Nanobot.h"
#include "progression/rewards/RewardType.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace zentu
{

class Card;
class CardInventory;
class EnergyManager;
class Hero;
class HeroManager;
class NanobotManager;
class PlayerLevelManager;
class Wallet;
struct DatabaseReward;

// One reward of a mission, as the after-mission screen shows and claims it, or, without an amount, as a preview of
// what a mission may give. Claiming applies it to the player's data on the device; the server has applied it on its
// own side already, so nothing is sent. Made by GameRewardParsing, whose managers (the core scene's, for the whole
// run) every kind keeps.
class GameReward
{
public:
    static constexpr std::int32_t DefaultSortOrder = 999;

    virtual ~GameReward() = default;
    GameReward(const GameReward&) = delete;
    GameReward& operator=(const GameReward&) = delete;

    std::int32_t amount = 0;
    std::string param;
    std::int32_t sortOrderForGui = DefaultSortOrder; // lower first
    std::int32_t minNumberForGui = 0; // previews only
    std::int32_t maxNumberForGui = 0;

    // Applies the reward to the data on the device, each time it is called: claiming once is the caller's part.
    virtual void ClaimRewardLocaly() = 0;
    [[nodiscard]] virtual RewardType rewardType() const = 0;

protected:
    explicit GameReward(const DatabaseReward& reward);
};

using GameRewardList = std::vector<std::shared_ptr<GameReward>>;

class GameRewardSoft final : public GameReward
{
public:
    GameRewardSoft(const DatabaseReward& reward, Wallet& wallet);

    void ClaimRewardLocaly() override;
    [[nodiscard]] RewardType rewardType() const override { return RewardType::Soft; }

private:
    Wallet* m_Wallet;
};

class GameRewardPlayerXP final : public GameReward
{
public:
    GameRewardPlayerXP(const DatabaseReward& reward, PlayerLevelManager& playerLevelManager);

    void ClaimRewardLocaly() override;
    [[nodiscard]] RewardType rewardType() const override { return RewardType::PlayerExperience; }

private:
    PlayerLevelManager* m_PlayerLevelManager;
};

class GameRewardHeroXP final : public GameReward
{
public:
    GameRewardHeroXP(const DatabaseReward& reward, HeroManager& heroManager);

    // The hero of the reward's id; null (logged by the hero manager) when the roster has none.
    Hero* hero = nullptr;

    // Without the hero this changes nothing (the hero manager logs the missing hero).
    void ClaimRewardLocaly() override;
    [[nodiscard]] RewardType rewardType() const override { return RewardType::HeroExperience; }

private:
    HeroManager* m_HeroManager;
};

class GameRewardCard final : public GameReward
{
public:
    GameRewardCard(const DatabaseReward& reward, CardInventory& cardInventory);

    // None when the id is not a card of the card table; the cards are added under the id all the same.
    std::shared_ptr<Card> card;

    void ClaimRewardLocaly() override;
    [[nodiscard]] RewardType rewardType() const override { return RewardType::Card; }

private:
    CardInventory* m_CardInventory;
};

class GameRewardNanoBot final : public GameReward
{
public:
    GameRewardNanoBot(const DatabaseReward& reward, NanobotManager& nanobotManager);

    // The kind shown; an id other than "nanobot2" to "nanobot4" reads as the first kind. The claim adds to the count
    // under the id exactly as sent.
    Nanobot id = Nanobot::Id1;

    void ClaimRewardLocaly() override;
    [[nodiscard]] RewardType rewardType() const override { return RewardType::NanoBot; }

private:
    NanobotManager* m_NanobotManager;
};

class GameRewardHard final : public GameReward
{
public:
    GameRewardHard(const DatabaseReward& reward, Wallet& wallet);

    void ClaimRewardLocaly() override;
    [[nodiscard]] RewardType rewardType() const override { return RewardType::Hard; }

private:
    Wallet* m_Wallet;
};

class GameRewardEnergy final : public GameReward
{
public:
    GameRewardEnergy(const DatabaseReward& reward, EnergyManager& energyManager);

    void ClaimRewardLocaly() override;
    [[nodiscard]] RewardType rewardType() const override { return RewardType::Energy; }

private:
    EnergyManager* m_EnergyManager;
};

} // namespace zentu
