#pragma once

#include "engine/async/Signal.h"

namespace engine
{

/// The application's life as the platform reports it: going to the background and back, and the end of the run.
/// The backend fires it (main thread); game code listens to the signals. Made once at start-up and injected.
class ApplicationEvents final
{
public:
    ApplicationEvents();

    // Raise OnPaused / OnResumed only on a change, so a backend may report the same state twice.
    void NotifyPaused();
    void NotifyResumed();
    // Raises OnQuitting once; later calls do nothing.
    void NotifyQuitting();

    [[nodiscard]] bool IsPaused() const { return m_Paused; }
    [[nodiscard]] bool IsQuitting() const { return m_Quitting; }

    Signal<>& OnPaused() { return m_PausedSignal; }
    Signal<>& OnResumed() { return m_ResumedSignal; }
    Signal<>& OnQuitting() { return m_QuittingSignal; }

private:
    bool m_Paused = false;
    bool m_Quitting = false;
    Signal<> m_PausedSignal;
    Signal<> m_ResumedSignal;
    Signal<> m_QuittingSignal;
};

} // namespace engine
