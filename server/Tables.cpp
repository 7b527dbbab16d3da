/*
 * Loads the configuration tables into typed rows, checks the values and then answers lookups by
 * id. Tables::Load reads the shipped index first, then the optional override sheets, then one
 * table after another through a TableLoader that picks the override or the shipped file. The hero
 * table has to come before the level and item tables, because its rows decide which of those are
 * needed. The first failure ends the load with its message in error, so no partly filled Tables
 * reaches the caller.
 */
#include "server/Tables.h"

#include "server/JsonFile.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <set>

namespace zentu::server
{

namespace
{

// Used both for loading the table and for answering HeroLevels, so the two cannot drift apart.
constexpr std::string_view ProtectorLevelConfigId = "ProtectorLevelConfig";

// Table ids become file names, so only plain names are accepted.
bool IsPlainId(std::string_view id)
{
    // Neither a dot nor a slash passes, so an id such as "../Energy" cannot lead out of the
    // configurations folder. Letters outside ASCII are refused as well.
    if (id.empty() || id.size() > 64)
        return false;
    return std::all_of(id.begin(), id.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
    });
}

// Reads a reward cell: a JSON object from id to number, in cell order; an empty cell gives nothing.
bool ReadDrops(const Sheet& sheet, int row, std::string_view column, std::vector<RewardDrop>& drops, std::string& error)
{
    // A cell {"a": 2, "b": 0.25} adds two drops in that order: a sure amount of 2 and a chance of
    // 0.25.
    const std::string text = sheet.Text(row, column);
    if (text.find_first_not_of(" \t") == std::string::npos)
        return true;
    // With exceptions off, malformed text gives a discarded value, which is not an object and so
    // ends in the same error as a list or a bare number. The ordered type keeps the ids in the
    // order of the cell, where the plain json type would sort them.
    const nlohmann::ordered_json cell = nlohmann::ordered_json::parse(text, nullptr, false);
    if (!cell.is_object())
    {
        error = sheet.Where(row, column) + ": not a JSON object of numbers";
        return false;
    }
    for (const auto& [id, value] : cell.items())
    {
        // The type test has to come first, since get<double>() throws on a text or a list.
        if (!value.is_number() || !std::isfinite(value.get<double>()))
        {
            error = sheet.Where(row, column) + ": the value of \"" + id + "\" is not a number";
            return false;
        }
        drops.push_back({id, value.get<double>()});
    }
    return true;
}

// Finds a table by id and makes sure it has the columns its reader is about to use. It keeps a
// reference to the override map, which therefore has to outlive it.
class TableLoader final
{
public:
    TableLoader(std::filesystem::path configurationsDir, const std::map<std::string, Sheet>& overrides)
        : m_ConfigurationsDir(std::move(configurationsDir))
        , m_Overrides(overrides)
    {
    }

