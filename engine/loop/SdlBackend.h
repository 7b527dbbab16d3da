#pragma once

#include "engine/audio/MixerDevice.h"
#include "engine/input/DeviceInput.h"
#include "engine/loop/HeadlessDevices.h"
#include "engine/loop/IBackend.h"
#include "engine/math/Math.h"
#include "engine/time/Clock.h"

#include <cstdint>
#include <memory>
#include <string>

namespace engine
{

struct WindowSettings
{
    std::string title = "Zentu";
    int width = 1280; // pixels
    int height = 720; // pixels
};

/// A real window with an OpenGL 3.3 core context and SDL_mixer's sound output, on SDL2. Closing the window or SIGINT
/// asks the loop to quit. Its devices' events go to its DeviceInput, the input source of the frames: the mouse is
/// finger 0 (a right click, or a left one with Ctrl held, presses as hard as 2), touch screens report their fingers,
/// keys their codes, and losing the focus calls off every press. The window can be resized: its screen is its
/// drawable in pixels (more than its size on a high-DPI display), reported again after each change so the interface
/// refits. Frames are paced by one timer at the target
/// frame rate; the swap does not wait for the display's refresh, so the two never add up.
class SdlBackend final : public IBackend
{
public:
    // Opens the window and the sound output; check IsOpen() (the reason for a failure is logged). A machine without
    // sound output runs silent, with a warning.
    explicit SdlBackend(const WindowSettings& settings = {});
    ~SdlBackend() override;
    SdlBackend(const SdlBackend&) = delete;
    SdlBackend& operator=(const SdlBackend&) = delete;

    [[nodiscard]] bool IsOpen() const;
    [[nodiscard]] IClock& Clock() override { return m_Clock; }
    [[nodiscard]] bool HasWindow() const override { return true; }
    [[nodiscard]] IInputSource& InputSource() override { return m_Devices; }
    [[nodiscard]] ScreenFacts Screen() const override;
    [[nodiscard]] IRenderDevice& RenderDevice() override;
    [[nodiscard]] IAudioDevice& AudioDevice() override;
    void FollowScreenSleep(const ScreenSleep* wish) override { m_ScreenSleep = wish; }

    void BeginFrame() override;
    void PollEvents(BackendEvents& events) override;
    void Present() override;
    void EndFrame(const Time& time) override;

    // Resizes the window, as dragging its border does: the screen follows at the next frame's events.
    void SetWindowSize(int width, int height);

    // True when a display is there to open a window on.
    [[nodiscard]] static bool DisplayAvailable();

private:
    struct Native;
    class RenderDeviceImpl;

    // Window coordinates to drawable pixels with the origin at the bottom-left.
    [[nodiscard]] Vector2 ToPixels(float windowX, float windowY) const;
    // A touch screen's position (0..1 of the window, from the top-left) to the same pixels.
    [[nodiscard]] Vector2 FingerPixels(float normalizedX, float normalizedY) const;

    SystemClock m_Clock;
    std::unique_ptr<Native> m_Native;
    std::unique_ptr<RenderDeviceImpl> m_RenderDevice;
    std::unique_ptr<MixerDevice> m_AudioDevice; // when the window opened
    HeadlessAudioDevice m_NoAudio; // the closed output of a window that did not open
    double m_LastFrameEnd = 0.0;
    const ScreenSleep* m_ScreenSleep = nullptr;
    bool m_ScreenSaverBlocked = false;

    // The devices' events, given to the input system frame by frame.
    DeviceInput m_Devices;
};

} // namespace engine
