/*
 * Gathers device events between frames and turns them into one InputState per ReadFrame. Touches
 * and the mouse share one list: a press lands a finger, later events update it, and ReadFrame
 * reports its phase and drops it once Ended or Canceled. Held buttons and keys persist across
 * frames, while presses, releases and wheel movement are cleared as they are read.
 */
#include "engine/input/DeviceInput.h"

#include <algorithm>

namespace engine
{

DeviceInput::Finger* DeviceInput::Find(DeviceFinger device)
{
    for (Finger& finger : m_Fingers)
    {
        // A lifted or canceled finger stays listed until ReadFrame drops it, so the same device
        // finger landing again gets an entry of its own.
        if (finger.device == device && !finger.lifted && !finger.canceled)
            return &finger;
    }
    return nullptr;
}

int DeviceInput::FreeId() const
{
    // Takes the smallest id not in use: with 0 and 2 listed, 1. A lifted finger keeps its id until
    // it is dropped, so two touches in a frame never share one.
    for (int id = 0;; ++id)
    {
        const bool taken =
            std::any_of(m_Fingers.begin(), m_Fingers.end(), [id](const Finger& finger) { return finger.id == id; });
        if (!taken)
            return id;
    }
}

void DeviceInput::Land(DeviceFinger device, const Vector2& position, float pressure, float maximumPressure)
{
    Finger finger;
    finger.id = FreeId();
    finger.device = device;
    finger.position = position;
    finger.reported = position;
    finger.pressure = pressure;
    finger.maximumPressure = maximumPressure;
    m_Fingers.push_back(finger);
}

void DeviceInput::MouseMoved(const Vector2& position)
{
    m_MousePosition = position;
    if (Finger* finger = Find(MouseFinger))
        finger->position = position;
}

void DeviceInput::MouseButtonChanged(MouseButton button, bool down, const Vector2& position, bool control)
{
    MouseMoved(position);
    const std::uint8_t bit = InputState::Bit(button);
    if (down)
    {
        // A repeated press of a held button is no new press.
        if ((m_ButtonsHeld & bit) != 0)
            return;
        m_ButtonsHeld |= bit;
        m_ButtonsDown |= bit;
        // The middle button lands no finger, and neither does a second button while the mouse
        // finger is down.
        if (button == MouseButton::Middle || Find(MouseFinger) != nullptr)
            return;
        // A right press, or a left one with Ctrl, stands for a hard press of a finger.
        const bool hard = button == MouseButton::Right || control;
        const float pressure = hard ? HardPressPressure : ClickPressure;
        Land(MouseFinger, position, pressure, pressure);
        m_PressingButton = button;
        return;
    }
    if ((m_ButtonsHeld & bit) == 0)
        return;
    m_ButtonsHeld &= static_cast<std::uint8_t>(~bit);
    m_ButtonsUp |= bit;
    // Only the button that landed the finger lifts it: with left pressed first, releasing right
    // leaves the touch going.
    if (button != m_PressingButton)
        return;
    if (Finger* finger = Find(MouseFinger))
        finger->lifted = true;
}

void DeviceInput::WheelScrolled(const Vector2& delta)
{
    m_Wheel += delta;
}

void DeviceInput::KeyChanged(KeyCode key, bool down)
{
    const auto index = InputState::Index(key);
    if (key == KeyCode::None || index >= m_KeysHeld.size())
        return;
    // A repeated down for a held key does not count as pressed again.
    if (down && !m_KeysHeld.test(index))
        m_KeysDown.set(index);
    m_KeysHeld.set(index, down);
}

void DeviceInput::FingerDown(DeviceFinger finger, const Vector2& position, float pressure)
{
    // The mouse's finger is driven by the mouse events alone.
    if (finger == MouseFinger)
        return;
    if (Find(finger) != nullptr)
    {
        // A second down without an up between continues the same touch as a move.
        FingerMoved(finger, position, pressure);
        return;
    }
    Land(finger, position, std::clamp(pressure, 0.0f, 1.0f), 1.0f);
}

void DeviceInput::FingerMoved(DeviceFinger finger, const Vector2& position, float pressure)
{
    if (Finger* found = finger != MouseFinger ? Find(finger) : nullptr)
    {
        found->position = position;
        found->pressure = std::clamp(pressure, 0.0f, 1.0f);
    }
}

void DeviceInput::FingerUp(DeviceFinger finger, const Vector2& position)
{
    if (Finger* found = finger != MouseFinger ? Find(finger) : nullptr)
    {
        found->position = position;
        found->lifted = true;
    }
}

void DeviceInput::FocusLost()
{
    for (Finger& finger : m_Fingers)
        finger.canceled = true;
    // Let go without a release: nothing was clicked.
    m_ButtonsHeld = 0;
    // With the held state cleared, a button release arriving later is ignored and sets no up bit.
    m_KeysHeld.reset();
}

void DeviceInput::ReadFrame(InputState& frame)
{
    for (Finger& finger : m_Fingers)
    {
        Touch touch{finger.id, finger.position, TouchPhase::Began, finger.pressure, finger.maximumPressure};
        // Cancellation is tested first, so it wins over a lift in the same frame.
        if (finger.canceled)
        {
            finger.gone = true;
            if (!finger.reportedBegan)
                continue; // landed and called off between two frames: never seen
            touch.phase = TouchPhase::Canceled;
        }
        else if (!finger.reportedBegan)
        {
            // One that lifted already goes on to the next frame, to be Ended there.
            finger.reportedBegan = true;
        }
        else if (finger.lifted)
        {
            touch.phase = TouchPhase::Ended;
            finger.gone = true;
        }
        else
        {
            // A finger reports one phase a frame. A tap that lands and lifts between two reads is
            // Began in the first and Ended in the second.
            touch.phase = finger.position != finger.reported ? TouchPhase::Moved : TouchPhase::Stationary;
        }
        finger.reported = finger.position;
        frame.touches.push_back(touch);
    }
    // Dropping the finished fingers frees their ids for the next landing.
    std::erase_if(m_Fingers, [](const Finger& finger) { return finger.gone; });

    frame.keysDown = m_KeysDown;
    // A key pressed and let go between two reads still counts as held for this frame; a mouse
    // button does not, showing only its down and up bits.
    frame.keysHeld = m_KeysHeld | m_KeysDown;
    m_KeysDown.reset();
    frame.mousePosition = m_MousePosition;
    frame.mouseButtonsHeld = m_ButtonsHeld;
    frame.mouseButtonsDown = m_ButtonsDown;
    frame.mouseButtonsUp = m_ButtonsUp;
    m_ButtonsDown = 0;
    m_ButtonsUp = 0;
    frame.wheel = m_Wheel;
    m_Wheel = Vector2(0.0f);
}

} // namespace engine
