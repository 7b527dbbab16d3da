#pragma once

#include "engine/input/InputState.h"

#include <cstddef>
#include <span>

namespace engine
{

/// The input of the frame under way: touches, keys, the mouse. The frame's first step reads it from the source
/// once, before the time advance, so every reader sees the same input all frame. Main thread only.
class Input final
{
public:
    // The source to read from, not owned; null for none (every frame is then empty).
    void SetSource(IInputSource* source) { m_Source = source; }
    [[nodiscard]] IInputSource* Source() const { return m_Source; }

    // The frame's first step: takes the new frame from the source.
    void ReadFrame();

    // Touches in the engine's order (the finger that landed first comes first).
    [[nodiscard]] std::span<const Touch> Touches() const { return m_Frame.touches; }
    [[nodiscard]] std::size_t TouchCount() const { return m_Frame.touches.size(); }
    [[nodiscard]] const Touch& GetTouch(std::size_t index) const { return m_Frame.touches[index]; }

    // Went down in this frame.
    [[nodiscard]] bool GetKeyDown(KeyCode key) const;
    // Down in this frame.
    [[nodiscard]] bool GetKey(KeyCode key) const;

    [[nodiscard]] Vector2 MousePosition() const { return m_Frame.mousePosition; }
    [[nodiscard]] bool GetMouseButton(MouseButton button) const;
    [[nodiscard]] bool GetMouseButtonDown(MouseButton button) const;
    [[nodiscard]] bool GetMouseButtonUp(MouseButton button) const;
    [[nodiscard]] Vector2 MouseWheel() const { return m_Frame.wheel; }

    // The primary pointer (the first touch, or the left mouse button) was released in this frame.
    [[nodiscard]] bool PrimaryPointerReleased() const;

    [[nodiscard]] const InputState& Frame() const { return m_Frame; }

private:
    IInputSource* m_Source = nullptr;
    InputState m_Frame;
};

} // namespace engine
