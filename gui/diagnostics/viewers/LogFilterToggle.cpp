/*
 * Sets up one filter control and passes its on/off state straight through to the engine toggle,
 * keeping no copy of its own.
 */
#include "gui/diagnostics/viewers/LogFilterToggle.h"

#include "engine/object/RectTransform.h"
#include "engine/serial/FieldTable.h"
#include "engine/ui/Label.h"
#include "engine/ui/RichText.h"
#include "engine/ui/Toggle.h"

namespace zentu
{

void LogFilterToggle::DeclareFields(engine::FieldTable<LogFilterToggle>& fields)
{
    fields.Add("toggle", &LogFilterToggle::toggle).Required();
    fields.Add("m_Item", &LogFilterToggle::m_Item);
    fields.Add("m_Text", &LogFilterToggle::m_Text);
}

void LogFilterToggle::Initialize(std::string_view name, float width)
{
    // Set explicitly, since a filter copied from another one may bring that one's state along.
    isOn(true);
    if (engine::RectTransform* rect = m_Item.Get())
        rect->SetSizeWithCurrentAnchors(engine::RectTransform::Axis::Horizontal, width);
    // A type is a log line's own tag: outside text to a rich-text label.
    if (engine::Label* label = m_Text.Get())
        label->SetText(engine::EscapeRichText(name));
}

bool LogFilterToggle::isOn() const
{
    const engine::Toggle* control = toggle.Get();
    // Without a control the filter reads as off, and the setter below does nothing.
    return control != nullptr && control->IsOn();
}

void LogFilterToggle::isOn(bool on)
{
    if (engine::Toggle* control = toggle.Get())
        control->SetIsOn(on);
}

} // namespace zentu
