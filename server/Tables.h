#pragma once

#include "server/Sheet.h"
#include "server/TableRows.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zentu::server
{

// A table of the override folder, sent to the client as it stands.
struct SheetOverride
{
    std::string sheetId;
    std::vector<std::vector<std::string>> data;
};

// Every configuration table the rules read, loaded once at start from <contentDir>/Configurations/ and, for the
// tables an override folder holds, from that folder instead. Immutable after loading, so any thread may read it.
class Tables final
{
public:
    // On failure returns null with error naming the file, and the row and column when a cell is at fault.
    [[nodiscard]] static std::optional<Tables> Load(const std::filesystem::path& contentDir,
                                                    const std::filesystem::path& sheetsDir, std::string& error);

    [[nodiscard]] const EnergyConfig& Energy() const { return m_Energy; }
    [[nodiscard]] const std::vector<PlayerLevelRow>& PlayerLevels() const { return m_PlayerLevels; }
    [[nodiscard]] const NanobotRow* Nanobot(std::string_view id) const;
    [[nodiscard]] const std::vector<HeroRow>& Heroes() const { return m_Heroes; }
    [[nodiscard]] const HeroRow* Hero(std::string_view heroId) const;
    [[nodiscard]] const std::vector<HeroTierRow>& HeroTiers() const { return m_HeroTiers; }
    // The hero level table a hero row names, or null when the row names none that gives levels.
    [[nodiscard]] const std::vector<HeroLevelRow>* HeroLevels(std::string_view tableId) const;
    // The level table of an item id named by a hero row; null for any other id.
    [[nodiscard]] const std::vector<ItemLevelRow>* ItemLevels(std::string_view itemId) const;
    [[nodiscard]] const MissionRow* Mission(int missionId) const;
    // True when the mission is the last one of its district in table order.
    [[nodiscard]] bool IsDistrictFinale(const MissionRow& mission) const;
    [[nodiscard]] const RewardSetRow* RewardSet(std::string_view id) const;

    // The shipped index's variant and timestamp, or the override folder's timestamp when one is loaded.
    [[nodiscard]] const std::string& Variant() const { return m_Variant; }
    [[nodiscard]] std::int64_t ConfigurationTimestamp() const { return m_Timestamp; }
    [[nodiscard]] bool HasOverrides() const { return m_HasOverrides; }
    [[nodiscard]] const std::vector<SheetOverride>& Overrides() const { return m_Overrides; }

private:
    std::string m_Variant;
    std::int64_t m_Timestamp = 0;
    bool m_HasOverrides = false;
    std::vector<SheetOverride> m_Overrides; // by sheet id

    EnergyConfig m_Energy;
    std::vector<PlayerLevelRow> m_PlayerLevels;
    std::vector<NanobotRow> m_Nanobots;
    std::vector<HeroRow> m_Heroes;
    std::vector<HeroTierRow> m_HeroTiers;
    std::vector<HeroLevelRow> m_ProtectorLevels;
    std::map<std::string, std::vector<ItemLevelRow>, std::less<>> m_ItemLevels;
    std::vector<MissionRow> m_Missions;
    std::map<std::pair<int, int>, int> m_DistrictFinales; // (world, district) -> missionId of its last row
    std::vector<RewardSetRow> m_RewardSets;
};

} // namespace zentu::server
