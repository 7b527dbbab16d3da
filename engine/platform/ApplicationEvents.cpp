/*
 * Passes the backend's pause, resume and quit reports on as signals, with flags that filter out
 * repeated reports.
 */
#include "engine/platform/ApplicationEvents.h"

namespace engine
{

ApplicationEvents::ApplicationEvents()
    : m_PausedSignal("Application pause handler failed")
    , m_ResumedSignal("Application resume handler failed")
    , m_QuittingSignal("Application quit handler failed")
{
}

void ApplicationEvents::NotifyPaused()
{
    if (m_Paused)
        return;
    // Set before the handlers run, so a handler that calls IsPaused already sees the new state.
    m_Paused = true;
    m_PausedSignal.Invoke();
}

void ApplicationEvents::NotifyResumed()
{
    if (!m_Paused)
        return;
    m_Paused = false;
    m_ResumedSignal.Invoke();
}

void ApplicationEvents::NotifyQuitting()
{
    if (m_Quitting)
        return;
    m_Quitting = true;
    m_QuittingSignal.Invoke();
}

} // namespace engine