    [[nodiscard]] std::optional<Sheet> Get(const std::string& id, const std::vector<std::string_view>& columns,
                                           std::string& error) const
    {
        // Some ids come out of cells of the hero table, so this check also covers table content: a
        // hero with an empty weaponId fails the load here.
        if (!IsPlainId(id))
        {
            error = m_ConfigurationsDir.string() + ": \"" + id + "\" is not a table id (letters, digits, _ and -)";
            return std::nullopt;
        }
        std::optional<Sheet> sheet;
        // An override replaces the whole table and is not merged with the shipped rows. The sheet
        // is copied, so the map stays complete for further reads.
        if (const auto found = m_Overrides.find(id); found != m_Overrides.end())
            sheet = found->second;
        else
        {
            const std::filesystem::path path = m_ConfigurationsDir / (id + ".csv");
            sheet = Sheet::Load(path, path.string(), error);
        }
        // Applies to overrides too, because a missing column would otherwise read silently as
        // zeros and empty texts.
        if (sheet && !sheet->RequireColumns(columns, error))
            return std::nullopt;
        return sheet;
    }

private:
    std::filesystem::path m_ConfigurationsDir;
    const std::map<std::string, Sheet>& m_Overrides;
};

// Reads the index file of either the shipped folder or the override folder. The timestamp is
// required in both; the variant is looked at only with needsVariant, and the id list only when
// configurationList is not null. Outputs may already be written when a later member fails, so they
// count only if the result is true.
bool ReadIndex(const std::filesystem::path& path, bool needsVariant, std::string& variant, std::int64_t& timestamp,
               std::vector<std::string>* configurationList, std::string& error)
{
    const std::optional<nlohmann::ordered_json> index = ReadJsonFile(path, error);
    if (!index)
        return false;
    if (!index->is_object())
    {
        error = path.string() + ": not a JSON object";
        return false;
    }
    const auto timestampMember = index->find("timestamp");
    // A quoted number and a fraction are both refused, as the value has to be a JSON integer.
    if (timestampMember == index->end() || !timestampMember->is_number_integer())
    {
        error = path.string() + ": \"timestamp\" is missing or not an integer";
        return false;
    }
    timestamp = timestampMember->get<std::int64_t>();
    if (needsVariant)
    {
        const auto variantMember = index->find("variant");
        if (variantMember == index->end() || !variantMember->is_string())
        {
            error = path.string() + ": \"variant\" is missing or not a text";
            return false;
        }
        variant = variantMember->get<std::string>();
    }
    if (configurationList)
    {
        const auto list = index->find("configurationList");
        if (list == index->end() || !list->is_array())
        {
            error = path.string() + ": \"configurationList\" is missing or not a list";
            return false;
        }
        for (const auto& id : *list)
        {
            if (!id.is_string())
            {
                error = path.string() + ": \"configurationList\" holds a value that is not a text";
                return false;
            }
            configurationList->push_back(id.get<std::string>());
        }
    }
    return true;
}

// Loads the CSV files of the override folder, keyed by file name without the extension. A name the
// shipped index does not list is an error, so a misspelled file cannot go unnoticed as an override
// without effect.
bool ReadOverrides(const std::filesystem::path& sheetsDir, const std::vector<std::string>& knownIds,
                   std::map<std::string, Sheet>& overrides, std::string& error)
{
    // The form with an error code reports a missing or unreadable folder as a message and does not
    // throw.
    std::error_code ec;
    std::filesystem::directory_iterator entries(sheetsDir, ec);
    if (ec)
    {
        error = sheetsDir.string() + ": cannot list the override sheets (" + ec.message() + ")";
        return false;
    }
    for (const auto& entry : entries)
    {
        const std::filesystem::path& path = entry.path();
        // Other files, such as the folder's own index, are passed over. The extension is compared
        // exactly, so "Energy.CSV" is passed over too.
        if (path.extension() != ".csv")
            continue;
        const std::string id = path.stem().string();
        if (std::find(knownIds.begin(), knownIds.end(), id) == knownIds.end())
        {
            error = path.string() + ": \"" + id + "\" is not a table of the shipped configuration index";
            return false;
        }
        std::optional<Sheet> sheet = Sheet::Load(path, path.string(), error);
        if (!sheet)
            return false;
        // The map orders the sheets by id, so the result does not depend on the order in which the
        // system lists the folder.
        overrides.emplace(id, std::move(*sheet));
    }
    return true;
}

// This table holds one setting per row, with its name in "id" and its number in "Value"; names the
// function does not know are ignored.
bool ReadEnergy(const TableLoader& loader, EnergyConfig& energy, std::string& error)
{
    const std::optional<Sheet> sheet = loader.Get("Energy", {"id", "Value"}, error);
    if (!sheet)
        return false;
    bool hasMax = false;
    bool hasRefill = false;
    for (int row = 0; row < sheet->DataRowCount(); ++row)
    {
        const std::string id = sheet->Text(row, "id");
        // The first Max row and the first RefillTime row count and later ones are ignored, while
        // the last HardMissionEnergyCoef row wins.
        if (id == "Max" && !hasMax)
        {
            energy.max = sheet->Int(row, "Value", error);
            hasMax = true;
        }
        else if (id == "RefillTime" && !hasRefill)
        {
            energy.refillSeconds = sheet->Int(row, "Value", error);
            hasRefill = true;
        }
        else if (id == "HardMissionEnergyCoef")
            energy.hardMissionEnergyCoef = sheet->Int(row, "Value", error);
        if (!error.empty())
            return false;
    }
    // The refill time divides every energy fold, and the maximum bounds every stock.
    if (!hasMax || !hasRefill || energy.max <= 0 || energy.refillSeconds <= 0 || energy.hardMissionEnergyCoef < 1)
    {
        error = sheet->SourceName() + ": needs the rows Max > 0 and RefillTime > 0, and HardMissionEnergyCoef >= 1";
        return false;
    }
    return true;
}

bool ReadPlayerLevels(const TableLoader& loader, std::vector<PlayerLevelRow>& levels, std::string& error)
{
    const std::optional<Sheet> sheet = loader.Get("PlayerLevelConfig", {"playerLevel", "levelXP"}, error);
    if (!sheet)
        return false;
    // A cell that does not convert puts a 0 into its row, but it also sets error, which is looked
    // at after the loop and fails the whole load.
    for (int row = 0; row < sheet->DataRowCount(); ++row)
        levels.push_back({sheet->Int(row, "playerLevel", error), sheet->Int(row, "levelXP", error)});
    // Tests error first, so the message about a bad cell is not replaced.
    if (error.empty() && levels.empty())
        error = sheet->SourceName() + ": has no level rows";
    return error.empty();
}

// Unlike the level tables, this one may have no data rows; every lookup in it then gives null.
bool ReadNanobots(const TableLoader& loader, std::vector<NanobotRow>& nanobots, std::string& error)
{
    const std::optional<Sheet> sheet = loader.Get("Nanobots", {"id", "amount"}, error);
    if (!sheet)
        return false;
    for (int row = 0; row < sheet->DataRowCount(); ++row)
        nanobots.push_back({sheet->Text(row, "id"), sheet->Int(row, "amount", error)});
    return error.empty();
}

bool ReadHeroes(const TableLoader& loader, std::vector<HeroRow>& heroes, std::string& error)
{
    // The classType column is not in this list, so a table without it still loads and leaves the
    // field empty.
    const std::optional<Sheet> sheet = loader.Get("HeroesConfig",
                                                  {"heroId", "heroLevelConfig", "weaponId", "armorId", "abilityId",
                                                   "unlocked", "startTier", "maxTier", "maxHeroLevel"},
                                                  error);
    if (!sheet)
        return false;
    for (int row = 0; row < sheet->DataRowCount(); ++row)
    {
        HeroRow hero;
        hero.heroId = sheet->Text(row, "heroId");
        hero.classType = sheet->Text(row, "classType");
        hero.heroLevelConfig = sheet->Text(row, "heroLevelConfig");
        hero.weaponId = sheet->Text(row, "weaponId");
        hero.armorId = sheet->Text(row, "armorId");
        hero.abilityId = sheet->Text(row, "abilityId");
        hero.unlocked = sheet->Bool(row, "unlocked", error);
        hero.startTier = sheet->Int(row, "startTier", error);
        hero.maxTier = sheet->Int(row, "maxTier", error);
        hero.maxHeroLevel = sheet->Int(row, "maxHeroLevel", error);
        // This check and the next run only while error is empty, because a failed read gives 0.
        // With startTier 2 and an unreadable maxTier, the tier check would compare 2 with 0 and
        // hide the real message.
        if (error.empty() && hero.heroId.empty())
            error = sheet->Where(row, "heroId") + ": empty hero id";
        if (error.empty() && hero.startTier > hero.maxTier)
            error = sheet->Where(row, "maxTier") + ": below startTier";
        if (!error.empty())
            return false;
        heroes.push_back(std::move(hero));
    }
    return true;
}

bool ReadHeroTiers(const TableLoader& loader, std::vector<HeroTierRow>& tiers, std::string& error)
{
    const std::optional<Sheet> sheet = loader.Get("HeroTierConfig", {"tier", "tierCards", "softCurrencyCost"}, error);
    if (!sheet)
        return false;
    // The rows are kept in sheet order, with no check that the tiers rise or are unique.
    for (int row = 0; row < sheet->DataRowCount(); ++row)
        tiers.push_back({sheet->Int(row, "tier", error), sheet->Int(row, "tierCards", error),
                         sheet->Int(row, "softCurrencyCost", error)});
    return error.empty();
}

// Reads the hero level table only if at least one hero names it, so content that does not use it
// may lack the file. Without it the list stays empty and HeroLevels gives null.
bool ReadProtectorLevels(const TableLoader& loader, const std::vector<HeroRow>& heroes,
                         std::vector<HeroLevelRow>& levels, std::string& error)
{
    const bool needed = std::any_of(heroes.begin(), heroes.end(),
                                    [](const HeroRow& hero) { return hero.heroLevelConfig == ProtectorLevelConfigId; });
    if (!needed)
        return true;
    const std::optional<Sheet> sheet = loader.Get(std::string(ProtectorLevelConfigId), {"heroLevel", "levelXP"}, error);
    if (!sheet)
        return false;
    // The experience is read as 64 bits here, while the player levels use 32.
    for (int row = 0; row < sheet->DataRowCount(); ++row)
        levels.push_back({sheet->Int(row, "heroLevel", error), sheet->Int64(row, "levelXP", error)});
    if (error.empty() && levels.empty())
        error = sheet->SourceName() + ": has no level rows";
    return error.empty();
}

// Loads one level table for each weapon, armor and ability the heroes name; the item id is itself
// the table id.
bool ReadItemLevels(const TableLoader& loader, const std::vector<HeroRow>& heroes,
                    std::map<std::string, std::vector<ItemLevelRow>, std::less<>>& items, std::string& error)
{
    // The set drops repeats, so a table shared by several heroes is read once: three heroes with
    // one common weapon and otherwise different items need 7 tables, not 9.
    std::set<std::string> itemIds;
    for (const HeroRow& hero : heroes)
        itemIds.insert({hero.weaponId, hero.armorId, hero.abilityId});
    for (const std::string& itemId : itemIds)
    {
        const std::optional<Sheet> sheet =
            loader.Get(itemId, {"itemLevel", "cardId", "cardCount", "softCost", "power"}, error);
        if (!sheet)
            return false;
        std::vector<ItemLevelRow> rows;
        for (int row = 0; row < sheet->DataRowCount(); ++row)
            rows.push_back({sheet->Int(row, "itemLevel", error), sheet->Text(row, "cardId"),
                            sheet->Int(row, "cardCount", error), sheet->Int(row, "softCost", error),
                            sheet->Int(row, "power", error)});
        // An item without levels fails the load, so a list found by ItemLevels has at least one
        // row.
        if (error.empty() && rows.empty())
            error = sheet->SourceName() + ": has no level rows";
        if (!error.empty())
            return false;
        items.emplace(itemId, std::move(rows));
    }
    return true;
}

bool ReadMissions(const TableLoader& loader, std::vector<MissionRow>& missions,
                  std::map<std::pair<int, int>, int>& districtFinales, std::string& error)
{
    const std::optional<Sheet> sheet = loader.Get(
        "MissionsConfig", {"missionId", "world", "district", "mission", "energyCost", "rewardSet", "hardmodeRewardSet"},
        error);
    if (!sheet)
        return false;
    for (int row = 0; row < sheet->DataRowCount(); ++row)
    {
        MissionRow mission;
        mission.missionId = sheet->Int(row, "missionId", error);
        mission.world = sheet->Int(row, "world", error);
        mission.district = sheet->Int(row, "district", error);
        mission.mission = sheet->Int(row, "mission", error);
        mission.energyCost = sheet->Int(row, "energyCost", error);
        mission.rewardSet = sheet->Text(row, "rewardSet");
        mission.hardmodeRewardSet = sheet->Text(row, "hardmodeRewardSet");
        if (error.empty() && mission.energyCost < 0)
            error = sheet->Where(row, "energyCost") + ": negative";
        // Returns before the row is recorded, so a bad mission never becomes the finale of its
        // district.
        if (!error.empty())
            return false;
        // Each row overwrites the one before, so the finale is the district's last row in sheet
        // order, not the one with the highest number. Rows with the missions 11, 12 and 13 of one
        // district leave 13; moving 11 to the end would leave 11.
        districtFinales[{mission.world, mission.district}] = mission.missionId;
        missions.push_back(std::move(mission));
    }
    return true;
}

bool ReadRewardSets(const TableLoader& loader, std::vector<RewardSetRow>& sets, std::string& error)
{
    const std::optional<Sheet> sheet = loader.Get("RewardSets", {"id", "softMin", "softMax", "cards", "bots"}, error);
    if (!sheet)
        return false;
    for (int row = 0; row < sheet->DataRowCount(); ++row)
    {
        RewardSetRow set;
        set.id = sheet->Text(row, "id");
        set.softMin = sheet->Int(row, "softMin", error);
        set.softMax = sheet->Int(row, "softMax", error);
        // The order matters: ReadDrops overwrites error, so it must not run once a soft cell has
        // failed. The short circuit also stops before "bots" when "cards" is bad.
        if (!error.empty() || !ReadDrops(*sheet, row, "cards", set.cards, error) ||
            !ReadDrops(*sheet, row, "bots", set.bots, error))
            return false;
        // Equal bounds are allowed and describe a fixed amount, and 0 to 0 means no soft currency.
        if (set.softMin < 0 || set.softMax < set.softMin)
        {
            error = sheet->Where(row, "softMax") + ": needs 0 <= softMin <= softMax";
            return false;
        }
        sets.push_back(std::move(set));
    }
    return true;
}

} // namespace

