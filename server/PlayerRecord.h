#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zentu::server
{

// Counts by id in the order the ids were first added (nanobots, cards, a hero's slots).
using OrderedCounts = std::vector<std::pair<std::string, int>>;

struct EnergyRecord
{
    int amount = 0; // units counted, not yet including those regenerated since
    std::int64_t next = -1; // Unix second of the next unit; -1 = full
};

struct PlayerLevelRecord
{
    int level = 0; // 0-based level index
    std::int64_t levelXp = 0; // experience inside the level
};

struct WalletRecord
{
    int soft = 0; // never negative
    int hard = 0; // never negative
};

struct HeroRecord
{
    OrderedCounts slots; // item slot "0", "1", "2" -> bought index; a missing key is index 0
    int levelIndex = 0; // level - 1
    int experience = 0;
    int tier = 0; // may sit below the hero's start tier; read clamped
    int power = -1; // the client's last computed power; -1 until it sends one
    bool isUnlocked = false; // always false for the server's accounts: the client reads true as locked
};

struct MissionStars
{
    int normalStars = 0; // 0 or 3
    int hardStars = 0; // 0 or 3
};

// One account's stored progress, in the layout of the player data the client downloads. The order of nanobots,
// cards, heroes and missions is the order they were added, and stays so across saves.
struct PlayerRecord
{
    int age = 0;
    std::string playerId;
    std::string playerName;
    EnergyRecord energy;
    PlayerLevelRecord player;
    WalletRecord wallet;
    OrderedCounts nanoBots;
    OrderedCounts cards;
    std::vector<std::pair<std::string, HeroRecord>> heroes;
    std::vector<std::pair<int, MissionStars>> missions;

    // The wire and storage form, without "time" (the reply adds the server's clock).
    [[nodiscard]] nlohmann::ordered_json ToJson() const;
    // Replaces the members that `json` holds and keeps the others; on a malformed member returns false with error
    // naming it and leaves the record unchanged.
    [[nodiscard]] bool ReadMembers(const nlohmann::ordered_json& json, std::string& error);

    [[nodiscard]] HeroRecord* FindHero(std::string_view heroId);
    [[nodiscard]] MissionStars* FindMission(int missionId);
    // The mission's entry, appended with no stars when missing.
    MissionStars& MissionEntry(int missionId);
};

// The count under an id; 0 when the id is missing.
[[nodiscard]] int CountOf(const OrderedCounts& counts, std::string_view id);
// Adds to an id's count (appending the id when missing), saturating at the int range and never going below 0.
void AddCount(OrderedCounts& counts, std::string_view id, std::int64_t amount);

} // namespace zentu::server
