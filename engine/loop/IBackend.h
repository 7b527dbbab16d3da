#pragma once

namespace engine
{

class IAudioDevice;
class IClock;
class IInputSource;
class IRenderDevice;
class ScreenSleep;
class Time;
struct ScreenFacts;

// What the platform reported since the last frame.
struct BackendEvents
{
    bool quitRequested = false;
    // The application went to the background (minimised, hidden) or came back from it. Both mean: paused, then
    // back again within the frame.
    bool paused = false;
    bool resumed = false;
    // The screen's size, DPI, safe area or rotation changed (see IBackend::Screen).
    bool screenChanged = false;
};

/// The platform under the main loop: its clock, its events and input, its screen, and the devices the render and
/// audio systems use. The headless backend has a manual clock, scripted input, a settable screen and recording
/// devices; the SDL backend opens a real window with an OpenGL context and SDL_mixer's output.
class IBackend
{
public:
    virtual ~IBackend() = default;

    [[nodiscard]] virtual IClock& Clock() = 0;
    [[nodiscard]] virtual bool HasWindow() const = 0;

    // Where the frames' input comes from: the input system reads one frame of it in the frame's input step, after
    // PollEvents. Lives as long as the backend.
    [[nodiscard]] virtual IInputSource& InputSource() = 0;
    [[nodiscard]] virtual ScreenFacts Screen() const = 0;
    [[nodiscard]] virtual IRenderDevice& RenderDevice() = 0;
    [[nodiscard]] virtual IAudioDevice& AudioDevice() = 0;
    // The game's wish about the screen sleeping, read every frame; null for the system's way. Not owned.
    virtual void FollowScreenSleep(const ScreenSleep* wish) { (void)wish; }

    // Called first in every frame, before the clock is read (the headless backend steps its clock here).
    virtual void BeginFrame() {}
    // Reads the platform's events into events, and tells the input source what the devices did.
    virtual void PollEvents(BackendEvents& events) = 0;
    // Shows what was drawn since the render device began the frame's drawing; it clears nothing.
    virtual void Present() = 0;
    // Called last in every frame; paces the frames (see each backend).
    virtual void EndFrame(const Time& time) { (void)time; }
};

} // namespace engine
