/*
 * Holds the list of quality levels and the index of the one in use, and pushes a chosen level's
 * shadow distance into the render settings it is handed. The list is never empty, which is what
 * keeps the size minus one arithmetic here valid.
 */
#include "engine/render/QualitySettings.h"

#include "engine/base/Log.h"
#include "engine/render/RenderSettings.h"

namespace engine
{

QualitySettings::QualitySettings()
    : m_Levels{{"Low", 0.0f, 0}, {"Good", 20.0f, 0}, {"Best", 40.0f, 4}}
{
}

void QualitySettings::SetLevels(std::vector<QualityLevel> levels)
{
    if (levels.empty())
    {
        ENGINE_LOG_WARNING("Quality levels: an empty list was given; the ", m_Levels.size(), " levels stay");
        return;
    }
    m_Levels = std::move(levels);
    // A shorter list pulls the index back to its last level: with level 2 in use, a list of two
    // gives level 1. Nothing is applied to the render settings here.
    if (m_Current >= static_cast<int>(m_Levels.size()))
        m_Current = static_cast<int>(m_Levels.size()) - 1;
}

bool QualitySettings::SetQualityLevel(int level, RenderSettings& settings, bool applyExpensiveChanges)
{
    if (level < 0 || level >= static_cast<int>(m_Levels.size()))
    {
        ENGINE_LOG_WARNING("Quality level ", level, " does not exist (levels 0 to ", m_Levels.size() - 1,
                           "); the level stays ", m_Current);
        return false;
    }
    m_Current = level;
    const QualityLevel& chosen = m_Levels[static_cast<std::size_t>(level)];
    settings.SetShadowDistance(chosen.shadowDistance);
    // Without the flag, going from Low to Best sets shadows to 40 while the active anti-aliasing
    // stays 0.
    if (applyExpensiveChanges)
        m_ActiveAntiAliasing = chosen.antiAliasing;
    return true;
}

} // namespace engine
