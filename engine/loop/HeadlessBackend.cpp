/*
 * Drives frames without a display, supplying the main loop with time, events and input. Requests
 * made between frames set flags that the next poll hands over. With a fixed delta, BeginFrame
 * steps the manual clock; in real-time mode the system clock is read instead and EndFrame sleeps
 * to hold the target rate.
 */
#include "engine/loop/HeadlessBackend.h"

#include "engine/time/Time.h"

#include <chrono>
#include <thread>
#include <utility>

namespace engine
{

HeadlessBackend::HeadlessBackend(double frameDeltaSeconds)
    : m_Realtime(frameDeltaSeconds == RealTime)
    , m_FrameDelta(m_Realtime ? 0.0 : frameDeltaSeconds)
{
    if (m_Realtime)
        m_LastFrameEnd = m_SystemClock.SteadySeconds();
    m_RenderDevice.SetSize({m_Screen.display.width, m_Screen.display.height});
}

IClock& HeadlessBackend::Clock()
{
    if (m_Realtime)
        return m_SystemClock;
    return m_Clock;
}

void HeadlessBackend::InputRelay::ReadFrame(InputState& frame)
{
    if (m_Backend->m_InputSource != nullptr)
        m_Backend->m_InputSource->ReadFrame(frame);
    else
        m_Backend->m_ScriptedInput.ReadFrame(frame);
}

void HeadlessBackend::SetScreen(const ScreenFacts& screen)
{
    m_Screen = screen;
    m_RenderDevice.SetSize({screen.display.width, screen.display.height});
    m_ScreenChanged = true;
}

void HeadlessBackend::BeginFrame()
{
    if (!m_Realtime)
        m_Clock.Advance(m_FrameDelta);
}

void HeadlessBackend::PollEvents(BackendEvents& events)
{
    // A quit stays set for every later poll, whereas the three reports below are cleared as they
    // are read.
    if (m_QuitRequested)
        events.quitRequested = true;
    events.paused = std::exchange(m_PauseRequested, false);
    events.resumed = std::exchange(m_ResumeRequested, false);
    events.screenChanged = std::exchange(m_ScreenChanged, false);
}

void HeadlessBackend::Present()
{
    // Nothing is shown without a display; the device counts the frame.
    m_RenderDevice.NotePresented();
}

void HeadlessBackend::EndFrame(const Time& time)
{
    if (!m_Realtime || time.TargetFrameRate() <= 0)
        return;
    const double frameSeconds = 1.0 / time.TargetFrameRate();
    const double elapsed = m_SystemClock.SteadySeconds() - m_LastFrameEnd;
    // At 50 frames a second with 12 ms elapsed, this sleeps 8 ms; a late frame skips the sleep,
    // and its overrun is not made up later.
    if (elapsed < frameSeconds)
        std::this_thread::sleep_for(std::chrono::duration<double>(frameSeconds - elapsed));
    m_LastFrameEnd = m_SystemClock.SteadySeconds();
}

} // namespace engine
