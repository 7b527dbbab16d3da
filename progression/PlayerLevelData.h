#pragma once

#include "core/DataAccessObject.h"
#include "progression/PlayerLevelDataRaw.h"

#include "engine/async/Signal.h"

#include <cstdint>
#include <memory>

namespace zentu
{

class ConfigurationsModule;
class PlayerLevelConfig;

// The player's level and experience, owned by the player-level manager. The thresholds come from the table
// "PlayerLevelConfig" by position: leaving level index L takes more than row L + 1's "levelXP"; the top level
// (the last row's) has none, and its experience only grows.
class PlayerLevelData final : public DataAccessObject<PlayerLevelData, PlayerLevelDataRaw>
{
    ENGINE_NAMED(PlayerLevelData)

public:
    // The module outlives the object; the table is taken now, and later replacements of its rows are seen.
    explicit PlayerLevelData(ConfigurationsModule& configurationsModule);
    ~PlayerLevelData() override;

    // Adds experience (granted by the server already: nothing is sent), levels up, then raises ExperienceProgress.
    void AddXp(std::int32_t amount);
    // Levels up while the experience is past the threshold; when the level rose, stores it with what is left over
    // and raises LevelUp once with the new level number.
    void CheckData();

    [[nodiscard]] std::int32_t levelNumber() const { return m_RawData->level + 1; }
    [[nodiscard]] std::int64_t experience() const { return m_RawData->levelXp; }
    // The threshold of the current level; -1 at the top.
    [[nodiscard]] std::int64_t maxExperience() const;
    // The "levelXP" of the row at position levelNumber - 1; -1 when there is no such row.
    [[nodiscard]] std::int32_t GetMaxXPForLevel(std::int32_t levelNumber) const;
    // 0 at the top; otherwise experience over the threshold, not clamped (1 for a threshold of 0).
    [[nodiscard]] float experienceProgress() const;

    // The new level number, once per check that raised the level.
    [[nodiscard]] engine::Signal<std::int32_t>& LevelUp() { return m_LevelUp; }
    // The new progress, after every AddXp.
    [[nodiscard]] engine::Signal<float>& ExperienceProgress() { return m_ExperienceProgress; }

private:
    [[nodiscard]] std::int32_t RowCount() const;

    engine::Signal<std::int32_t> m_LevelUp{"A LevelUp handler failed"};
    engine::Signal<float> m_ExperienceProgress{"An ExperienceProgress handler failed"};
    std::shared_ptr<PlayerLevelConfig> m_Config; // none when the content has no table
};

} // namespace zentu
