#pragma once

namespace engine
{

enum class ScreenSleepMode
{
    System, // the screen dims and sleeps as the system is set up to
    Never, // kept awake, e.g. while the game plays itself
};

/// The game's wish about the screen sleeping. Game code sets it (saving the old mode to restore later); the window
/// backend reads it every frame and holds off the screen saver while it is Never. Made once and injected.
class ScreenSleep final
{
public:
    void SetMode(ScreenSleepMode mode) { m_Mode = mode; }

    [[nodiscard]] ScreenSleepMode Mode() const { return m_Mode; }

private:
    ScreenSleepMode m_Mode = ScreenSleepMode::System;
};

} // namespace engine
