#pragma once

#include "server/PlayerRecord.h"
#include "server/RewardConstants.h"
#include "server/Tables.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zentu::server
{

class RandomSource;

// The numbers of the client's reward types; the server grants only Soft, PlayerExperience, Card, NanoBot and Hard.
enum class RewardType
{
    Material = 0,
    Soft = 1,
    PlayerExperience = 2,
    HeroExperience = 3,
    Card = 4,
    NanoBot = 5,
    Hard = 6,
    Energy = 7,
};

struct Reward
{
    RewardType type = RewardType::Soft;
    int amount = 0; // > 0
    std::string param; // the card id for Card, the nanobot id for NanoBot, else empty
};

// What the client claims it paid or gained; only compared with the server's own numbers and a mismatch noted.
struct ClientClaims
{
    std::optional<std::int64_t> cards;
    std::optional<std::int64_t> soft;
    std::optional<std::int64_t> itemLevel;
    std::optional<bool> leveledUp;
};

// The game rules as pure functions over a player record and the tables. Nothing here refuses: a rule that cannot
// apply changes nothing and says why in a "rule: ..." note, because a refused request blocks the client for good.
class Rules final
{
public:
    Rules(const Tables& tables, const RewardConstants& constants)
        : m_Tables(&tables)
        , m_Constants(constants)
    {
    }

    // Counts the units regenerated up to `now` into the record (Unix seconds).
    void FoldEnergy(EnergyRecord& energy, std::int64_t now) const;
    // The energy a mission costs in the given difficulty.
    [[nodiscard]] int MissionEnergyCost(const MissionRow& mission, bool isHard) const;
    // Folds, then takes up to `cost` units; returns the units taken. A full stock that drops below the maximum starts
    // its refill period now.
    int ChargeEnergy(EnergyRecord& energy, int cost, std::int64_t now, std::vector<std::string>& notes) const;

    void AddPlayerExperience(PlayerLevelRecord& player, std::int64_t amount) const;
    // Returns whether the hero rose at least one level.
    bool AddHeroExperience(HeroRecord& hero, const HeroRow& row, std::int64_t amount) const;

    // The rewards of one finished game, in reply order. `firstClear`: the difficulty had no stars when the game
    // was opened.
    [[nodiscard]] std::vector<Reward> RollRewards(const MissionRow& mission, bool isHard, bool isWin, bool firstClear,
                                                  RandomSource& random, std::vector<std::string>& notes) const;
    void GrantRewards(PlayerRecord& record, const std::vector<Reward>& rewards) const;
    // A win sets the played difficulty's stars to 3; a loss changes nothing.
    void ApplyResult(PlayerRecord& record, int missionId, bool isHard, bool isWin) const;
    [[nodiscard]] static int StarsOf(const PlayerRecord& record, int missionId, bool isHard);

    // Each returns whether the record changed in the way the client asked.
    bool EvolveHero(PlayerRecord& record, std::string_view heroId, const ClientClaims& claims,
                    std::vector<std::string>& notes) const;
    bool UpgradeSlot(PlayerRecord& record, std::string_view heroId, std::string_view slotId, const ClientClaims& claims,
                     std::vector<std::string>& notes) const;
    bool UseNanobot(PlayerRecord& record, std::string_view nanoBotId, std::string_view heroId,
                    const ClientClaims& claims, std::vector<std::string>& notes) const;
    bool CacheHeroPower(PlayerRecord& record, std::string_view heroId, std::optional<std::int64_t> power,
                        std::vector<std::string>& notes) const;

    // The record of a hero the heroes table lists, made with the defaults when the account has none yet; null
    // (with a note) for any other id.
    HeroRecord* HeroForAction(PlayerRecord& record, std::string_view action, std::string_view heroId,
                              const HeroRow*& row, std::vector<std::string>& notes) const;

private:
    const Tables* m_Tables; // outlives the rules
    RewardConstants m_Constants;
};

} // namespace zentu::server
