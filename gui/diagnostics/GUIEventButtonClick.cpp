/*
 * Ties one button to the tracking module: injection supplies the module, the start hooks a
 * listener onto the button of the same object, and destruction unhooks it.
 */
#include "gui/diagnostics/GUIEventButtonClick.h"

#include "gui/GUIWindow.h"
#include "gui/diagnostics/GUIEventTrackingModule.h"

#include "engine/di/Injector.h"
#include "engine/object/GameObject.h"

namespace zentu
{

void GUIEventButtonClick::InjectDependencies(engine::Injector& injector)
{
    engine::Component::InjectDependencies(injector);
    injector.Call(*this, &GUIEventButtonClick::Construct);
}

void GUIEventButtonClick::Construct(GUIEventTrackingModule& module)
{
    m_TrackingModule = &module;
}

void GUIEventButtonClick::OnStart()
{
    if (auto* button = Owner().GetComponent<engine::Button>())
    {
        m_Button = engine::Handle<engine::Button>(*button);
        // The listener captures this component by bare pointer, so it must not stay on the button
        // after the component is destroyed.
        m_Listener = button->AddClickListener([this] { OnClick(); });
    }
    // Looked up once: a button moved under another window later still reports the window it
    // started in.
    const GUIWindow* window = Owner().GetComponentInParent<GUIWindow>(true);
    m_GuiParent = window != nullptr ? std::string(window->TypeName()) : std::string("no gui parent");
}

void GUIEventButtonClick::OnDestroyed()
{
    // Only its own listener goes: the button may carry others' (its screen's, its animations'), and may outlive it.
    if (engine::Button* button = m_Button.Get())
        button->RemoveClickListener(m_Listener);
    m_Button = {};
}

void GUIEventButtonClick::OnClick()
{
    if (m_TrackingModule != nullptr)
        m_TrackingModule->TrackButtonClick(Owner().Name(), m_GuiParent);
}

} // namespace zentu
