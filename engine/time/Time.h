#pragma once

#include <cstdint>

namespace engine
{

/// The frame clocks of one run, advanced by the main loop once per frame.
/// Scaled quantities follow the time scale; unscaled ones follow real time with the per-frame clamp; the real time
/// since start-up is the clock reading, unclamped. Frame quantities are float seconds, clocks are double seconds.
class Time final
{
public:
    // Real seconds between fixed steps at every time scale: the fixed step is time scale x this.
    static constexpr float BaseFixedStep = 0.025f;
    static constexpr float DefaultMaximumDeltaTime = 1.0f / 3.0f;

    // Scaled frame delta; inside a fixed step it is the fixed delta.
    [[nodiscard]] float DeltaTime() const { return m_InFixedStep ? m_FixedDeltaTime : m_DeltaTime; }
    [[nodiscard]] float UnscaledDeltaTime() const { return m_UnscaledDeltaTime; }
    // Scaled game time since start-up; stands still at time scale 0.
    [[nodiscard]] double GameTime() const { return m_GameTime; }
    [[nodiscard]] double UnscaledTime() const { return m_UnscaledTime; }
    [[nodiscard]] double RealtimeSinceStartup() const { return m_RealtimeSinceStartup; }
    // Frames begun so far; 1 during the first frame.
    [[nodiscard]] std::int64_t FrameCount() const { return m_FrameCount; }

    [[nodiscard]] float TimeScale() const { return m_TimeScale; }
    // At least 0; a negative or non-finite scale is refused with a warning. Also sets the fixed delta to
    // scale x BaseFixedStep, so fixed steps keep their real-time cadence (and stop at scale 0).
    void SetTimeScale(float scale);

    [[nodiscard]] float FixedDeltaTime() const { return m_FixedDeltaTime; }
    // Seconds of game time per fixed step; 0 stops the fixed steps. Negative values are refused.
    void SetFixedDeltaTime(float seconds);
    [[nodiscard]] bool InFixedStep() const { return m_InFixedStep; }
    // How far the frame has gone past its last fixed step, in fixed steps (0 to below 1): the scaled time the
    // frame's fixed steps left over, set once they are done. While the steps stand still (time scale 0, fixed delta
    // 0) it holds, and when they start again they go on from it.
    [[nodiscard]] float FixedStepFraction() const { return m_FixedStepFraction; }

    // The longest unscaled frame delta; a longer frame (a hitch, a debugger stop) counts as this long.
    [[nodiscard]] float MaximumDeltaTime() const { return m_MaximumDeltaTime; }
    void SetMaximumDeltaTime(float seconds);

    // Frames per second the window backend aims for; 0 or less means as fast as possible.
    [[nodiscard]] int TargetFrameRate() const { return m_TargetFrameRate; }
    void SetTargetFrameRate(int framesPerSecond) { m_TargetFrameRate = framesPerSecond; }

    // Main loop only: starts a frame whose real delta is rawDeltaSeconds.
    void BeginFrame(double rawDeltaSeconds, double realtimeSinceStartup);
    // Main loop only: begins the next fixed step if a whole one is due; pair each true with EndFixedStep.
    [[nodiscard]] bool TryBeginFixedStep();
    void EndFixedStep();

private:
    float m_DeltaTime = 0.0f;
    float m_UnscaledDeltaTime = 0.0f;
    double m_GameTime = 0.0;
    double m_UnscaledTime = 0.0;
    double m_RealtimeSinceStartup = 0.0;
    std::int64_t m_FrameCount = 0;
    float m_TimeScale = 1.0f;
    float m_FixedDeltaTime = BaseFixedStep;
    float m_MaximumDeltaTime = DefaultMaximumDeltaTime;
    int m_TargetFrameRate = 60;
    double m_FixedAccumulator = 0.0; // scaled seconds not yet consumed by fixed steps
    float m_FixedStepFraction = 0.0f;
    bool m_FixedStepsStopped = false;
    bool m_InFixedStep = false;
};

} // namespace engine
