#pragma once

#include "engine/loop/IBackend.h"
#include "engine/time/Clock.h"

namespace engine
{

/// A backend without display: its clock moves by a fixed real delta per frame (1/60 s unless told otherwise),
/// so a run is repeatable; tests choose the delta frame by frame. Made with RealTime, it follows the system clock
/// instead and paces frames at the target frame rate.
class HeadlessBackend final : public IBackend
{
public:
    static constexpr double DefaultFrameDelta = 1.0 / 60.0;
    static constexpr double RealTime = -1.0;

    explicit HeadlessBackend(double frameDeltaSeconds = DefaultFrameDelta);

    [[nodiscard]] IClock& Clock() override;
    [[nodiscard]] ManualClock& GetManualClock() { return m_Clock; }
    [[nodiscard]] bool HasWindow() const override { return false; }

    // Real seconds the clock moves at the start of each frame; negative values count as 0.
    void SetFrameDelta(double seconds) { m_FrameDelta = seconds; }
    [[nodiscard]] double FrameDelta() const { return m_FrameDelta; }
    // The next poll reports a quit request.
    void RequestQuit() { m_QuitRequested = true; }
    // The next poll reports the application going to the background (true) or coming back (false).
    void RequestPause(bool paused) { (paused ? m_PauseRequested : m_ResumeRequested) = true; }

    void BeginFrame() override;
    void PollEvents(BackendEvents& events) override;
    void Present() override;
    void EndFrame(const Time& time) override;

private:
    ManualClock m_Clock;
    SystemClock m_SystemClock;
    bool m_Realtime;
    double m_FrameDelta;
    double m_LastFrameEnd = 0.0;
    bool m_QuitRequested = false;
    bool m_PauseRequested = false;
    bool m_ResumeRequested = false;
};

} // namespace engine
