#pragma once

#include "engine/base/TypeInfo.h"
#include "engine/object/Handle.h"

#include <string>
#include <string_view>

namespace zentu
{

class GUIDialog;
class GUIModule;
class GUIScreen;

// One state of the GUI module's transition machine.
class IStateMachineState
{
public:
    virtual ~IStateMachineState() = default;

    virtual void Enter() = 0;
    virtual void DoUpdate() = 0;
    virtual void Exit() = 0;
    virtual void Reset() = 0;

    // The state's class, as the state-change log names it.
    [[nodiscard]] virtual std::string_view TypeName() const = 0;
    // The state's own text for the log: its class, unless it says more.
    [[nodiscard]] virtual std::string Describe() const { return std::string(TypeName()); }
};

// Runs one state at a time; every change is logged.
class StateMachine final
{
public:
    // The current state's Exit, then the new state's Enter, then the log line.
    void ChangeState(IStateMachineState& state);
    void Init(IStateMachineState& state) { ChangeState(state); }
    void DoUpdate();

    [[nodiscard]] bool IsActive(const IStateMachineState& state) const { return m_CurrentState == &state; }
    // None before Init.
    [[nodiscard]] IStateMachineState* CurrentState() const { return m_CurrentState; }

private:
    IStateMachineState* m_CurrentState = nullptr;
};

// The base of the module's states: a transition that is done changes to m_SwitchState, which every request
// sets to the idle state.
class StateMachineState : public IStateMachineState
{
public:
    void Enter() override {}
    void Exit() override {}
    void DoUpdate() override {}

protected:
    StateMachineState() = default;

    StateMachineState* m_SwitchState = nullptr;
};

class IdleState final : public StateMachineState
{
    ENGINE_NAMED(IdleState)

public:
    void Reset() override {}
    [[nodiscard]] std::string_view TypeName() const override { return StaticTypeName; }
};

// A change of screen: the old one hides while the new one shows; done once neither is busy.
class ShowingScreenState final : public StateMachineState
{
    ENGINE_NAMED(ShowingScreenState)

public:
    // The screen left is the module's current screen at this moment.
    void Init(GUIModule& guiModule, GUIScreen& newScreen, StateMachineState& nextState);

    void Enter() override;
    void DoUpdate() override;
    // The new screen becomes current (none after a reset cut the change short).
    void Exit() override;
    void Reset() override;

    [[nodiscard]] std::string_view TypeName() const override { return StaticTypeName; }
    // "[ShowingScreenState]: screen <old> => <new>"
    [[nodiscard]] std::string Describe() const override;

private:
    engine::Handle<GUIScreen> m_CurrentScreen;
    GUIModule* m_GuiModule = nullptr; // the module that owns this state
    engine::Handle<GUIScreen> m_NewScreen;
};

// A dialog pushed on the stack (show) or taken off it (hide); done once the dialog is not busy.
class ShowDialogState final : public StateMachineState
{
    ENGINE_NAMED(ShowDialogState)

public:
    static constexpr int MaxNumberOfDialogsOnScreen = 2;

    void Init(GUIModule& guiModule, GUIDialog& dialog, StateMachineState& nextState, bool showMode);

    void Enter() override;
    void DoUpdate() override;
    // After a push: the dialog third from the top stops rendering, so only the top two are drawn.
    void Exit() override;
    void Reset() override;

    [[nodiscard]] std::string_view TypeName() const override { return StaticTypeName; }

private:
    engine::Handle<GUIDialog> m_Dialog;
    GUIModule* m_GuiModule = nullptr;
    int m_MaxNumberOfDialogsOnScreen = MaxNumberOfDialogsOnScreen;
    bool show = true;
};

// One dialog taken off the stack and another put on top, without touching the rest; done once neither is busy.
class SwitchDialogState final : public StateMachineState
{
    ENGINE_NAMED(SwitchDialogState)

public:
    void Init(GUIModule& guiModule, GUIDialog& showDialog, GUIDialog& hideDialog, StateMachineState& nextState);

    void Enter() override;
    void DoUpdate() override;
    void Reset() override;

    [[nodiscard]] std::string_view TypeName() const override { return StaticTypeName; }

private:
    GUIModule* m_GuiModule = nullptr;
    engine::Handle<GUIDialog> m_HideDialog;
    engine::Handle<GUIDialog> m_ShowDialog;
};

} // namespace zentu
