/*
 * Converts a player record to JSON and back, and looks up or changes its entries by id. ToJson()
 * and ReadMembers() use the same member names and nesting, so a change to one needs the same
 * change in the other. Reading goes through a MemberReader, which checks type and range and keeps
 * the first error; the values land in a copy that replaces the record only if no error came up.
 * Lookups are linear searches, because heroes, missions and counts are lists that keep their
 * order.
 */
#include "server/PlayerRecord.h"

#include <algorithm>
#include <charconv>
#include <limits>

namespace zentu::server
{

namespace
{

using Json = nlohmann::ordered_json;

constexpr std::int64_t IntMax = std::numeric_limits<int>::max();
constexpr std::int64_t IntMin = std::numeric_limits<int>::min();

// Reads members out of a JSON object into variables of the caller. A missing number, text or flag
// leaves its variable as it was, and a bad one does too while recording an error. Reading may go
// on after an error, so Ok() needs checking only once at the end. An error text that is not empty
// when the reader is made already counts as a failure.
class MemberReader final
{
public:
    explicit MemberReader(std::string& error)
        : m_Error(error)
    {
    }

    [[nodiscard]] bool Ok() const { return m_Error.empty(); }

    // Null means missing or not an object; only the second records an error. The pointer is into
    // parent and lives no longer than it.
    [[nodiscard]] const Json* Object(const Json& parent, std::string_view name, const std::string& where)
    {
        const auto found = parent.find(name);
        if (found == parent.end())
            return nullptr;
        if (!found->is_object())
        {
            Fail(where + "." + std::string(name) + ": not an object");
            return nullptr;
        }
        return &*found;
    }

    void Int64(const Json& parent, std::string_view name, const std::string& where, std::int64_t& value,
               std::int64_t minimum = std::numeric_limits<std::int64_t>::min(),
               std::int64_t maximum = std::numeric_limits<std::int64_t>::max())
    {
        const auto found = parent.find(name);
        if (found == parent.end())
            return;
        ReadInteger(*found, where + "." + std::string(name), value, minimum, maximum);
    }

    void Int(const Json& parent, std::string_view name, const std::string& where, int& value,
             std::int64_t minimum = IntMin)
    {
        // Starting from the current value lets a missing or refused member come back unchanged.
        // The cast loses nothing, since IntMax and a minimum of at least IntMin bound what is
        // accepted.
        std::int64_t wide = value;
        Int64(parent, name, where, wide, minimum, IntMax);
        value = static_cast<int>(wide);
    }

    void Text(const Json& parent, std::string_view name, const std::string& where, std::string& value)
    {
        const auto found = parent.find(name);
        if (found == parent.end())
            return;
        if (!found->is_string())
            Fail(where + "." + std::string(name) + ": not a text");
        else
            value = found->get<std::string>();
    }

    void Bool(const Json& parent, std::string_view name, const std::string& where, bool& value)
    {
        const auto found = parent.find(name);
        if (found == parent.end())
            return;
        if (!found->is_boolean())
            Fail(where + "." + std::string(name) + ": not true or false");
        else
            value = found->get<bool>();
    }

    // {"<wrapper>": {id: count}}: a missing inner map reads as no entries.
    void Counts(const Json& parent, std::string_view name, std::string_view inner, const std::string& where,
                OrderedCounts& counts, std::int64_t minimum)
    {
        const Json* outer = Object(parent, name, where);
        if (!outer)
            return;
        const std::string outerWhere = where + "." + std::string(name);
        // Cleared once the wrapper is present, so {"cards": {}} empties the list while a missing
        // "cards" keeps it.
        counts.clear();
        if (const Json* map = Object(*outer, inner, outerWhere))
            ReadCounts(*map, outerWhere + "." + std::string(inner), counts, minimum);
    }

    void ReadCounts(const Json& map, const std::string& where, OrderedCounts& counts, std::int64_t minimum)
    {
        for (const auto& [id, value] : map.items())
        {
            std::int64_t count = 0;
            // A refused value is still added, with count 0; the recorded error makes ReadMembers()
            // discard the list.
            ReadInteger(value, where + "." + id, count, minimum, IntMax);
            counts.emplace_back(id, static_cast<int>(count));
        }
    }

