#pragma once

#include "engine/loop/IBackend.h"
#include "engine/time/Clock.h"

#include <memory>
#include <string>

namespace engine
{

class ScreenSleep;
class SystemDeviceInfo;

struct WindowSettings
{
    std::string title = "Zentu";
    int width = 1280; // pixels
    int height = 720; // pixels
    bool vsync = true;
};

/// A real window with an OpenGL 3.3 core context, on SDL2. Closing the window or SIGINT asks the loop to quit.
/// Rendering is a clear to the background colour for now.
class SdlBackend final : public IBackend
{
public:
    // Opens the window; check IsOpen() (the reason for a failure is logged).
    explicit SdlBackend(const WindowSettings& settings = {});
    ~SdlBackend() override;
    SdlBackend(const SdlBackend&) = delete;
    SdlBackend& operator=(const SdlBackend&) = delete;

    [[nodiscard]] bool IsOpen() const;
    [[nodiscard]] IClock& Clock() override { return m_Clock; }
    [[nodiscard]] bool HasWindow() const override { return true; }

    void BeginFrame() override;
    void PollEvents(BackendEvents& events) override;
    void Present() override;
    void EndFrame(const Time& time) override;

    // True when a display is there to open a window on.
    [[nodiscard]] static bool DisplayAvailable();

    // The device facts it keeps up to date (the screen now and on every change, the GL device once) and the
    // screen-sleep wish it follows every frame. Not owned; both must outlive the backend or be detached with null.
    void AttachPlatform(SystemDeviceInfo* device, const ScreenSleep* screenSleep);

private:
    struct Native;

    void ReportDisplay();

    SystemClock m_Clock;
    std::unique_ptr<Native> m_Native;
    double m_LastFrameEnd = 0.0;
    SystemDeviceInfo* m_Device = nullptr;
    const ScreenSleep* m_ScreenSleep = nullptr;
    bool m_ScreenSaverBlocked = false;
};

} // namespace engine
