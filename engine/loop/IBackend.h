#pragma once

namespace engine
{

class IClock;
class Time;

// What the platform reported since the last frame.
struct BackendEvents
{
    bool quitRequested = false;
    // The application went to the background (minimised, hidden) or came back from it. Both mean: paused, then
    // back again within the frame.
    bool paused = false;
    bool resumed = false;
};

/// The platform under the main loop: its clock, its events, its window. The headless backend has a manual
/// clock and no window; the SDL backend opens a real window.
class IBackend
{
public:
    virtual ~IBackend() = default;

    [[nodiscard]] virtual IClock& Clock() = 0;
    [[nodiscard]] virtual bool HasWindow() const = 0;

    // Called first in every frame, before the clock is read (the headless backend steps its clock here).
    virtual void BeginFrame() {}
    virtual void PollEvents(BackendEvents& events) = 0;
    // Shows the frame that was drawn.
    virtual void Present() = 0;
    // Called last in every frame; a windowed backend waits here to hold the target frame rate.
    virtual void EndFrame(const Time& time) { (void)time; }
};

} // namespace engine
