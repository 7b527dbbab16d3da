#pragma once

#include "engine/audio/MixerDevice.h"
#include "engine/loop/HeadlessDevices.h"
#include "engine/loop/IBackend.h"
#include "engine/platform/InputFrame.h"
#include "engine/time/Clock.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

namespace engine
{

struct WindowSettings
{
    std::string title = "Zentu";
    int width = 1280; // pixels
    int height = 720; // pixels
};

/// A real window with an OpenGL 3.3 core context and SDL_mixer's sound output, on SDL2. Closing the window or SIGINT
/// asks the loop to quit. The mouse's left button is finger 0 (a click with Ctrl, Shift or Alt held presses as hard
/// as 2), touch screens report their fingers, keys report their codes. Frames are paced by one timer at the target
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
    [[nodiscard]] const InputFrame& Input() const override { return m_Input; }
    [[nodiscard]] ScreenFacts Screen() const override;
    [[nodiscard]] IRenderDevice& RenderDevice() override;
    [[nodiscard]] IAudioDevice& AudioDevice() override;
    void FollowScreenSleep(const ScreenSleep* wish) override { m_ScreenSleep = wish; }

    void BeginFrame() override;
    void PollEvents(BackendEvents& events) override;
    void Present() override;
    void EndFrame(const Time& time) override;

    // True when a display is there to open a window on.
    [[nodiscard]] static bool DisplayAvailable();

private:
    struct Native;
    class RenderDeviceImpl;

    // Window coordinates to drawable pixels with the origin at the bottom-left.
    [[nodiscard]] glm::vec2 ToPixels(float windowX, float windowY) const;
    void OnMouseButton(bool down, int button, float x, float y, bool hardPress);
    void OnFinger(std::int64_t touchFinger, TouchPhase phase, float normalizedX, float normalizedY, float pressure);
    void FinishMouseTouch();

    SystemClock m_Clock;
    std::unique_ptr<Native> m_Native;
    std::unique_ptr<RenderDeviceImpl> m_RenderDevice;
    std::unique_ptr<MixerDevice> m_AudioDevice; // when the window opened
    HeadlessAudioDevice m_NoAudio; // the closed output of a window that did not open
    double m_LastFrameEnd = 0.0;
    const ScreenSleep* m_ScreenSleep = nullptr;
    bool m_ScreenSaverBlocked = false;

    InputFrame m_Input;
    // The left button as finger 0, between its press and release.
    bool m_MouseTouching = false;
    bool m_MouseMoved = false;
    float m_MousePressure = 1.0f;
    glm::vec2 m_MousePosition{0.0f};
    // Touch-screen fingers by the platform's id, to the small ids the game sees (from 1: 0 is the mouse's).
    std::unordered_map<std::int64_t, int> m_Fingers;
};

} // namespace engine
