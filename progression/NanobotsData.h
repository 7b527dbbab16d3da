#pragma once

#include "core/DataAccessObject.h"
#include "progression/NanoBotsDataRaw.h"
#include "progression/Nanobot.h"

#include <cstdint>
#include <memory>
#include <string_view>

namespace zentu
{

class ConfigurationsModule;
class Hero;
class Nanobots;
class ServerModule;

// The player's nanobots, owned by the nanobot manager and filled from the player data's "nanoBots"; the experience
// one of each kind gives comes from the table "Nanobots". A use spends one on a hero at once and reports it to the
// server as the batched action "usenanobot"; a claimed reward adds to the counts without a word to the server,
// which granted it. Changed in memory only.
class NanobotsData final : public DataAccessObject<NanobotsData, NanoBotsDataRaw>
{
    ENGINE_NAMED(NanobotsData)

public:
    // The modules outlive the object; the table is taken now, and later replacements of its rows are seen.
    NanobotsData(ConfigurationsModule& configurationsModule, ServerModule& serverModule);
    ~NanobotsData() override;

    // The kind of an id: "nanobot2" to "nanobot4" their kinds, any other text Id1.
    [[nodiscard]] static Nanobot Convert(std::string_view id);
    // "nanobot1" to "nanobot4".
    [[nodiscard]] static std::string_view IdOf(Nanobot kind);

    // The count of the first entry whose id is of the kind; 0 without one.
    [[nodiscard]] std::int32_t GetNanobotCount(Nanobot kind) const;
    // The experience of the first table row whose id is of the kind; 0 without one.
    [[nodiscard]] std::int32_t GetXpReward(Nanobot kind) const;
    // Every nanobot owned, as the experience it would give.
    [[nodiscard]] std::int32_t TotalNanobotXP() const;

    // Adds count to the id's entry, making the map and the entry when missing.
    void Add(std::string_view nanoBotId, std::int32_t count);
    // Spends one nanobot of the kind on the hero: the hero gets its experience (with the background animation) and
    // the use is buffered for the server with whether the hero rose a level. Without one of that id owned, nothing
    // changes and nothing is sent (false).
    bool UseNanobot(Nanobot kind, Hero& hero);

private:
    std::shared_ptr<Nanobots> m_Config; // none (logged) when the content has no table
    ServerModule* m_ServerModule;
};

} // namespace zentu
