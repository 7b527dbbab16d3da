/*
 * Holds the input of one frame and answers questions about it. At the input step RunStep calls
 * ReadFrame, which refills the shared frame from the source; the queries only look at that frame,
 * so their answers stay the same until the next read.
 */
#include "engine/input/Input.h"

#include "engine/object/Component.h"
#include "engine/object/Scene.h"
#include "engine/object/World.h"

namespace engine
{

void Input::ReadFrame()
{
    m_Frame.Clear();
    if (m_Source != nullptr)
        m_Source->ReadFrame(m_Frame);
}

void Input::RunStep(SystemStep step, World& world)
{
    (void)world;
    if (step == SystemStep::Input)
        ReadFrame();
}

bool Input::GetKeyDown(KeyCode key) const
{
    const auto index = InputState::Index(key);
    // The bound is checked first because test throws std::out_of_range for an index past the set.
    return index < m_Frame.keysDown.size() && m_Frame.keysDown.test(index);
}

bool Input::GetKey(KeyCode key) const
{
    const auto index = InputState::Index(key);
    return index < m_Frame.keysHeld.size() && m_Frame.keysHeld.test(index);
}

bool Input::GetMouseButton(MouseButton button) const
{
    return (m_Frame.mouseButtonsHeld & InputState::Bit(button)) != 0;
}

bool Input::GetMouseButtonDown(MouseButton button) const
{
    return (m_Frame.mouseButtonsDown & InputState::Bit(button)) != 0;
}

bool Input::GetMouseButtonUp(MouseButton button) const
{
    return (m_Frame.mouseButtonsUp & InputState::Bit(button)) != 0;
}

bool Input::PrimaryPointerReleased() const
{
    // Only the first touch counts, and a canceled one is no release; otherwise the left button
    // decides.
    if (!m_Frame.touches.empty() && m_Frame.touches.front().phase == TouchPhase::Ended)
        return true;
    return GetMouseButtonUp(MouseButton::Left);
}

Input* InputOf(const Component& component)
{
    const Scene* scene = component.GetScene();
    return scene != nullptr ? scene->GetWorld().System<Input>() : nullptr;
}

} // namespace engine
