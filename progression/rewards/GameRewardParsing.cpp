/*
 * Builds GameReward objects from two sources: a list of reward records, and the row of a reward
 * set that is to be shown as a preview. Both routes end in Make, which picks the class from the
 * record's kind and hands it a manager stored by Construct, so injection has to run first. The
 * record route logs and skips what Make turns down; the preview route fills in display ranges and
 * then sorts.
 */
#include "progression/rewards/GameRewardParsing.h"

#include "progression/CardInventory.h"
#include "progression/EnergyManager.h"
#include "progression/HeroManager.h"
#include "progression/NanobotManager.h"
#include "progression/PlayerLevelManager.h"
#include "progression/RewardSets.h"
#include "progression/Wallet.h"
#include "progression/rewards/DatabaseReward.h"

#include "engine/base/Log.h"
#include "engine/di/Injector.h"
#include "engine/serial/EnumNames.h"
#include "engine/serial/Json.h"

#include <algorithm>
#include <optional>
#include <string>
#include <utility>

namespace zentu
{

namespace
{

// The entries of a "cards" or "bots" cell (a JSON object from id to number), in the object's order. An empty cell
// has none; a cell that is not such an object is logged and read as empty, so one bad cell cannot break the
// missions built from the table.
std::vector<std::pair<std::string, double>> ReadRewardCell(const RewardSetsRow& rewardSet, const std::string& cell,
                                                           std::string_view column)
{
    std::vector<std::pair<std::string, double>> entries;
    if (cell.empty())
        return entries;
    // A cell that fails the nesting check becomes a discarded value without reaching the parser.
    // The false argument makes a syntax error give a discarded value too instead of throwing, so
    // both end in the one error branch below.
    const engine::Json object = engine::JsonNestingWithin(cell) ? engine::Json::parse(cell, nullptr, false)
                                                                : engine::Json(engine::Json::value_t::discarded);
    bool readable = object.is_object();
    if (readable)
    {
        for (const auto& [id, value] : object.items())
        {
            // One value that is not a number rejects the whole cell: {"a": 1, "b": "x"} gives no
            // entries, not just a.
            if (!value.is_number())
            {
                readable = false;
                break;
            }
            entries.emplace_back(id, value.get<double>());
        }
    }
    if (!readable)
    {
        ENGINE_LOG_ERROR("The reward set ", rewardSet.id(), " has an unreadable ", column,
                         " cell; the preview shows none of them");
        entries.clear();
    }
    return entries;
}

// A number without a name is kept as digits, so the log still identifies it: 4 gives "Card", 9
// gives "9".
std::string RewardTypeName(std::int32_t type)
{
    const std::optional<std::string_view> name = engine::EnumToName(static_cast<RewardType>(type));
    return name ? std::string(*name) : std::to_string(type);
}

} // namespace

void GameRewardParsing::InjectDependencies(engine::Injector& injector)
{
    GameManager::InjectDependencies(injector);
    injector.Call(*this, &GameRewardParsing::Construct);
}

// Sets all the pointers in one go, which is why Make can test m_Wallet alone. The managers are
// kept by address and not owned, so they must stay alive while rewards are made.
void GameRewardParsing::Construct(Wallet& wallet, CardInventory& cardInventory, EnergyManager& energyManager,
                                  HeroManager& heroManager, NanobotManager& nanobotManager,
                                  PlayerLevelManager& playerLevelManager)
{
    m_Wallet = &wallet;
    m_CardInventory = &cardInventory;
    m_EnergyManager = &energyManager;
    m_HeroManager = &heroManager;
    m_NanobotManager = &nanobotManager;
    m_PlayerLevelManager = &playerLevelManager;
}

GameRewardList GameRewardParsing::ConvertToGameRewards(const std::vector<DatabaseReward>& rewards) const
{
    GameRewardList converted;
    converted.reserve(rewards.size());
    for (const DatabaseReward& reward : rewards)
    {
        // The result can be shorter than the input, so positions in the two lists need not match.
        if (std::shared_ptr<GameReward> gameReward = ConvertToGameReward(reward))
            converted.push_back(std::move(gameReward));
        else
            ENGINE_LOG_ERROR("Didn't parsed reward ", RewardTypeName(reward.type), " with amount ", reward.amount,
                             " and param ", reward.param);
    }
    return converted;
}

std::shared_ptr<GameReward> GameRewardParsing::ConvertToGameReward(const DatabaseReward& reward) const
{
    // This switch only writes the log; Make decides what is created. Material and numbers without
    // a kind pass through silently and come back from Make as null.
    switch (reward.rewardType())
    {
    case RewardType::Soft:
        ENGINE_LOG("Parsing soft currency reward ", reward.amount);
        break;
    case RewardType::PlayerExperience:
        ENGINE_LOG("Parsing player experience reward ", reward.amount);
        break;
    case RewardType::HeroExperience:
        ENGINE_LOG("Parsing hero experience reward ", reward.param, " x", reward.amount, "XP");
        break;
    case RewardType::Card:
        ENGINE_LOG("Parsing card reward ", reward.param, " x", reward.amount);
        break;
    case RewardType::NanoBot:
        ENGINE_LOG("Parsing nanobot reward ", reward.param, " x", reward.amount);
        break;
    case RewardType::Hard:
        ENGINE_LOG("Parsing hard currency reward ", reward.amount);
        break;
    case RewardType::Energy:
        ENGINE_LOG("Parsing energy reward ", reward.amount);
        break;
    case RewardType::Material:
        break;
    }
    return Make(reward);
}

std::shared_ptr<GameReward> GameRewardParsing::Make(const DatabaseReward& reward) const
{
    // Covers a call before Construct, when the dereferences below would go through null pointers.
    // Callers get null, as they do for a kind without a class.
    if (m_Wallet == nullptr)
    {
        ENGINE_LOG_ERROR("GameRewardParsing was never given its managers; no reward can be made");
        return nullptr;
    }
    switch (reward.rewardType())
    {
    case RewardType::Soft:
        return std::make_shared<GameRewardSoft>(reward, *m_Wallet);
    case RewardType::PlayerExperience:
        return std::make_shared<GameRewardPlayerXP>(reward, *m_PlayerLevelManager);
    case RewardType::HeroExperience:
        return std::make_shared<GameRewardHeroXP>(reward, *m_HeroManager);
    case RewardType::Card:
        return std::make_shared<GameRewardCard>(reward, *m_CardInventory);
    case RewardType::NanoBot:
        return std::make_shared<GameRewardNanoBot>(reward, *m_NanobotManager);
    case RewardType::Hard:
        return std::make_shared<GameRewardHard>(reward, *m_Wallet);
    case RewardType::Energy:
        return std::make_shared<GameRewardEnergy>(reward, *m_EnergyManager);
    case RewardType::Material:
        break;
    }
    return nullptr;
}

std::shared_ptr<GameReward> GameRewardParsing::CreateSoftReward() const
{
    // Goes to Make directly, so a preview writes no parsing lines to the log. The amount stays 0;
    // CreatePreview sets the range to show.
    return Make({.type = static_cast<std::int32_t>(RewardType::Soft), .amount = 0, .param = {}});
}

std::shared_ptr<GameReward> GameRewardParsing::CreateNanobotReward(std::string_view nanobotId) const
{
    return Make({.type = static_cast<std::int32_t>(RewardType::NanoBot), .amount = 0, .param = std::string(nanobotId)});
}

std::shared_ptr<GameReward> GameRewardParsing::CreateCardReward(std::string_view cardId) const
{
    return Make({.type = static_cast<std::int32_t>(RewardType::Card), .amount = 0, .param = std::string(cardId)});
}

GameRewardList GameRewardParsing::CreatePreview(const RewardSetsRow& rewardSet) const
{
    GameRewardList preview;
    // One bound above 0 is enough: 0 to 50 is shown as a range that starts at none, while 0 to 0
    // adds no soft entry.
    if (rewardSet.softMin() > 0 || rewardSet.softMax() > 0)
    {
        if (std::shared_ptr<GameReward> soft = CreateSoftReward())
        {
            soft->minNumberForGui = rewardSet.softMin();
            soft->maxNumberForGui = rewardSet.softMax();
            preview.push_back(std::move(soft));
        }
    }
    const auto addEntries = [&](const std::string& cell, std::string_view column, auto create) {
        for (const auto& [id, number] : ReadRewardCell(rewardSet, cell, column))
        {
            if (number == 0.0)
                continue;
            if (std::shared_ptr<GameReward> reward = (this->*create)(id))
            {
                // 1 or more is a sure reward; a share below 1 is a chance, so the least it gives is none.
                reward->minNumberForGui = number >= 1.0 ? 1 : 0;
                // The number is not a count: 0.25 shows as 0 to 1, and both 1 and 3 show as 1 to
                // 1.
                reward->maxNumberForGui = 1;
                preview.push_back(std::move(reward));
            }
        }
    };
    addEntries(rewardSet.bots(), "bots", &GameRewardParsing::CreateNanobotReward);
    addEntries(rewardSet.cards(), "cards", &GameRewardParsing::CreateCardReward);
    SortRewards(preview);
    return preview;
}

int GameRewardParsing::SortRewards(const GameReward& a, const GameReward& b)
{
    // Gives exactly -1, 0 or 1: orders 2 and 5 give -1, 5 and 2 give 1.
    return a.sortOrderForGui < b.sortOrderForGui ? -1 : a.sortOrderForGui > b.sortOrderForGui ? 1 : 0;
}

void GameRewardParsing::SortRewards(GameRewardList& rewards)
{
    // Stability matters for the preview: entries of equal order stay as they were added, soft
    // currency first, then nanobots, then cards. The pointers are dereferenced unchecked, so the
    // list must hold no null; the lists built here leave nulls out.
    std::stable_sort(rewards.begin(), rewards.end(),
                     [](const std::shared_ptr<GameReward>& a, const std::shared_ptr<GameReward>& b) {
                         return SortRewards(*a, *b) < 0;
                     });
}

} // namespace zentu
