#pragma once

#include "engine/object/Component.h"

namespace engine
{
template <typename T>
class FieldTable;
}

namespace zentu
{

// The base of the in-game log viewers: hides and shows the viewer with a hidden gesture, one finger held in the
// screen's bottom-left corner and one in its bottom-right corner for more than half a second of real time. One hold
// toggles once; the fingers must be lifted and placed again to toggle back. For testers on the device.
class GUILogDisplayBase : public engine::Component
{
    ENGINE_TYPE(GUILogDisplayBase)

public:
    static constexpr float m_PressDuration = 0.5f; // seconds of real time the gesture is held
    static constexpr float m_SizeOfCorner = 0.15f; // a corner: this share of the screen's width and height

    bool m_Showed = false; // whether the viewer is shown

    static void DeclareFields(engine::FieldTable<GUILogDisplayBase>& fields);

    void OnUpdate(float deltaSeconds) override;

    // Applies m_Showed; the base has nothing to show.
    virtual void ShowHide() {}

private:
    // At least one touch in each bottom corner this frame.
    [[nodiscard]] bool IsCorrectPress() const;

    bool m_PreviousIsCorrectPress = false;
    float m_PressTime = 0.0f; // real time since start-up when the hold began; 0: no hold pending
};

} // namespace zentu