// The caller has to pass an empty error: several readers take a text in it as their own failure,
// so an old message would make a good load fail.
std::optional<Tables> Tables::Load(const std::filesystem::path& contentDir, const std::filesystem::path& sheetsDir,
                                   std::string& error)
{
    Tables tables;
    const std::filesystem::path configurationsDir = contentDir / "Configurations";
    std::vector<std::string> knownIds;
    // The variant and the list of known ids come from the shipped index, with or without
    // overrides.
    if (!ReadIndex(configurationsDir / "ConfigurationsData.json", true, tables.m_Variant, tables.m_Timestamp, &knownIds,
                   error))
        return std::nullopt;

    std::map<std::string, Sheet> overrides;
    if (!sheetsDir.empty())
    {
        std::string ignoredVariant;
        // Writes the same timestamp member again, so with overrides the timestamp of their index
        // replaces the shipped one. The variant argument is there to fill the parameter and stays
        // empty.
        if (!ReadIndex(sheetsDir / "ConfigurationsData.json", false, ignoredVariant, tables.m_Timestamp, nullptr,
                       error) ||
            !ReadOverrides(sheetsDir, knownIds, overrides, error))
            return std::nullopt;
        // Set as soon as the folder has been read, even if it holds no CSV file.
        tables.m_HasOverrides = true;
        // Keeps the raw text rows, including the name row and the type row, next to the typed rows
        // read below.
        for (const auto& [id, sheet] : overrides)
            tables.m_Overrides.push_back({id, sheet.Rows()});
    }
    const TableLoader loader(configurationsDir, overrides);
    // The && chain runs from left to right and stops at the first failure. ReadHeroes has to stay
    // ahead of ReadProtectorLevels and ReadItemLevels, which take the hero rows as input.
    const bool loaded = ReadEnergy(loader, tables.m_Energy, error) &&
                        ReadPlayerLevels(loader, tables.m_PlayerLevels, error) &&
                        ReadNanobots(loader, tables.m_Nanobots, error) && ReadHeroes(loader, tables.m_Heroes, error) &&
                        ReadHeroTiers(loader, tables.m_HeroTiers, error) &&
                        ReadProtectorLevels(loader, tables.m_Heroes, tables.m_ProtectorLevels, error) &&
                        ReadItemLevels(loader, tables.m_Heroes, tables.m_ItemLevels, error) &&
                        ReadMissions(loader, tables.m_Missions, tables.m_DistrictFinales, error) &&
                        ReadRewardSets(loader, tables.m_RewardSets, error);
    if (!loaded)
        return std::nullopt;
    return tables;
}

