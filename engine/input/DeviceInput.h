#pragma once

#include "engine/input/InputState.h"

#include <bitset>
#include <cstdint>
#include <vector>

namespace engine
{

/// The input of a window's devices, told event by event as they arrive (the SDL backend tells it), given frame by
/// frame as touches with their phases: a finger that lands is Began in the next frame, then Moved in each frame
/// it has moved since the last one and Stationary otherwise, and Ended in the frame after it lifts (Canceled when
/// the window loses focus), so a tap that lands and lifts between two frames still shows as Began, then Ended.
/// The mouse is finger 0 while its left or right button is down. Positions are pixels, origin bottom-left.
class DeviceInput final : public IInputSource
{
public:
    // A finger id of the device's own, for real touches.
    using DeviceFinger = std::int64_t;

    void MouseMoved(const Vector2& position);
    // control: Ctrl was held, which makes a left press hard.
    void MouseButtonChanged(MouseButton button, bool down, const Vector2& position, bool control);
    void WheelScrolled(const Vector2& delta);
    // Repeats of a held key are not key presses; the backend leaves them out.
    void KeyChanged(KeyCode key, bool down);
    // pressure: 0..1 as the device reports it (its maximum is 1).
    void FingerDown(DeviceFinger finger, const Vector2& position, float pressure);
    void FingerMoved(DeviceFinger finger, const Vector2& position, float pressure);
    void FingerUp(DeviceFinger finger, const Vector2& position);
    // Every press is called off (Canceled), every key and button let go.
    void FocusLost();

    void ReadFrame(InputState& frame) override;

private:
    struct Finger
    {
        int id = 0;
        DeviceFinger device = 0;
        Vector2 position{0.0f};
        Vector2 reported{0.0f}; // where the last frame showed it
        float pressure = 1.0f;
        float maximumPressure = 1.0f;
        bool reportedBegan = false;
        bool lifted = false;
        bool canceled = false;
        bool gone = false; // its last frame has been given
    };

    static constexpr DeviceFinger MouseFinger = -1;

    [[nodiscard]] Finger* Find(DeviceFinger device);
    [[nodiscard]] int FreeId() const;
    void Land(DeviceFinger device, const Vector2& position, float pressure, float maximumPressure);

    std::vector<Finger> m_Fingers; // in the order they landed
    Vector2 m_MousePosition{0.0f};
    std::uint8_t m_ButtonsHeld = 0;
    std::uint8_t m_ButtonsDown = 0;
    std::uint8_t m_ButtonsUp = 0;
    MouseButton m_PressingButton = MouseButton::Left; // the button that holds finger 0 down
    Vector2 m_Wheel{0.0f};
    std::bitset<KeyCodeCount> m_KeysHeld;
    std::bitset<KeyCodeCount> m_KeysDown;
};

} // namespace engine
