#pragma once

#include "engine/input/InputState.h"
#include "engine/object/WorldSystem.h"

#include <cstddef>
#include <span>

namespace engine
{

class Component;

/// The input of the frame under way: touches, keys, the mouse. In the world's input slot: the frame's input step
/// (after the backend's events, before the time advance) reads it from the source once, so every reader sees the
/// same input all frame. The composition root points it at the backend's source. Main thread only.
class Input final : public WorldSystem
{
public:
    static constexpr SystemSlot Slot = SystemSlot::Input;

    // The source to read from, not owned (it outlives this system); null for none (every frame is then empty).
    void SetSource(IInputSource* source) { m_Source = source; }
    [[nodiscard]] IInputSource* Source() const { return m_Source; }

    // Takes the new frame from the source.
    void ReadFrame();

    // Touches in the engine's order (the finger that landed first comes first).
    [[nodiscard]] std::span<const Touch> Touches() const { return m_Frame.touches; }
    [[nodiscard]] std::size_t TouchCount() const { return m_Frame.touches.size(); }
    // Valid for index < TouchCount().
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

    [[nodiscard]] SystemSteps Steps() const override { return StepBit(SystemStep::Input); }
    // The input step: ReadFrame.
    void RunStep(SystemStep step, World& world) override;

private:
    IInputSource* m_Source = nullptr;
    InputState m_Frame;
};

// The input of the component's world; null when its world has none, or it is in no scene.
[[nodiscard]] Input* InputOf(const Component& component);

} // namespace engine
