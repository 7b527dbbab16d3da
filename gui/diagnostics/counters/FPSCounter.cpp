/*
 * Measures the frame rate over intervals of real time and shows it with an average, a minimum and
 * a maximum, each coloured by its own level. The loop in UpdateCounter puts a sample in
 * m_NewFpsValue and calls UpdateValue, which updates the statistics and rebuilds the text only if
 * a shown figure moved or the call was forced. CreateText then joins prefixes that
 * CacheCurrentColor prepared for the three colours, so those must be filled first. ResetValues
 * puts the statistics back to their unmeasured state.
 */
#include "gui/diagnostics/counters/FPSCounter.h"

#include "engine/async/Awaitables.h"
#include "engine/object/Scene.h"
#include "engine/object/World.h"
#include "engine/serial/FieldTable.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>

namespace zentu
{

namespace
{

// Closes the two tags that each prefix opens, the inner one first; a figure without it would let
// its colour run into the next.
constexpr const char* CloseTag = "</b></color>";

std::string Prefix(const char* before, const std::string& hex, const char* after)
{
    return std::string(before) + hex + after;
}

} // namespace

void FPSCounter::DeclareFields(engine::FieldTable<FPSCounter>& fields)
{
    fields.AddBase<BaseCounter>();
    fields.Add("m_Color", &FPSCounter::m_Color);
    fields.Add("m_UpdateInterval", &FPSCounter::m_UpdateInterval).Range(0.1f, 10.0f);
    fields.Add("m_ShowAverage", &FPSCounter::m_ShowAverage);
    fields.Add("m_AverageFromSamples", &FPSCounter::m_AverageFromSamples).Range(0, 100);
    fields.Add("m_ShowMinMax", &FPSCounter::m_ShowMinMax);
    fields.Add("m_WarningLevelValue", &FPSCounter::m_WarningLevelValue);
    fields.Add("m_ColorWarning", &FPSCounter::m_ColorWarning);
    fields.Add("m_CriticalLevelValue", &FPSCounter::m_CriticalLevelValue);
    fields.Add("m_ColorCritical", &FPSCounter::m_ColorCritical);
}

// Each pass takes fresh start marks, waits one interval and samples only that stretch. The loop
// ends when the counter is found disabled at the top of a pass, or when the wait is cancelled
// through the token.
engine::Task<> FPSCounter::UpdateCounter(engine::CancellationToken token)
{
    while (m_CounterEnabled)
    {
        const engine::Time& time = GetScene()->GetWorld().GetTime();
        const double startReal = time.RealtimeSinceStartup();
        const std::int64_t startFrame = time.FrameCount();
        co_await engine::WaitRealMilliseconds(IntervalMilliseconds(m_UpdateInterval), token);

        // Paused: no sample, and the next interval starts afresh.
        if (!(time.TimeScale() > 0.0f))
            continue;
        // Frames over the real time they took, so slow motion does not change the figure.
        const double elapsed = time.RealtimeSinceStartup() - startReal;
        // Keeps the division below from a zero or negative time; such a pass gives no sample.
        if (!(elapsed > 0.0))
            continue;
        // For example, 30 frames in 0.5 s give 60; 29 frames in 0.502 s give about 57.77, which
        // the cast below cuts to 57.
        const double rate = static_cast<double>(time.FrameCount() - startFrame) / elapsed;
        if (!std::isfinite(rate))
            continue;
        // Converting a double beyond the range of int is undefined, so the limit is tested before
        // the cast.
        m_NewFpsValue = rate >= static_cast<double>(std::numeric_limits<int>::max()) ? std::numeric_limits<int>::max()
                                                                                     : static_cast<int>(rate);
        UpdateValue(false);
    }
}

void FPSCounter::CacheCurrentColor()
{
    // The separators are part of the prefixes: a space keeps the average on the first line and a
    // line break puts the minimum on the second. The maximum has none, so CreateText adds the
    // space before it.
    const auto fill = [](Prefixes& prefixes, engine::Color32 color) {
        const std::string hex = Color32ToHex(color);
        prefixes.fps = Prefix("<color=#", hex, "><b>FPS: ");
        prefixes.average = Prefix(" <color=#", hex, "><b>AVG: ");
        prefixes.minimum = Prefix("\n<color=#", hex, "><b>MIN: ");
        prefixes.maximum = Prefix("<color=#", hex, "><b>MAX: ");
    };
    fill(m_Normal, m_Color);
    fill(m_Warning, m_ColorWarning);
    fill(m_Critical, m_ColorCritical);
}

void FPSCounter::ResetValues()
{
    m_LastFpsValue = 0;
    m_LastAverageFpsValue = 0;
    m_CurrentAverageRaw = 0.0f;
    m_CurrentAverageSamples = 0;
    m_AverageSamples.clear();
    // -1 means "not measured yet"; 0 could not, because it is a rate that a sample can have.
    m_LastMinimumFpsValue = -1;
    m_LastMaximumFpsValue = -1;
}

void FPSCounter::InitialText()
{
    m_Text += m_Critical.fps;
    m_Text += '0';
    m_Text += CloseTag;
}

void FPSCounter::UpdateValue(bool forced)
{
    if (!m_CounterEnabled)
        return;
    bool changed = forced;
    bool newMaximum = false;

    // The average, minimum and maximum below all work from m_LastFpsValue, so the new sample is
    // stored first.
    if (m_NewFpsValue != m_LastFpsValue)
    {
        m_LastFpsValue = m_NewFpsValue;
        changed = true;
    }

    if (m_ShowAverage)
    {
        if (m_AverageFromSamples > 0)
        {
            const auto window = static_cast<std::size_t>(m_AverageFromSamples);
            // The sample number modulo the window picks the slot. With a window of 100, samples 0
            // to 99 fill the vector by push_back, and sample 100 lands in slot 0 and replaces the
            // oldest.
            const std::size_t slot = static_cast<std::size_t>(m_CurrentAverageSamples) % window;
            if (slot < m_AverageSamples.size())
                m_AverageSamples[slot] = m_LastFpsValue;
            else
                m_AverageSamples.push_back(m_LastFpsValue);
            ++m_CurrentAverageSamples;
            // The limits keep the loop within the filled slots and within the window, also when
            // the window has become smaller than the stored vector.
            const std::size_t count =
                std::min({window, m_AverageSamples.size(), static_cast<std::size_t>(m_CurrentAverageSamples)});
            double sum = 0.0;
            for (std::size_t i = 0; i < count; ++i)
                sum += m_AverageSamples[i];
            m_CurrentAverageRaw = count > 0 ? static_cast<float>(sum / static_cast<double>(count)) : 0.0f;
        }
        else
        {
            // Running mean without stored samples: with a mean of 60 after two samples, a third of
            // 30 gives 60 + (30 - 60) / 3 = 50, the same as (60 + 60 + 30) / 3.
            m_CurrentAverageRaw += (static_cast<float>(m_LastFpsValue) - m_CurrentAverageRaw) /
                                   static_cast<float>(m_CurrentAverageSamples + 1);
            ++m_CurrentAverageSamples;
        }
        // Only the rounded figure is compared, so a drift from 59.6 to 60.4 stays at 60 and causes
        // no new text.
        const int average = static_cast<int>(std::lround(m_CurrentAverageRaw));
        if (average != m_LastAverageFpsValue)
        {
            m_LastAverageFpsValue = average;
            changed = true;
        }
    }

    if (m_ShowMinMax)
    {
        if (m_LastMinimumFpsValue == -1)
            m_LastMinimumFpsValue = m_LastFpsValue;
        else if (m_LastFpsValue < m_LastMinimumFpsValue)
        {
            m_LastMinimumFpsValue = m_LastFpsValue;
            changed = true;
        }
        if (m_LastMaximumFpsValue == -1)
            m_LastMaximumFpsValue = m_LastFpsValue;
        else if (m_LastFpsValue > m_LastMaximumFpsValue)
        {
            m_LastMaximumFpsValue = m_LastFpsValue;
            newMaximum = true;
        }
    }

    if (changed || newMaximum)
    {
        CreateText();
        shouldUpdate = true;
    }
    else
    {
        shouldUpdate = false;
    }
}

// The warning level itself still counts as normal, while the critical level itself is critical.
// With levels 30 and 10, 30 is normal, 29 and 11 are warnings, and 10 or the unmeasured -1 is
// critical.
const FPSCounter::Prefixes& FPSCounter::PrefixesFor(int value) const
{
    if (value >= m_WarningLevelValue)
        return m_Normal;
    if (value > m_CriticalLevelValue)
        return m_Warning;
    return m_Critical;
}

void FPSCounter::CreateText()
{
    m_Text.clear();
    m_Text += PrefixesFor(m_LastFpsValue).fps;
    m_Text += std::to_string(m_LastFpsValue);
    m_Text += CloseTag;
    if (m_ShowAverage)
    {
        m_Text += PrefixesFor(m_LastAverageFpsValue).average;
        m_Text += std::to_string(m_LastAverageFpsValue);
        m_Text += CloseTag;
    }
    if (m_ShowMinMax)
    {
        m_Text += PrefixesFor(m_LastMinimumFpsValue).minimum;
        m_Text += std::to_string(m_LastMinimumFpsValue);
        m_Text += CloseTag;
        m_Text += ' ';
        m_Text += PrefixesFor(m_LastMaximumFpsValue).maximum;
        m_Text += std::to_string(m_LastMaximumFpsValue);
        m_Text += CloseTag;
    }
}

} // namespace zentu
