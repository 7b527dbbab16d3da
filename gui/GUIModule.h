#pragma once

#include "gui/GUIModuleStates.h"

#include "core/BaseModule.h"

#include "engine/async/Subscription.h"
#include "engine/base/TypeInfo.h"
#include "engine/object/Handle.h"

#include <string_view>
#include <vector>

namespace zentu
{

class GUIDialog;
class GUIMenu;
class GUIScreen;
class GUIWidget;
class GUIWindow;
class LanguageChanged;
class WidgetLook;

// Every change of screen and dialog of every menu scene, one at a time: a module of the core scene, so one serves
// the whole run. A request made while a change runs is refused with a logged message and dropped (nothing is
// queued): a caller that must not lose one checks isInIdleState first. Also hands the back key to the window on
// top and refills every shown window when the language changes. Main thread only.
class GUIModule final : public BaseModule
{
    ENGINE_TYPE(GUIModule)

public:
    GUIModule();

    // Idle, listening to the hub's LanguageChanged.
    void Init(ModuleManager& moduleManager) override;
    // The running change, then the back key (Escape): to the top dialog, else to the current screen.
    void DoUpdate() override;

    // Hides the current screen and shows this one with its widgets; it is current from inside the call. Nothing
    // for the current screen; refused while a change runs.
    void ShowScreen(GUIScreen& screen);
    // Pushes the dialog on the stack and shows it; nothing when it is there already; refused while a change runs.
    void ShowDialog(GUIDialog& dialog);
    // Takes the dialog off the stack and hides it; nothing when it is not there; refused while a change runs.
    void HideDialog(GUIDialog& dialog);
    // Hides one dialog of the stack and shows one that is not in it, without touching the others.
    void SwitchDialog(GUIDialog& showDialog, GUIDialog& hideDialog);
    // Puts a dialog that is shown already on the stack, without animation; a menu does it at its start.
    void AddShownDialog(GUIDialog& dialog);

    // The widgets the look lists, shown when they are not, and every other widget shown so far hidden; missing
    // widgets come from the menu (its own, or made from their resource).
    void ShowHideWidgets(const WidgetLook& widgetLook, GUIMenu* menu);
    // Hides every widget this module showed.
    void HideWidgets();
    void RemoveWidget(GUIWidget& widget);

    // A screen went: forgotten, every change cut short, the module idle with no widgets. The dialog stack stays,
    // so the dialogs of a scene that stays loaded survive another scene's unload.
    void ScreenDestroy(GUIScreen& screen);
    // A dialog went: it leaves the stack, the others keeping their order, and the one that comes up to second
    // place is drawn again.
    void DialogDestroy(GUIDialog& dialog);

    void OnLanguageChanged(const LanguageChanged& event);

    [[nodiscard]] bool isInIdleState() const { return m_StateMachine.IsActive(m_IdleState); }
    // The screen last requested; none before any and after a reset.
    [[nodiscard]] GUIScreen* currentScreen() const;
    void SetCurrentScreen(GUIScreen* screen);
    // The dialog stack, oldest first; the top is the last that still lives.
    [[nodiscard]] std::vector<GUIDialog*> VisibleDialogs() const;
    [[nodiscard]] std::vector<GUIWidget*> VisibleWidgets() const;

private:
    friend class ShowingScreenState;
    friend class ShowDialogState;
    friend class SwitchDialogState;

    struct InstancedWidget
    {
        engine::TypeId type;
        engine::Handle<GUIWidget> widget;
    };

    void ChangeState(IStateMachineState& state) { m_StateMachine.ChangeState(state); }
    [[nodiscard]] bool InStack(const GUIDialog& dialog) const;
    void RemoveFromStack(const GUIDialog& dialog);
    // Drops the stack's entries that no longer live, so the positions the push and hide rules count are live.
    void PruneDialogs();
    [[nodiscard]] GUIWidget* WidgetFromMenu(GUIMenu* menu, engine::TypeId type, std::string_view typeName) const;
    void RemoveVisibleWidget(const GUIWidget& widget);
    [[nodiscard]] GUIWindow* TopWindow() const;

    StateMachine m_StateMachine;
    std::vector<engine::Handle<GUIDialog>> m_VisibleDialogs;
    std::vector<engine::Handle<GUIWidget>> m_VisibleWidgets;
    ShowingScreenState m_StateShowScreen;
    ShowDialogState m_StateShowDialog;
    SwitchDialogState m_StateSwitchDialogs;
    IdleState m_IdleState;
    std::vector<InstancedWidget> m_InstancedWidgets; // at most one per widget class
    engine::Handle<GUIScreen> m_CurrentScreen;
    engine::Subscription m_LanguageChanged;
};

} // namespace zentu
