/*
 * Starting resolves the label and the window's module, writes the text and subscribes to language
 * changes. A change is written at once while the object is active in the hierarchy; otherwise
 * m_Dirty defers it to the next enable. Both paths end in SetTranslation, which clears the flag.
 */
#include "gui/Localize.h"

#include "gui/GUIWindow.h"

#include "core/LocalizationModule.h"

#include "engine/base/Log.h"
#include "engine/object/GameObject.h"
#include "engine/serial/FieldTable.h"
#include "engine/ui/Label.h"

namespace zentu
{

void Localize::DeclareFields(engine::FieldTable<Localize>& fields)
{
    fields.Add("m_LocalizationId", &Localize::m_LocalizationId);
}

void Localize::OnStart()
{
    m_Text = engine::Handle<engine::Label>(Owner().GetComponent<engine::Label>());
    const GUIWindow* window = Owner().GetComponentInParent<GUIWindow>(true);
    if (window == nullptr)
    {
        ENGINE_LOG_ERROR("#Localize# Component is missing GUIWindow in parents.");
        return;
    }
    LocalizationModule* module = window->localization;
    if (module == nullptr)
    {
        ENGINE_LOG_ERROR("#Localize# The window '", window->Owner().Name(),
                         "' has no localization module, so '", Owner().Name(), "' keeps its text");
        return;
    }
    m_Localization = engine::Handle<LocalizationModule>(*module);
    SetTranslation();
    m_Subscription = module->LanguageChanged.Add([this] { OnLanguageChanged(); });
}

void Localize::OnEnabled()
{
    // m_Dirty begins true, so an enable that comes before OnStart has found the label is stopped
    // by the null check, and the flag stays set.
    if (m_Dirty && m_Text.Get() != nullptr)
        SetTranslation();
}

void Localize::OnDestroyed()
{
    Unsubscribe();
}

void Localize::OnLanguageChanged()
{
    if (Owner().ActiveInHierarchy())
        SetTranslation();
    else
        m_Dirty = true;
}

void Localize::SetTranslation()
{
    engine::Label* label = m_Text.Get();
    const LocalizationModule* module = m_Localization.Get();
    if (label != nullptr && module != nullptr)
        label->SetText(module->Localize(m_LocalizationId));
    m_Dirty = false;
}

void Localize::Unsubscribe()
{
    // The handle is empty when OnStart returned early, so there is no subscription to remove then.
    if (LocalizationModule* module = m_Localization.Get())
        module->LanguageChanged.Remove(m_Subscription);
    m_Subscription = {};
}

} // namespace zentu
