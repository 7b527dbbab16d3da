#include "engine/loop/MainLoop.h"

#include "engine/base/Log.h"
#include "engine/loop/IBackend.h"
#include "engine/object/World.h"
#include "engine/scene/SceneManager.h"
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
    m_Hooks[static_cast<std::size_t>(phase)].push_back({id, std::move(hook)});
    return id;
}

void MainLoop::RemoveHook(HookId id)
{
    for (auto& hooks : m_Hooks)
        std::erase_if(hooks, [id](const Hook& hook) { return hook.id == id; });
}

void MainLoop::RunHooks(FramePhase phase)
{
    // A copy: hooks may add or remove hooks.
    const auto hooks = m_Hooks[static_cast<std::size_t>(phase)];
    for (const Hook& hook : hooks)
    {
        try
        {
            hook.call();
        }
        catch (const std::exception& exception)
        {
            ENGINE_LOG_EXCEPTION(exception, "A frame hook failed");
        }
    }
}

void MainLoop::RunFrame()
{
    m_Backend->BeginFrame();
    BackendEvents events;
    m_Backend->PollEvents(events);
    if (events.quitRequested)
        m_QuitRequested = true;

    Time& time = m_World->GetTime();
    const double now = m_Backend->Clock().SteadySeconds();
    time.BeginFrame(now - m_LastFrameSeconds, now - m_StartSeconds);
    m_LastFrameSeconds = now;
    RunHooks(FramePhase::AfterTimeAdvance);

    m_World->FlushStarts();
    while (time.TryBeginFixedStep())
    {
        m_World->RunFixedUpdate();
        RunHooks(FramePhase::FixedStep);
        time.EndFixedStep();
    }

    m_World->FlushStarts();
    RunHooks(FramePhase::Interface);

    RunHooks(FramePhase::BeforeUpdate);
    m_World->RunUpdate();
    RunHooks(FramePhase::AfterUpdate);
    RunHooks(FramePhase::Tweens);

    m_World->RunLateUpdate();
    RunHooks(FramePhase::AfterLateUpdate);

    RunHooks(FramePhase::Render);
    m_Backend->Present();

    RunHooks(FramePhase::EndOfFrame);
    m_World->ProcessDestroys();
    m_World->Scenes().AdvanceOperations();
    m_Backend->EndFrame(time);
}

void MainLoop::Run(std::int64_t maxFrames, double maxUnscaledSeconds)
{
    const Time& time = m_World->GetTime();
    for (std::int64_t frame = 0; !m_QuitRequested; ++frame)
    {
        if (maxFrames > 0 && frame >= maxFrames)
            break;
        if (maxUnscaledSeconds > 0.0 && time.UnscaledTime() >= maxUnscaledSeconds - 1e-9)
            break;
        RunFrame();
    }
}

} // namespace engine
