#pragma once

#include "engine/loop/FramePhase.h"

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

namespace engine
{

class ApplicationEvents;
class IBackend;
class SystemDeviceInfo;
class World;

/// Runs frames of a World on a backend, in a fixed phase order (see FramePhase). Engine services join a frame
/// through hooks; a hook that throws is logged and the frame goes on.
class MainLoop final
{
public:
    using HookId = std::uint64_t;

    MainLoop(IBackend& backend, World& world);

    HookId AddHook(FramePhase phase, std::function<void()> hook);
    void RemoveHook(HookId id);

    void RunFrame();
    // Frames until a quit is asked for, or until the limits are reached (0 = no limit).
    void Run(std::int64_t maxFrames = 0, double maxUnscaledSeconds = 0.0);

    void RequestQuit() { m_QuitRequested = true; }

    // Where the backend's pause and resume reports go, from the next frame on, besides the world's components;
    // null for the components alone. Not owned.
    void SetApplicationEvents(ApplicationEvents* events) { m_ApplicationEvents = events; }
    // The device facts the backend's screen goes to, now and at every change it reports; null for none. Not owned.
    void SetDeviceFacts(SystemDeviceInfo* device);
    [[nodiscard]] bool QuitRequested() const { return m_QuitRequested; }

private:
    struct Hook
    {
        HookId id; // 0 once removed while its phase runs
        std::function<void()> call;
    };
    static constexpr int NoPhase = -1;

    void RunHooks(FramePhase phase);
    void ReportScreen();

    IBackend* m_Backend;
    World* m_World;
    std::array<std::vector<Hook>, FramePhaseCount> m_Hooks;
    // Hooks run in place, without a copy per frame: additions to the running phase wait here until it ends.
    int m_RunningPhase = NoPhase;
    std::vector<Hook> m_AddedWhileRunning;
    HookId m_NextHookId = 1;
    double m_StartSeconds;
    double m_LastFrameSeconds;
    ApplicationEvents* m_ApplicationEvents = nullptr;
    SystemDeviceInfo* m_Device = nullptr;
    bool m_QuitRequested = false;
};

} // namespace engine
