/*
 * Carries a world through one frame after another: backend events, input, time, fixed steps,
 * updates, drawing, then clean-up and pacing. Hooks are kept per phase and called between the
 * world's own steps. Because they are called in place, adding or removing one in the running phase
 * is put off until that phase ends. Screen facts flow from the backend to the device facts, once
 * when these are set and again at each reported change.
 */
#include "engine/loop/MainLoop.h"

#include "engine/base/Log.h"
#include "engine/loop/IBackend.h"
#include "engine/object/SceneManager.h"
#include "engine/object/World.h"
#include "engine/platform/ApplicationEvents.h"
#include "engine/platform/IRenderDevice.h"
#include "engine/platform/ScreenFacts.h"
#include "engine/platform/SystemDeviceInfo.h"
#include "engine/time/Clock.h"

#include <algorithm>
#include <exception>

namespace engine
{

MainLoop::MainLoop(IBackend& backend, World& world)
    : m_Backend(&backend)
    , m_World(&world)
    , m_StartSeconds(backend.Clock().SteadySeconds())
    , m_LastFrameSeconds(m_StartSeconds)
{
}

MainLoop::HookId MainLoop::AddHook(FramePhase phase, std::function<void()> hook)
{
    const HookId id = m_NextHookId++;
    // Growing the vector being walked could move the very function that is executing, so the
    // addition waits.
    if (static_cast<int>(phase) == m_RunningPhase)
        m_AddedWhileRunning.push_back({id, std::move(hook)});
    else
        m_Hooks[static_cast<std::size_t>(phase)].push_back({id, std::move(hook)});
    return id;
}

void MainLoop::RemoveHook(HookId id)
{
    // A hook added during the running phase may be removed before it ever reaches the main list.
    std::erase_if(m_AddedWhileRunning, [id](const Hook& hook) { return hook.id == id; });
    for (std::size_t phase = 0; phase < m_Hooks.size(); ++phase)
    {
        auto& hooks = m_Hooks[phase];
        if (static_cast<int>(phase) != m_RunningPhase)
        {
            std::erase_if(hooks, [id](const Hook& hook) { return hook.id == id; });
            continue;
        }
        // The hook may be the one running: it is dropped once the phase is over.
        for (Hook& hook : hooks)
        {
            if (hook.id == id)
                hook.id = 0;
        }
    }
}

void MainLoop::RunHooks(FramePhase phase)
{
    auto& hooks = m_Hooks[static_cast<std::size_t>(phase)];
    m_RunningPhase = static_cast<int>(phase);
    // Walked by index in the order added; entries whose id became 0 are skipped, so a hook removed
    // by an earlier one no longer runs in this pass.
    for (std::size_t i = 0; i < hooks.size(); ++i)
    {
        if (hooks[i].id == 0)
            continue;
        try
        {
            hooks[i].call();
        }
        catch (const std::exception& exception)
        {
            ENGINE_LOG_EXCEPTION(exception, "A frame hook failed");
        }
    }
    m_RunningPhase = NoPhase;

    std::erase_if(hooks, [](const Hook& hook) { return hook.id == 0; });
    // These run for the first time when the phase next comes round; for FixedStep that can be
    // later in the same frame.
    for (Hook& added : m_AddedWhileRunning)
        hooks.push_back(std::move(added));
    m_AddedWhileRunning.clear();
}

void MainLoop::SetDeviceFacts(SystemDeviceInfo* device)
{
    m_Device = device;
    if (m_Device == nullptr)
        return;
    ReportScreen();
    // Graphics facts are passed on only here; later screen changes refresh just the display and
    // safe area.
    m_Device->SetGraphics(m_Backend->RenderDevice().Graphics());
}

void MainLoop::ReportScreen()
{
    if (m_Device == nullptr)
        return;
    const ScreenFacts screen = m_Backend->Screen();
    m_Device->SetDisplay(screen.display);
    // A backend that knows no cut-outs leaves the configured safe area as it is.
    if (screen.safeArea)
        m_Device->SetSafeArea(screen.safeArea);
}

void MainLoop::RunFrame()
{
    // The order is the one written in FramePhase.h.
    m_Backend->BeginFrame();
    BackendEvents events;
    m_Backend->PollEvents(events);
    if (events.quitRequested)
        m_QuitRequested = true;
    // Pause is handled before resume, so when one poll reports both, the world is told true, then
    // false, and ends up running.
    if (events.paused)
    {
        if (m_ApplicationEvents != nullptr)
            m_ApplicationEvents->NotifyPaused();
        m_World->SendApplicationPaused(true);
    }
    if (events.resumed)
    {
        if (m_ApplicationEvents != nullptr)
            m_ApplicationEvents->NotifyResumed();
        m_World->SendApplicationPaused(false);
    }
    if (events.screenChanged)
        ReportScreen();
    m_World->RunSystems(SystemStep::Input);

    Time& time = m_World->GetTime();
    const double now = m_Backend->Clock().SteadySeconds();
    // With a start at 10.0, the last frame at 10.5 and now at 10.52, the delta is 0.02 and the
    // total 0.52. The first frame's delta counts from the loop's construction.
    time.BeginFrame(now - m_LastFrameSeconds, now - m_StartSeconds);
    m_LastFrameSeconds = now;
    RunHooks(FramePhase::AfterTimeAdvance);

    m_World->FlushStarts();
    m_World->RunSystems(SystemStep::BeforeFixedSteps);
    // May run no times or several in a frame, as Time decides; each step begun is closed by
    // EndFixedStep after physics and contacts.
    while (time.TryBeginFixedStep())
    {
        m_World->RunFixedUpdate();
        RunHooks(FramePhase::FixedStep);
        m_World->Tasks().RunAfterFixedStep();
        m_World->RunSystems(SystemStep::Physics);
        m_World->RunSystems(SystemStep::Contacts);
        time.EndFixedStep();
    }
    m_World->RunSystems(SystemStep::AfterFixedSteps);

    m_World->FlushStarts();
    m_World->RunSystems(SystemStep::Interface);
    RunHooks(FramePhase::Interface);

    RunHooks(FramePhase::BeforeUpdate);
    m_World->RunUpdate();
    m_World->Tasks().RunAfterUpdate();
    RunHooks(FramePhase::AfterUpdate);
    m_World->RunSystems(SystemStep::Tweens);
    RunHooks(FramePhase::Tweens);
    m_World->RunSystems(SystemStep::Navigation);
    m_World->RunSystems(SystemStep::Animation);

    m_World->RunLateUpdate();
    RunHooks(FramePhase::AfterLateUpdate);

    m_World->RunSystems(SystemStep::Layout);
    // Must come before the Render step and its hooks: a device may clear its drawable here, which
    // would wipe anything drawn earlier.
    m_Backend->RenderDevice().BeginDrawing();
    m_World->RunSystems(SystemStep::Render);
    RunHooks(FramePhase::Render);
    m_World->RunSystems(SystemStep::Audio);
    m_Backend->Present();

    RunHooks(FramePhase::EndOfFrame);
    m_World->Tasks().RunEndOfFrame();
    m_World->ProcessDestroys();
    m_World->Scenes().AdvanceOperations();
    // Comes last so that the backend's wait takes the whole frame's work into account, clean-up
    // included.
    m_Backend->EndFrame(time);
}

// Limits are checked between frames, so a quit asked for mid-frame still lets that frame finish.
// The frame limit counts this call's frames, while the time limit is compared with the world's own
// unscaled time.
void MainLoop::Run(std::int64_t maxFrames, double maxUnscaledSeconds)
{
    const Time& time = m_World->GetTime();
    for (std::int64_t frame = 0; !m_QuitRequested; ++frame)
    {
        if (maxFrames > 0 && frame >= maxFrames)
            break;
        // The small tolerance absorbs rounding: sixty deltas of 1/60 may sum to just under 1.0,
        // and without it a one-second limit would run a 61st frame.
        if (maxUnscaledSeconds > 0.0 && time.UnscaledTime() >= maxUnscaledSeconds - 1e-9)
            break;
        RunFrame();
    }
}

} // namespace engine
