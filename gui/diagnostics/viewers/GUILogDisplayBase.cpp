/*
 * Watches the touches for a hold in both bottom corners and flips the viewer between shown and
 * hidden. OnUpdate asks IsCorrectPress about the current frame, times the hold from its first
 * frame and, once it has lasted long enough, flips m_Showed and calls the virtual ShowHide.
 * m_PressTime and m_PreviousIsCorrectPress carry the hold from frame to frame.
 */
#include "gui/diagnostics/viewers/GUILogDisplayBase.h"

#include "engine/base/Log.h"
#include "engine/input/Input.h"
#include "engine/object/Scene.h"
#include "engine/object/World.h"
#include "engine/serial/FieldTable.h"
#include "engine/ui/UISystem.h"

namespace zentu
{

void GUILogDisplayBase::DeclareFields(engine::FieldTable<GUILogDisplayBase>& fields)
{
    fields.Add("m_Showed", &GUILogDisplayBase::m_Showed);
}

bool GUILogDisplayBase::IsCorrectPress() const
{
    const engine::Scene* scene = GetScene();
    const engine::UISystem* ui = engine::UISystem::Of(*this);
    if (scene == nullptr || ui == nullptr)
        return false;
    const engine::Input* input = scene->GetWorld().System<engine::Input>();
    if (input == nullptr)
        return false;
    const engine::Vector2 screen = ui->GetScreen().Size();
    // On a 1920 by 1080 screen a corner is 288 wide and 162 high, and the right one begins beyond
    // x 1632.
    const float cornerWidth = m_SizeOfCorner * screen.x;
    const float cornerHeight = m_SizeOfCorner * screen.y;
    bool left = false;
    bool right = false;
    for (const engine::Touch& touch : input->Touches())
    {
        if (touch.position.y >= cornerHeight)
            continue;
        if (touch.position.x < cornerWidth)
            left = true;
        else if (touch.position.x > (1.0f - m_SizeOfCorner) * screen.x)
            right = true;
    }
    return left && right;
}

void GUILogDisplayBase::OnUpdate(float deltaSeconds)
{
    (void)deltaSeconds;
    const bool correct = IsCorrectPress();
    const auto now = static_cast<float>(GetScene()->GetWorld().GetTime().RealtimeSinceStartup());
    if (correct && !m_PreviousIsCorrectPress)
    {
        m_PressTime = now;
        ENGINE_LOG("Pressed LOG");
    }
    else if (!correct)
    {
        m_PressTime = 0.0f;
    }
    if (correct && m_PressTime > 0.0f && now > m_PressTime + m_PressDuration)
    {
        // Flipped before the call, because overrides read m_Showed. Zeroing the time afterwards
        // blocks a second toggle while the same hold lasts.
        m_Showed = !m_Showed;
        ShowHide();
        m_PressTime = 0.0f;
    }
    m_PreviousIsCorrectPress = correct;
}

} // namespace zentu
