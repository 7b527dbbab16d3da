/*
 * Keeps the player's nanobot counts and turns them into hero experience. The counts live in the
 * raw record, a list of id and count pairs that may be missing; the experience per kind comes from
 * the configuration table. Reads match entries by kind through Convert, while Add and UseNanobot
 * match the exact id text. Sums are made in 64 bits and clamped to 32.
 */
#include "progression/NanobotsData.h"

#include "core/configurations/ConfigurationsModule.h"
#include "core/server/ServerModule.h"
#include "core/server/UseNanoBotAction.h"
#include "progression/Hero.h"
#include "progression/Nanobots.h"

#include <algorithm>
#include <array>
#include <limits>
#include <string>

namespace zentu
{

namespace
{

constexpr std::array<std::string_view, 4> Ids = {"nanobot1", "nanobot2", "nanobot3", "nanobot4"};

[[nodiscard]] std::int32_t ClampToInt(std::int64_t value)
{
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}

} // namespace

NanobotsData::NanobotsData(ConfigurationsModule& configurationsModule, ServerModule& serverModule)
    : m_Config(configurationsModule.GetConfig<Nanobots>("Nanobots"))
    , m_ServerModule(&serverModule)
{
}

NanobotsData::~NanobotsData() = default;

Nanobot NanobotsData::Convert(std::string_view id)
{
    if (id == "nanobot4")
        return Nanobot::Id4;
    if (id == "nanobot3")
        return Nanobot::Id3;
    if (id == "nanobot2")
        return Nanobot::Id2;
    return Nanobot::Id1;
}

std::string_view NanobotsData::IdOf(Nanobot kind)
{
    const auto index = static_cast<std::size_t>(kind);
    // A value outside the four kinds falls back to the first id; a negative one does too, since it
    // turns into a huge index.
    return index < Ids.size() ? Ids[index] : Ids[0];
}

std::int32_t NanobotsData::GetNanobotCount(Nanobot kind) const
{
    if (!m_RawData->nanoBots)
        return 0;
    for (const auto& [id, count] : *m_RawData->nanoBots)
    {
        if (Convert(id) == kind)
            return count;
    }
    return 0;
}

std::int32_t NanobotsData::GetXpReward(Nanobot kind) const
{
    if (m_Config == nullptr)
        return 0;
    for (const NanobotsRow& row : m_Config->rows)
    {
        if (Convert(row.id()) == kind)
            return row.amount();
    }
    return 0;
}

std::int32_t NanobotsData::TotalNanobotXP() const
{
    if (!m_RawData->nanoBots)
        return 0;
    std::int64_t total = 0;
    // Clamped at each step, so the running total stays within 32 bits and the product of two
    // 32-bit values can be added without overflowing 64. With 3 of one kind at 100 and 2 of
    // another at 500, the total is 300, then 1300.
    for (const auto& [id, count] : *m_RawData->nanoBots)
        total = std::clamp<std::int64_t>(total + static_cast<std::int64_t>(count) * GetXpReward(Convert(id)),
                                         std::numeric_limits<std::int32_t>::min(),
                                         std::numeric_limits<std::int32_t>::max());
    return ClampToInt(total);
}

void NanobotsData::Add(std::string_view nanoBotId, std::int32_t count)
{
    if (!m_RawData->nanoBots)
        m_RawData->nanoBots.emplace();
    NanoBotsDataRaw::Counts& counts = *m_RawData->nanoBots;
    auto entry = std::find_if(counts.begin(), counts.end(), [&](const auto& e) { return e.first == nanoBotId; });
    // A new entry starts at 0 and goes to the end, which keeps the order of the others; insert's
    // result is used because the old iterator may no longer be valid.
    if (entry == counts.end())
        entry = counts.insert(counts.end(), {std::string(nanoBotId), 0});
    entry->second = ClampToInt(static_cast<std::int64_t>(entry->second) + count);
}

bool NanobotsData::UseNanobot(Nanobot kind, Hero& hero)
{
    const std::string_view id = IdOf(kind);
    if (!m_RawData->nanoBots)
        return false;
    NanoBotsDataRaw::Counts& counts = *m_RawData->nanoBots;
    const auto entry = std::find_if(counts.begin(), counts.end(), [&](const auto& e) { return e.first == id; });
    if (entry == counts.end() || entry->second <= 0)
        return false;
    // The nanobot is spent before the experience is added, and the action is built last because it
    // carries AddXp's level-up result.
    --entry->second;
    const bool leveledUp = hero.AddXp(GetXpReward(kind), true);
    m_ServerModule->BufferAction(std::make_shared<UseNanoBotAction>(std::string(id), hero.heroId(), leveledUp));
    return true;
}

} // namespace zentu