    void Fail(std::string message)
    {
        if (m_Error.empty())
            m_Error = std::move(message);
    }

private:
    void ReadInteger(const Json& value, const std::string& where, std::int64_t& out, std::int64_t minimum,
                     std::int64_t maximum)
    {
        // The parser stores non-negative integers as unsigned, and one above the signed range
        // would turn negative in get<std::int64_t>(), so it is compared as unsigned. Such a value
        // skips the minimum check, which holds as long as no minimum is above 0. For an int
        // member, 3000000000 is over 2147483647 and is refused; 5.0 is refused as not an integer.
        const bool inRange =
            value.is_number_integer() &&
            (value.is_number_unsigned() ? value.get<std::uint64_t>() <= static_cast<std::uint64_t>(maximum)
                                        : value.get<std::int64_t>() <= maximum) &&
            (value.is_number_unsigned() || value.get<std::int64_t>() >= minimum);
        if (!inRange)
        {
            Fail(where + ": must be an integer from " + std::to_string(minimum) + " to " + std::to_string(maximum));
            return;
        }
        out = value.get<std::int64_t>();
    }

    std::string& m_Error;
};

Json CountsToJson(const OrderedCounts& counts)
{
    // Starts as an object so that an empty list is written as {} and not as null.
    Json map = Json::object();
    for (const auto& [id, count] : counts)
        map[id] = count;
    return map;
}

} // namespace

Json PlayerRecord::ToJson() const
{
    Json heroMap = Json::object();
    for (const auto& [id, hero] : heroes)
    {
        heroMap[id] = Json{{"slots", CountsToJson(hero.slots)},
                           {"levelIndex", hero.levelIndex},
                           {"experience", hero.experience},
                           {"tier", hero.tier},
                           {"power", hero.power},
                           {"isUnlocked", hero.isUnlocked}};
    }
    Json missionMap = Json::object();
    // JSON keys are text, so the id is written in decimal, the form ReadMembers() insists on.
    for (const auto& [id, stars] : missions)
        missionMap[std::to_string(id)] = Json{{"normalStars", stars.normalStars}, {"hardStars", stars.hardStars}};

    return Json{{"age", age},
                {"playerId", playerId},
                {"playerName", playerName},
                {"energy", Json{{"amount", energy.amount}, {"next", energy.next}}},
                {"player", Json{{"level", player.level}, {"levelXp", player.levelXp}}},
                {"wallet", Json{{"soft", wallet.soft}, {"hard", wallet.hard}}},
                {"nanoBots", Json{{"nanoBots", CountsToJson(nanoBots)}}},
                {"cards", Json{{"cards", CountsToJson(cards)}}},
                {"heroes", Json{{"heroes", heroMap}}},
                {"missions", Json{{"missionData", missionMap}}}};
}

// Updates the record from a JSON object that may hold only some members. All reads go into a copy
// of the current record, so missing members keep their values and a failure halfway leaves the
// record untouched. error must be empty on entry.
bool PlayerRecord::ReadMembers(const Json& json, std::string& error)
{
    const std::string root = "playerData";
    if (!json.is_object())
    {
        error = root + ": not an object";
        return false;
    }
    PlayerRecord next = *this;
    MemberReader read(error);
    read.Int(json, "age", root, next.age);
    read.Text(json, "playerId", root, next.playerId);
    read.Text(json, "playerName", root, next.playerName);
    if (const Json* member = read.Object(json, "energy", root))
    {
        read.Int(*member, "amount", root + ".energy", next.energy.amount);
        read.Int64(*member, "next", root + ".energy", next.energy.next, -1);
    }
    if (const Json* member = read.Object(json, "player", root))
    {
        read.Int(*member, "level", root + ".player", next.player.level, 0);
        read.Int64(*member, "levelXp", root + ".player", next.player.levelXp);
    }
    if (const Json* member = read.Object(json, "wallet", root))
    {
        read.Int(*member, "soft", root + ".wallet", next.wallet.soft, 0);
        read.Int(*member, "hard", root + ".wallet", next.wallet.hard, 0);
    }
    read.Counts(json, "nanoBots", "nanoBots", root, next.nanoBots, 0);
    read.Counts(json, "cards", "cards", root, next.cards, 0);
    if (const Json* outer = read.Object(json, "heroes", root))
    {
        // Unlike single members, the hero list is replaced as a whole: heroes not in the JSON are
        // dropped, and members left out of a hero take the HeroRecord defaults, not the earlier
        // values.
        next.heroes.clear();
        const std::string where = root + ".heroes.heroes";
        if (const Json* map = read.Object(*outer, "heroes", root + ".heroes"))
        {
            for (const auto& [id, value] : map->items())
            {
                const std::string heroWhere = where + "." + id;
                HeroRecord hero;
                if (!value.is_object())
                {
                    read.Fail(heroWhere + ": not an object");
                    break;
                }
                if (const Json* slots = read.Object(value, "slots", heroWhere))
                    read.ReadCounts(*slots, heroWhere + ".slots", hero.slots, IntMin);
                read.Int(value, "levelIndex", heroWhere, hero.levelIndex);
                read.Int(value, "experience", heroWhere, hero.experience);
                read.Int(value, "tier", heroWhere, hero.tier);
                read.Int(value, "power", heroWhere, hero.power);
                read.Bool(value, "isUnlocked", heroWhere, hero.isUnlocked);
                next.heroes.emplace_back(id, std::move(hero));
            }
        }
    }
    if (const Json* outer = read.Object(json, "missions", root))
    {
        next.missions.clear();
        const std::string where = root + ".missions.missionData";
        if (const Json* map = read.Object(*outer, "missionData", root + ".missions"))
        {
            for (const auto& [key, value] : map->items())
            {
                int missionId = 0;
                const auto [end, ec] = std::from_chars(key.data(), key.data() + key.size(), missionId);
                // Only the plain decimal form is taken: "12x" stops before its end, and "07" reads
                // as 7 but is written back as "7". So two different keys can never mean the same
                // mission.
                if (key.empty() || ec != std::errc() || end != key.data() + key.size() ||
                    std::to_string(missionId) != key)
                {
                    read.Fail(where + ": the key \"" + key + "\" is not a mission id");
                    break;
                }
                if (!value.is_object())
                {
                    read.Fail(where + "." + key + ": not an object");
                    break;
                }
                MissionStars stars;
                read.Int(value, "normalStars", where + "." + key, stars.normalStars, 0);
                read.Int(value, "hardStars", where + "." + key, stars.hardStars, 0);
                next.missions.emplace_back(missionId, stars);
            }
        }
    }
    if (!read.Ok())
        return false;
    *this = std::move(next);
    return true;
}

// The pointer goes into heroes, so writing through it changes this record; do not keep it across
// changes to the list.
HeroRecord* PlayerRecord::FindHero(std::string_view heroId)
{
    const auto found =
        std::find_if(heroes.begin(), heroes.end(), [&](const auto& entry) { return entry.first == heroId; });
    return found == heroes.end() ? nullptr : &found->second;
}

MissionStars* PlayerRecord::FindMission(int missionId)
{
    const auto found =
        std::find_if(missions.begin(), missions.end(), [&](const auto& entry) { return entry.first == missionId; });
    return found == missions.end() ? nullptr : &found->second;
}

// Adds the mission with default stars when it is missing, so unlike FindMission() this may change
// the record.
MissionStars& PlayerRecord::MissionEntry(int missionId)
{
    if (MissionStars* stars = FindMission(missionId))
        return *stars;
    return missions.emplace_back(missionId, MissionStars{}).second;
}

// A missing id and a stored count of 0 both give 0.
int CountOf(const OrderedCounts& counts, std::string_view id)
{
    const auto found = std::find_if(counts.begin(), counts.end(), [&](const auto& entry) { return entry.first == id; });
    return found == counts.end() ? 0 : found->second;
}

void AddCount(OrderedCounts& counts, std::string_view id, std::int64_t amount)
{
    auto found = std::find_if(counts.begin(), counts.end(), [&](const auto& entry) { return entry.first == id; });
    if (found == counts.end())
    {
        // Added even when amount is 0 or negative, which leaves an entry with count 0.
        counts.emplace_back(std::string(id), 0);
        found = std::prev(counts.end());
    }
    // The sum is taken in 64 bits and then clamped: 3 plus -5 gives 0, and 2147483647 plus 1 stays
    // 2147483647.
    found->second = static_cast<int>(std::clamp<std::int64_t>(found->second + amount, 0, IntMax));
}

} // namespace zentu::server
