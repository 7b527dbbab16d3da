#pragma once

#include <string>
#include <vector>

namespace engine
{

class RenderSettings;

/// What one quality level turns on. Choosing a level puts its shadow distance into the render settings at once;
/// the anti-aliasing, which makes the device rebuild its drawable, changes only when the caller allows expensive
/// changes.
struct QualityLevel
{
    std::string name;
    float shadowDistance = 0.0f; // world units; 0 casts no shadows
    int antiAliasing = 0; // samples per pixel: 0 (off), 2, 4 or 8
};

/// The project's quality levels (0 the cheapest) and the one in use. One per render system; the device's choice of
/// level is the game's.
class QualitySettings final
{
public:
    // Low, Good and Best: no shadows and no anti-aliasing; shadows to 20; shadows to 40 with 4 samples.
    QualitySettings();
    // At least one level; an empty list keeps the current levels (a warning).
    void SetLevels(std::vector<QualityLevel> levels);

    // Sets the level and applies it to settings; expensive changes wait for a later change that allows them. A
    // level out of range is refused (a warning, false) and nothing changes.
    bool SetQualityLevel(int level, RenderSettings& settings, bool applyExpensiveChanges = false);

    [[nodiscard]] int CurrentLevel() const { return m_Current; }
    [[nodiscard]] const std::vector<QualityLevel>& Levels() const { return m_Levels; }
    // The anti-aliasing the device draws with now, which may lag the level's (see SetQualityLevel).
    [[nodiscard]] int ActiveAntiAliasing() const { return m_ActiveAntiAliasing; }

private:
    std::vector<QualityLevel> m_Levels;
    int m_Current = 0;
    int m_ActiveAntiAliasing = 0;
};

} // namespace engine
