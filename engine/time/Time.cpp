/*
 * Turns each raw frame delta into clamped unscaled and scaled time, and pays the scaled part into
 * an accumulator that the fixed steps draw from. BeginFrame comes first; TryBeginFixedStep is then
 * called until it returns false, with EndFixedStep after each true. That last false also records
 * the leftover fraction, so the loop must run to its end. The setters keep the old value when they
 * refuse a new one.
 */
#include "engine/time/Time.h"

#include "engine/base/Log.h"

#include <algorithm>
#include <cmath>

namespace engine
{

namespace
{

// Accumulated frame deltas carry rounding; a step that is due up to this much (a microsecond) is still taken.
constexpr double FixedStepTolerance = 1e-6;

} // namespace

void Time::SetTimeScale(float scale)
{
    if (!std::isfinite(scale) || scale < 0.0f)
    {
        ENGINE_LOG_WARNING("Time scale ", scale, " refused: it must be a finite value of at least 0");
        return;
    }
    m_TimeScale = scale;
    // Overwrites a fixed delta set earlier through SetFixedDeltaTime, so a custom one has to be
    // set after the scale. At scale 0.5 the step is 0.0125 scaled seconds.
    m_FixedDeltaTime = scale * BaseFixedStep;
}

void Time::SetFixedDeltaTime(float seconds)
{
    if (!std::isfinite(seconds) || seconds < 0.0f)
    {
        ENGINE_LOG_WARNING("Fixed delta time ", seconds, " refused: it must be a finite value of at least 0");
        return;
    }
    m_FixedDeltaTime = seconds;
}

void Time::SetMaximumDeltaTime(float seconds)
{
    if (!std::isfinite(seconds) || seconds <= 0.0f)
    {
        ENGINE_LOG_WARNING("Maximum delta time ", seconds, " refused: it must be above 0");
        return;
    }
    m_MaximumDeltaTime = seconds;
}

void Time::BeginFrame(double rawDeltaSeconds, double realtimeSinceStartup)
{
    // A negative delta counts as 0; with the default maximum, a hitch of 2 s counts as a third of
    // a second.
    const double unscaled = std::clamp(rawDeltaSeconds, 0.0, static_cast<double>(m_MaximumDeltaTime));
    const double scaled = unscaled * m_TimeScale;

    m_UnscaledDeltaTime = static_cast<float>(unscaled);
    m_DeltaTime = static_cast<float>(scaled);
    m_UnscaledTime += unscaled;
    m_GameTime += scaled;
    m_RealtimeSinceStartup = realtimeSinceStartup;
    ++m_FrameCount;

    // The fraction is kept in steps, not seconds, so it still fits a fixed delta changed during
    // the stop: 0.4 resumes as 0.01 s at a delta of 0.025.
    if (m_FixedDeltaTime > 0.0f && m_TimeScale > 0.0f)
    {
        // No steps are owed for the time spent stopped; the steps go on from where they stood.
        if (m_FixedStepsStopped)
            m_FixedAccumulator = static_cast<double>(m_FixedStepFraction) * m_FixedDeltaTime;
        m_FixedStepsStopped = false;
        m_FixedAccumulator += scaled;
    }
    else
    {
        m_FixedAccumulator = 0.0;
        m_FixedStepsStopped = true;
    }
}

bool Time::TryBeginFixedStep()
{
    if (m_FixedDeltaTime <= 0.0f || m_TimeScale <= 0.0f)
        return false;
    if (m_FixedAccumulator + FixedStepTolerance < m_FixedDeltaTime)
    {
        m_FixedStepFraction = static_cast<float>(std::clamp(m_FixedAccumulator / m_FixedDeltaTime, 0.0, 1.0));
        return false;
    }
    // A step taken within the tolerance, such as 0.0249995 against 0.025, would leave a negative
    // remainder, so it is cut to 0.
    m_FixedAccumulator = std::max(0.0, m_FixedAccumulator - m_FixedDeltaTime);
    m_InFixedStep = true;
    return true;
}

void Time::EndFixedStep()
{
    m_InFixedStep = false;
}

} // namespace engine
