#pragma once

#include "gui/GUIDialog.h"

#include "engine/async/Routine.h"
#include "engine/object/Handle.h"
#include "engine/ui/Button.h"

#include <functional>
#include <optional>
#include <string>

namespace engine
{
class GameObject;
class Label;
} // namespace engine

namespace zentu
{

// The one message dialog of the game: a title, a text and either an Ok button or Yes and No. Callers reach it
// through a GUIReference, fill a ConfirmData and call ShowDialog; the player's answer comes through the data's
// action, once per show, right after the dialog has asked to be hidden.
class ConfirmDialog : public GUIDialog
{
    ENGINE_TYPE(ConfirmDialog)

public:
    struct ConfirmData
    {
        ENGINE_NAMED(ConfirmData)

        std::function<void(bool)> clickedAction; // true for Ok or Yes, false for No; may be empty
        std::string titleName; // localized already
        std::string textName; // localized already; outside text in it is escaped by whoever put it there
        std::string button1Name; // Ok, or Yes
        std::string button2Name; // No; empty for the one-button form

        [[nodiscard]] static ConfirmData CreateOneButtonDialog(std::string title, std::string text,
                                                               std::function<void(bool)> returnAction,
                                                               std::string buttonText);
        [[nodiscard]] static ConfirmData CreateTwoButtonsDialog(std::string title, std::string text,
                                                                std::function<void(bool)> returnAction,
                                                                std::string button1Text, std::string button2Text);
    };

    engine::Handle<engine::Label> m_Title;
    engine::Handle<engine::Label> m_Text;
    engine::Handle<engine::GameObject> m_Bottom2; // the Yes and No row
    engine::Handle<engine::Button> m_YesButton;
    engine::Handle<engine::Label> m_YesText;
    engine::Handle<engine::Button> m_NoButton;
    engine::Handle<engine::Label> m_NoText;
    engine::Handle<engine::GameObject> m_Bottom1; // the Ok row
    engine::Handle<engine::Button> m_OkButton;
    engine::Handle<engine::Label> m_OkText;

    static void DeclareFields(engine::FieldTable<ConfirmDialog>& fields);

    void OnDestroyed() override;

    void Show() override;

    // Keeps the data for the next fill and asks the GUI module to show the dialog (which does nothing when it is
    // shown already, and refuses while another change runs; the data wait either way).
    void ShowDialog(ConfirmData data);

    // The answers. Only the first click of a show counts; the dialog asks to be hidden (when the GUI module is
    // busy, as soon as it is idle) and then the action runs.
    void YesClick();
    void NoClick();
    void OkClick();

protected:
    void FirstInitialize() override;
    // Fills the texts and the row from the stored data (a notice of no data without any) and takes its action.
    void Initialize() override;

private:
    void Answer(const char* logLine, bool answer);
    engine::Routine HideWhenIdle();
    void RemoveListeners();

    std::optional<ConfirmData> m_Data;
    std::function<void(bool)> m_Action;
    bool m_Answered = false; // a click of this show has been taken
    engine::Button::ClickHandle m_YesListener;
    engine::Button::ClickHandle m_NoListener;
    engine::Button::ClickHandle m_OkListener;
    engine::RoutineHandle m_PendingHide;
};

} // namespace zentu
