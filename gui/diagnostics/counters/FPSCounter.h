#pragma once

#include "gui/diagnostics/counters/BaseCounter.h"

#include <cstdint>
#include <string>
#include <vector>

namespace zentu
{

// Frames per second, sampled every update interval of real time, with the average over a window of samples and the
// minimum and maximum since it was last switched on. No sample is taken while the game is paused (time scale 0).
class FPSCounter final : public BaseCounter
{
    ENGINE_TYPE(FPSCounter)

public:
    engine::Color32 m_Color{85, 218, 102, 255}; // values at or above the warning level
    float m_UpdateInterval = 0.5f; // real seconds between samples
    bool m_ShowAverage = true;
    int m_AverageFromSamples = 100; // the averaging window in samples; 0 = the running mean of all samples
    bool m_ShowMinMax = true;
    int m_WarningLevelValue = 30; // below it a value is shown in the warning colour
    engine::Color32 m_ColorWarning{236, 224, 88, 255};
    int m_CriticalLevelValue = 10; // at or below it a value is shown in the critical colour
    engine::Color32 m_ColorCritical{249, 91, 91, 255};

    static void DeclareFields(engine::FieldTable<FPSCounter>& fields);

    // The figures since the counter was last switched on: the average rounded, the minimum and the maximum
    // (-1 until the first sample).
    [[nodiscard]] int averageFPS() const { return m_LastAverageFpsValue; }
    [[nodiscard]] int minimumFPS() const { return m_LastMinimumFpsValue; }
    [[nodiscard]] int maximumFPS() const { return m_LastMaximumFpsValue; }
    [[nodiscard]] int lastFPS() const { return m_LastFpsValue; }
    [[nodiscard]] float currentAverageRaw() const { return m_CurrentAverageRaw; }
    [[nodiscard]] const std::vector<int>& averageSamples() const { return m_AverageSamples; }

    void ForceUpdate() { UpdateValue(true); }

    engine::Task<> UpdateCounter(engine::CancellationToken token) override;

protected:
    void CacheCurrentColor() override;
    void ResetValues() override;
    void InitialText() override;
    void UpdateValue(bool forced) override;
    void CreateText() override;

private:
    // The prefixes of one colour, one per figure.
    struct Prefixes
    {
        std::string fps;
        std::string average;
        std::string minimum;
        std::string maximum;
    };

    [[nodiscard]] const Prefixes& PrefixesFor(int value) const;

    int m_NewFpsValue = 0;
    int m_LastFpsValue = 0;
    int m_LastAverageFpsValue = 0;
    int m_LastMinimumFpsValue = -1;
    int m_LastMaximumFpsValue = -1;
    float m_CurrentAverageRaw = 0.0f;
    int m_CurrentAverageSamples = 0;
    std::vector<int> m_AverageSamples; // a ring of at most m_AverageFromSamples values

    Prefixes m_Normal;
    Prefixes m_Warning;
    Prefixes m_Critical;
};

} // namespace zentu
