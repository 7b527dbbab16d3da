/*
 * Flips a stored state on a click and mirrors it in the graphic's enabled flag. Clicks and SetIsOn
 * pass through SetIsOnWithoutNotify, so the graphic is already updated when listeners run.
 */
#include "engine/ui/Toggle.h"

#include "engine/serial/FieldTable.h"
#include "engine/ui/Graphic.h"

namespace engine
{

void Toggle::DeclareFields(FieldTable<Toggle>& fields)
{
    fields.AddBase<Selectable>();
    fields.Add("isOn", &Toggle::m_IsOn);
    fields.Add("graphic", &Toggle::graphic);
}

void Toggle::OnEnabled()
{
    ShowGraphic();
}

void Toggle::SetIsOn(bool on)
{
    // A listener that sets the current state again ends here.
    if (on == m_IsOn)
        return;
    SetIsOnWithoutNotify(on);
    m_ValueChanged.Invoke(on);
}

void Toggle::SetIsOnWithoutNotify(bool on)
{
    m_IsOn = on;
    ShowGraphic();
}

void Toggle::OnPointerClick(const PointerEvent& event)
{
    (void)event;
    if (IsInteractable())
        SetIsOn(!m_IsOn);
}

void Toggle::ShowGraphic()
{
    if (Graphic* mark = graphic.Get())
        mark->SetEnabled(m_IsOn);
}

} // namespace engine
