/*
 * Runs the current screen, the stack of open dialogs and the widgets of the interface. A request
 * to show, hide or switch a screen or dialog must find the module idle; it then fills a reusable
 * state object and enters it. The state starts the show and hide calls, and DoUpdate returns to
 * idle once the windows involved are no longer busy. Requests made during a change are logged and
 * dropped, not queued. Widgets bypass the state machine. The dialog stack is a vector with the
 * newest at the back, which the dialog states edit directly.
 */
#include "gui/GUIModule.h"

#include "gui/GUIDialog.h"
#include "gui/GUIMenu.h"
#include "gui/GUIScreen.h"
#include "gui/GUIWidget.h"
#include "gui/WidgetLook.h"

#include "core/LanguageChanged.h"

#include "engine/base/Log.h"
#include "engine/content/Template.h"
#include "engine/input/Input.h"
#include "engine/input/KeyCode.h"
#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"

#include <algorithm>
#include <cstddef>
#include <string>

namespace zentu
{

namespace
{

// A window as the logs name it: its object's name; the empty text for none.
[[nodiscard]] std::string NameOf(const GUIWindow* window)
{
    return window != nullptr ? window->Owner().Name() : std::string();
}

[[nodiscard]] bool Busy(const GUIWindow* window)
{
    // A missing window counts as not busy, so a state whose window was destroyed midway can still
    // finish.
    return window != nullptr && window->isBusy();
}

} // namespace

void StateMachine::ChangeState(IStateMachineState& state)
{
    // Exit of the old state runs before Enter of the new one, so what Exit writes, such as the
    // current screen, is settled by then. m_CurrentState is replaced before Enter, so code called
    // from Enter already sees the new state.
    if (m_CurrentState != nullptr)
        m_CurrentState->Exit();
    m_CurrentState = &state;
    state.Enter();
    ENGINE_LOG("starte machine changed to state: ", state.TypeName(), " (", state.Describe(), ")");
}

void StateMachine::DoUpdate()
{
    if (m_CurrentState != nullptr)
        m_CurrentState->DoUpdate();
}

void ShowingScreenState::Init(GUIModule& guiModule, GUIScreen& newScreen, StateMachineState& nextState)
{
    m_GuiModule = &guiModule;
    m_NewScreen = engine::Handle<GUIScreen>(newScreen);
    // Taken here because ShowScreen overwrites the module's current screen right after entering
    // this state; the leaving screen is needed for Hide and for the busy check.
    m_CurrentScreen = engine::Handle<GUIScreen>(guiModule.currentScreen());
    m_SwitchState = &nextState;
}

void ShowingScreenState::Enter()
{
    // Both screens are started in the same step, so their animations may overlap. On the first
    // show there is no screen to hide.
    if (GUIScreen* leaving = m_CurrentScreen.Get())
        leaving->Hide();
    if (GUIScreen* coming = m_NewScreen.Get())
        coming->Show();
}

void ShowingScreenState::DoUpdate()
{
    if (Busy(m_NewScreen.Get()) || Busy(m_CurrentScreen.Get()))
        return;
    if (m_GuiModule != nullptr && m_SwitchState != nullptr)
        m_GuiModule->ChangeState(*m_SwitchState);
}

void ShowingScreenState::Exit()
{
    // Stores the screen as it stands at the end of the change, which is none if it was destroyed
    // in the meantime.
    if (m_GuiModule != nullptr)
        m_GuiModule->SetCurrentScreen(m_NewScreen.Get());
}

void ShowingScreenState::Reset()
{
    // Only the handles are emptied. m_GuiModule stays, since Exit still uses it when ScreenDestroy
    // resets this state and then leaves it.
    m_CurrentScreen = nullptr;
    m_NewScreen = nullptr;
}

std::string ShowingScreenState::Describe() const
{
    return engine::Concat("[ShowingScreenState]: screen ", NameOf(m_CurrentScreen.Get()), " => ",
                          NameOf(m_NewScreen.Get()));
}

void ShowDialogState::Init(GUIModule& guiModule, GUIDialog& dialog, StateMachineState& nextState, bool showMode)
{
    m_GuiModule = &guiModule;
    m_Dialog = engine::Handle<GUIDialog>(dialog);
    m_SwitchState = &nextState;
    // One state object serves both directions, and this flag tells Enter and Exit which one is
    // running.
    show = showMode;
}

void ShowDialogState::Enter()
{
    GUIDialog* dialog = m_Dialog.Get();
    // With the dialog gone the stack is left alone, and the next DoUpdate finds nothing busy and
    // moves on.
    if (dialog == nullptr || m_GuiModule == nullptr)
        return;
    std::vector<engine::Handle<GUIDialog>>& stack = m_GuiModule->m_VisibleDialogs;
    // Dead entries go first, because the places below are counted from the stack's size.
    m_GuiModule->PruneDialogs();
    const auto limit = static_cast<std::size_t>(m_MaxNumberOfDialogsOnScreen);
    if (show)
    {
        stack.emplace_back(*dialog);
        dialog->GetTransform().SetAsLastSibling();
        // The new dialog is already counted. With a limit of 2, pushing C onto A, B gives size 3
        // and index 3 - 2 - 1 = 0, so A fades out.
        if (stack.size() > limit)
        {
            if (GUIDialog* third = stack[stack.size() - limit - 1].Get())
                third->FadeOutDialogLook();
        }
        dialog->Show();
        return;
    }
    // Removed before counting, so the size is that of the dialogs that remain. With a limit of 2,
    // hiding C from A, B, C leaves size 2 and index 2 - 2 = 0, and A is drawn again. Hiding B from
    // A, B leaves size 1, and nothing has to come back.
    m_GuiModule->RemoveFromStack(*dialog);
    if (stack.size() >= limit)
    {
        if (GUIDialog* second = stack[stack.size() - limit].Get())
        {
            // The canvases come back before the fade-in, which would otherwise run unseen.
            second->ResumeRendering();
            second->FadeInDialogLook();
        }
    }
    dialog->Hide();
}

void ShowDialogState::DoUpdate()
{
    if (Busy(m_Dialog.Get()))
        return;
    if (m_GuiModule != nullptr && m_SwitchState != nullptr)
        m_GuiModule->ChangeState(*m_SwitchState);
}

void ShowDialogState::Exit()
{
    // Hiding pushes no dialog further down, so there is nothing to stop drawing.
    if (!show || m_GuiModule == nullptr)
        return;
    // Pruned again, since dialogs may have been destroyed while the change ran, and a dead entry
    // would shift the count.
    m_GuiModule->PruneDialogs();
    const std::vector<engine::Handle<GUIDialog>>& stack = m_GuiModule->m_VisibleDialogs;
    const auto limit = static_cast<std::size_t>(m_MaxNumberOfDialogsOnScreen);
    if (stack.size() > limit)
    {
        // The same place that Enter faded out. Its canvases stay on until now so that the fade can
        // be seen while the new dialog comes in.
        if (GUIDialog* third = stack[stack.size() - limit - 1].Get())
            third->StopRendering();
    }
}

void ShowDialogState::Reset()
{
    m_Dialog = nullptr;
}

void SwitchDialogState::Init(GUIModule& guiModule, GUIDialog& showDialog, GUIDialog& hideDialog,
                             StateMachineState& nextState)
{
    m_GuiModule = &guiModule;
    m_ShowDialog = engine::Handle<GUIDialog>(showDialog);
    m_HideDialog = engine::Handle<GUIDialog>(hideDialog);
    m_SwitchState = &nextState;
}

void SwitchDialogState::Enter()
{
    GUIDialog* showing = m_ShowDialog.Get();
    GUIDialog* hiding = m_HideDialog.Get();
    if (m_GuiModule == nullptr || showing == nullptr || hiding == nullptr)
        return;
    // Switching B for C turns the stack A, B into A, C: one entry leaves and one is added on top.
    m_GuiModule->RemoveFromStack(*hiding);
    m_GuiModule->m_VisibleDialogs.emplace_back(*showing);
    showing->GetTransform().SetAsLastSibling();
    showing->Show();
    hiding->Hide();
}

void SwitchDialogState::DoUpdate()
{
    if (Busy(m_ShowDialog.Get()) || Busy(m_HideDialog.Get()))
        return;
    if (m_GuiModule != nullptr && m_SwitchState != nullptr)
        m_GuiModule->ChangeState(*m_SwitchState);
}

void SwitchDialogState::Reset()
{
    m_HideDialog = nullptr;
    m_ShowDialog = nullptr;
}

GUIModule::GUIModule() = default;

void GUIModule::Init(ModuleManager& moduleManager)
{
    BaseModule::Init(moduleManager);
    m_StateMachine.Init(m_IdleState);
    // The handler captures this, so the subscription kept in m_LanguageChanged must not outlive
    // the module.
    m_LanguageChanged =
        OnEvent<LanguageChanged>().Subscribe([this](const LanguageChanged& event) { OnLanguageChanged(event); });
}

void GUIModule::DoUpdate()
{
    // The state machine moves first, so a change that ends in this frame is already back to idle
    // when OnBack runs and may ask for the next one.
    m_StateMachine.DoUpdate();
    const engine::Input* input = engine::InputOf(*this);
    if (input == nullptr || !input->GetKeyDown(engine::KeyCode::Escape))
        return;
    if (GUIWindow* top = TopWindow())
        top->OnBack();
}

GUIWindow* GUIModule::TopWindow() const
{
    // Searched from the newest dialog down, skipping handles whose dialog is gone. The screen gets
    // the back key only when no dialog is open, and widgets are not considered.
    for (auto dialog = m_VisibleDialogs.rbegin(); dialog != m_VisibleDialogs.rend(); ++dialog)
    {
        if (GUIDialog* live = dialog->Get())
            return live;
    }
    return m_CurrentScreen.Get();
}

void GUIModule::ShowScreen(GUIScreen& screen)
{
    if (!isInIdleState())
    {
        const IStateMachineState* state = m_StateMachine.CurrentState();
        ENGINE_LOG_ERROR("Trying to show screen '", screen.TypeName(), "' when GUIModule is busy! (",
                         state != nullptr ? state->TypeName() : std::string_view(), ": ",
                         state != nullptr ? state->Describe() : std::string(), ")");
        return;
    }
    if (&screen == m_CurrentScreen.Get())
        return;
    m_StateShowScreen.Init(*this, screen, m_IdleState);
    ChangeState(m_StateShowScreen);
    // Set after Init has taken the old screen, and without waiting for the state's Exit, so that
    // the back key and language changes reach the new screen while it is still coming in.
    m_CurrentScreen = engine::Handle<GUIScreen>(screen);
}

void GUIModule::ShowDialog(GUIDialog& dialog)
{
    if (!isInIdleState())
    {
        ENGINE_LOG_WARNING("ShowDialog - can't show dialog ", dialog.TypeName(), ", GUI module is not idle!");
        return;
    }
    // An open dialog is not pushed twice, nor is it raised to the top.
    if (InStack(dialog))
        return;
    m_StateShowDialog.Init(*this, dialog, m_IdleState, true);
    ChangeState(m_StateShowDialog);
}

void GUIModule::HideDialog(GUIDialog& dialog)
{
    if (!isInIdleState())
    {
        ENGINE_LOG_WARNING("HideDialog - can't hide dialog ", dialog.TypeName(), ", GUI module is not idle!");
        return;
    }
    if (!InStack(dialog))
        return;
    m_StateShowDialog.Init(*this, dialog, m_IdleState, false);
    ChangeState(m_StateShowDialog);
}

void GUIModule::SwitchDialog(GUIDialog& showDialog, GUIDialog& hideDialog)
{
    if (!isInIdleState())
    {
        ENGINE_LOG_WARNING("ShowAndHideDialog - can't show dialog ", showDialog.TypeName(), " and hide dialog ",
                           hideDialog.TypeName(), ", GUI module is not idle!");
        return;
    }
    // The outgoing dialog has to be open and the incoming one closed; otherwise the call returns
    // without a message.
    if (!InStack(hideDialog) || InStack(showDialog))
        return;
    m_StateSwitchDialogs.Init(*this, showDialog, hideDialog, m_IdleState);
    ChangeState(m_StateSwitchDialogs);
}

void GUIModule::AddShownDialog(GUIDialog& dialog)
{
    // For dialogs that are already active: neither Show nor the sibling order is touched, so the
    // order of the calls decides the order of the stack.
    if (!InStack(dialog))
        m_VisibleDialogs.emplace_back(dialog);
}

// Brings the widgets in line with a look in two passes: the first shows the listed types, the
// second hides known widgets of other types. If A and B are listed while B and C are active, A is
// shown, B stays untouched and C is hidden. The prefabs supply only the type and its name; the
// widget itself comes from the menu.
void GUIModule::ShowHideWidgets(const WidgetLook& widgetLook, GUIMenu* menu)
{
    std::vector<engine::TypeId> handled;
    const auto wasHandled = [&handled](engine::TypeId type) {
        return std::find(handled.begin(), handled.end(), type) != handled.end();
    };
    for (const WidgetLook::WidgetInfo& info : widgetLook.widgets)
    {
        const engine::GameObject* root = info.widgetPrefab != nullptr ? info.widgetPrefab->Root() : nullptr;
        const GUIWidget* prefab = root != nullptr ? root->GetComponent<GUIWidget>() : nullptr;
        if (prefab == nullptr)
        {
            ENGINE_LOG_ERROR("Widget look '", widgetLook.Path(), "' lists ",
                             info.widgetPrefab != nullptr ? "'" + info.widgetPrefab->Path() + "', which is no widget"
                                                          : std::string("no template"),
                             "; it is skipped");
            continue;
        }
        const engine::TypeId type = prefab->GetTypeId();
        if (wasHandled(type))
            continue;
        // Marked before the widget is looked up, so a type listed twice is tried once even if the
        // lookup fails.
        handled.push_back(type);
        auto entry = std::find_if(m_InstancedWidgets.begin(), m_InstancedWidgets.end(),
                                  [type](const InstancedWidget& instanced) { return instanced.type == type; });
        GUIWidget* widget = nullptr;
        if (entry == m_InstancedWidgets.end())
        {
            widget = WidgetFromMenu(menu, type, prefab->TypeName());
            if (widget == nullptr)
                continue;
            m_InstancedWidgets.push_back(InstancedWidget{type, engine::Handle<GUIWidget>(*widget)});
        }
        else
        {
            // The type is known but its widget may have been destroyed. The entry is then refilled
            // in place, which keeps one entry for the type.
            widget = entry->widget.Get();
            if (widget == nullptr)
            {
                widget = WidgetFromMenu(menu, type, prefab->TypeName());
                if (widget == nullptr)
                    continue;
                entry->widget = engine::Handle<GUIWidget>(*widget);
            }
        }
        // A widget that is already active is left alone, so its show animation does not start
        // again.
        if (!widget->Owner().ActiveSelf())
        {
            widget->Show();
            m_VisibleWidgets.emplace_back(*widget);
        }
    }
    // Newest first. Hiding edits m_VisibleWidgets, not the list being walked here.
    for (auto instanced = m_InstancedWidgets.rbegin(); instanced != m_InstancedWidgets.rend(); ++instanced)
    {
        if (wasHandled(instanced->type))
            continue;
        handled.push_back(instanced->type);
        GUIWidget* widget = instanced->widget.Get();
        if (widget != nullptr && widget->Owner().ActiveSelf())
        {
            widget->Hide();
            RemoveVisibleWidget(*widget);
        }
    }
}

GUIWidget* GUIModule::WidgetFromMenu(GUIMenu* menu, engine::TypeId type, std::string_view typeName) const
{
    if (menu == nullptr)
    {
        ENGINE_LOG_ERROR("Cant find ", typeName, " in resources: the screen belongs to no menu");
        return nullptr;
    }
    return dynamic_cast<GUIWidget*>(menu->GetWindow(type, typeName));
}

void GUIModule::HideWidgets()
{
    // Each entry is popped before Hide, and the list is tested afresh on each turn, so the loop
    // holds no iterator that a change made during Hide could invalidate. m_InstancedWidgets keeps
    // the widgets, and a later look can show them again without making new ones.
    while (!m_VisibleWidgets.empty())
    {
        GUIWidget* widget = m_VisibleWidgets.back().Get();
        m_VisibleWidgets.pop_back();
        if (widget != nullptr)
            widget->Hide();
    }
}

void GUIModule::RemoveWidget(GUIWidget& widget)
{
    // Dropped from both lists, so the next look that names its type fetches a widget from the menu
    // again.
    RemoveVisibleWidget(widget);
    std::erase_if(m_InstancedWidgets,
                  [&widget](const InstancedWidget& instanced) { return instanced.widget.Get() == &widget; });
}

void GUIModule::RemoveVisibleWidget(const GUIWidget& widget)
{
    std::erase_if(m_VisibleWidgets,
                  [&widget](const engine::Handle<GUIWidget>& visible) { return visible.Get() == &widget; });
}

void GUIModule::ScreenDestroy(GUIScreen& screen)
{
    if (&screen == m_CurrentScreen.Get())
        m_CurrentScreen = nullptr;
    // Reset before the change to idle, so the Exit of an interrupted state finds empty handles
    // rather than windows that are going away.
    m_StateShowScreen.Reset();
    m_StateShowDialog.Reset();
    m_StateSwitchDialogs.Reset();
    m_IdleState.Reset();
    ChangeState(m_IdleState);
    // The lists are forgotten without calling Hide. The dialog stack is not touched here; dialogs
    // leave it through DialogDestroy.
    m_InstancedWidgets.clear();
    m_VisibleWidgets.clear();
    ENGINE_LOG("Resetting GUIModule ");
}

void GUIModule::DialogDestroy(GUIDialog& dialog)
{
    if (!InStack(dialog))
        return;
    // Done at once, without the state machine, because a dialog can be destroyed during any state.
    RemoveFromStack(dialog);
    // As when it is hidden: the dialog that comes up to second place is drawn again, or it would stay unseen.
    const auto limit = static_cast<std::size_t>(ShowDialogState::MaxNumberOfDialogsOnScreen);
    // With a limit of 2, losing B from A, B, C leaves A, C and index 0, so A is drawn again.
    if (m_VisibleDialogs.size() >= limit)
    {
        if (GUIDialog* second = m_VisibleDialogs[m_VisibleDialogs.size() - limit].Get())
        {
            second->ResumeRendering();
            second->FadeInDialogLook();
        }
    }
}

void GUIModule::OnLanguageChanged(const LanguageChanged& event)
{
    (void)event;
    // Over copies: a window's refill may show or hide others.
    std::vector<engine::Handle<GUIWindow>> shown;
    // Covers the screen, then the visible widgets, then the dialogs from the bottom up; hidden
    // windows are not refilled here. Each handle is checked just before use, since an earlier
    // refill may have destroyed a later window.
    shown.emplace_back(m_CurrentScreen);
    shown.insert(shown.end(), m_VisibleWidgets.begin(), m_VisibleWidgets.end());
    shown.insert(shown.end(), m_VisibleDialogs.begin(), m_VisibleDialogs.end());
    for (const engine::Handle<GUIWindow>& window : shown)
    {
        if (GUIWindow* live = window.Get())
            live->ReTranslate();
    }
}

GUIScreen* GUIModule::currentScreen() const
{
    return m_CurrentScreen.Get();
}

void GUIModule::SetCurrentScreen(GUIScreen* screen)
{
    m_CurrentScreen = engine::Handle<GUIScreen>(screen);
}

std::vector<GUIDialog*> GUIModule::VisibleDialogs() const
{
    // Ordered from the bottom of the stack to the top, without the dialogs that are gone.
    std::vector<GUIDialog*> dialogs;
    for (const engine::Handle<GUIDialog>& dialog : m_VisibleDialogs)
    {
        if (GUIDialog* live = dialog.Get())
            dialogs.push_back(live);
    }
    return dialogs;
}

std::vector<GUIWidget*> GUIModule::VisibleWidgets() const
{
    std::vector<GUIWidget*> widgets;
    for (const engine::Handle<GUIWidget>& widget : m_VisibleWidgets)
    {
        if (GUIWidget* live = widget.Get())
            widgets.push_back(live);
    }
    return widgets;
}

bool GUIModule::InStack(const GUIDialog& dialog) const
{
    return std::any_of(m_VisibleDialogs.begin(), m_VisibleDialogs.end(),
                       [&dialog](const engine::Handle<GUIDialog>& entry) { return entry.Get() == &dialog; });
}

void GUIModule::RemoveFromStack(const GUIDialog& dialog)
{
    // Dead handles go in the same sweep, so callers can count places from the size straight
    // afterwards.
    std::erase_if(m_VisibleDialogs, [&dialog](const engine::Handle<GUIDialog>& entry) {
        return entry.Get() == &dialog || entry.Get() == nullptr;
    });
}

void GUIModule::PruneDialogs()
{
    std::erase_if(m_VisibleDialogs, [](const engine::Handle<GUIDialog>& entry) { return entry.Get() == nullptr; });
}

} // namespace zentu