// Like the other lookups, it returns a pointer into this object's own rows, so the pointer must
// not outlive them. Ids are not checked for repeats on loading; the search goes in sheet order and
// the first match wins.
const NanobotRow* Tables::Nanobot(std::string_view id) const
{
    const auto found =
        std::find_if(m_Nanobots.begin(), m_Nanobots.end(), [&](const NanobotRow& row) { return row.id == id; });
    return found == m_Nanobots.end() ? nullptr : &*found;
}

const HeroRow* Tables::Hero(std::string_view heroId) const
{
    const auto found =
        std::find_if(m_Heroes.begin(), m_Heroes.end(), [&](const HeroRow& row) { return row.heroId == heroId; });
    return found == m_Heroes.end() ? nullptr : &*found;
}

const std::vector<HeroLevelRow>* Tables::HeroLevels(std::string_view tableId) const
{
    // Null means either an id other than the one supported table or that no hero needed the table,
    // so a caller cannot tell the two apart.
    return tableId == ProtectorLevelConfigId && !m_ProtectorLevels.empty() ? &m_ProtectorLevels : nullptr;
}

const std::vector<ItemLevelRow>* Tables::ItemLevels(std::string_view itemId) const
{
    // The map compares with std::less<>, so the view is looked up without building a string first.
    const auto found = m_ItemLevels.find(itemId);
    return found == m_ItemLevels.end() ? nullptr : &found->second;
}

const MissionRow* Tables::Mission(int missionId) const
{
    const auto found = std::find_if(m_Missions.begin(), m_Missions.end(),
                                    [&](const MissionRow& row) { return row.missionId == missionId; });
    return found == m_Missions.end() ? nullptr : &*found;
}

// Looks up the last mission recorded for the world and district and compares ids; a district that
// has no missions gives false.
bool Tables::IsDistrictFinale(const MissionRow& mission) const
{
    const auto found = m_DistrictFinales.find({mission.world, mission.district});
    return found != m_DistrictFinales.end() && found->second == mission.missionId;
}

// Takes the id as the mission row holds it. Loading does not check that a mission's reward sets
// exist, so null is a result the caller has to expect.
const RewardSetRow* Tables::RewardSet(std::string_view id) const
{
    const auto found =
        std::find_if(m_RewardSets.begin(), m_RewardSets.end(), [&](const RewardSetRow& row) { return row.id == id; });
    return found == m_RewardSets.end() ? nullptr : &*found;
}

} // namespace zentu::server
