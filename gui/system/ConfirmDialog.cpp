/*
 * Runs a message dialog from the caller's data to the player's answer. ShowDialog stores the data
 * and asks the GUI module to show the dialog, Show opens it for one answer, and Initialize copies
 * the stored data into the labels and picks the button row. The three click handlers meet in
 * Answer, which asks for the hide and then calls the caller's action. When the module is busy,
 * HideWhenIdle carries the hide over until it is idle.
 */
#include "gui/system/ConfirmDialog.h"

#include "gui/GUIModule.h"

#include "core/LocalizationModule.h"

#include "engine/async/Awaitables.h"
#include "engine/base/Log.h"
#include "engine/object/GameObject.h"
#include "engine/serial/FieldTable.h"
#include "engine/ui/Label.h"

#include <utility>

namespace zentu
{

// Leaves button2Name empty, which is what Initialize takes as the sign for the single Ok button.
ConfirmDialog::ConfirmData ConfirmDialog::ConfirmData::CreateOneButtonDialog(std::string title, std::string text,
                                                                             std::function<void(bool)> returnAction,
                                                                             std::string buttonText)
{
    ConfirmData data;
    data.clickedAction = std::move(returnAction);
    data.titleName = std::move(title);
    data.textName = std::move(text);
    data.button1Name = std::move(buttonText);
    return data;
}

// An empty button2Text gives the one-button form after all, because the form is chosen by that
// text alone.
ConfirmDialog::ConfirmData ConfirmDialog::ConfirmData::CreateTwoButtonsDialog(std::string title, std::string text,
                                                                              std::function<void(bool)> returnAction,
                                                                              std::string button1Text,
                                                                              std::string button2Text)
{
    ConfirmData data = CreateOneButtonDialog(std::move(title), std::move(text), std::move(returnAction),
                                             std::move(button1Text));
    data.button2Name = std::move(button2Text);
    return data;
}

void ConfirmDialog::DeclareFields(engine::FieldTable<ConfirmDialog>& fields)
{
    fields.AddBase<GUIDialog>();
    fields.Add("m_Title", &ConfirmDialog::m_Title).Required();
    fields.Add("m_Text", &ConfirmDialog::m_Text).Required();
    fields.Add("m_Bottom2", &ConfirmDialog::m_Bottom2).Required();
    fields.Add("m_YesButton", &ConfirmDialog::m_YesButton).Required();
    fields.Add("m_YesText", &ConfirmDialog::m_YesText).Required();
    fields.Add("m_NoButton", &ConfirmDialog::m_NoButton).Required();
    fields.Add("m_NoText", &ConfirmDialog::m_NoText).Required();
    fields.Add("m_Bottom1", &ConfirmDialog::m_Bottom1).Required();
    fields.Add("m_OkButton", &ConfirmDialog::m_OkButton).Required();
    fields.Add("m_OkText", &ConfirmDialog::m_OkText).Required();
}

void ConfirmDialog::ShowDialog(ConfirmData data)
{
    // Stored before the request, so the new content is in place if the module fills the dialog
    // during the call.
    m_Data = std::move(data);
    if (GUIModule* module = GuiModule())
        module->ShowDialog(*this);
}

void ConfirmDialog::Show()
{
    // Each show takes one answer.
    m_Answered = false;
    GUIDialog::Show();
}

void ConfirmDialog::FirstInitialize()
{
    GUIDialog::FirstInitialize();
    // The listeners capture this, so they must not outlive the dialog; OnDestroyed takes them off
    // the buttons.
    if (engine::Button* yes = m_YesButton.Get())
        m_YesListener = yes->AddClickListener([this] { YesClick(); });
    if (engine::Button* no = m_NoButton.Get())
        m_NoListener = no->AddClickListener([this] { NoClick(); });
    if (engine::Button* ok = m_OkButton.Get())
        m_OkListener = ok->AddClickListener([this] { OkClick(); });
}

void ConfirmDialog::Initialize()
{
    GUIDialog::Initialize();
    // A show does not clear m_Data, so this notice appears only while no ShowDialog has ever
    // stored anything. A later show without new data repeats the last content.
    if (!m_Data)
    {
        // Without a localization module the key itself is shown, so the labels are not left blank.
        const auto text = [this](const char* key) {
            return localization != nullptr ? localization->Localize(key) : std::string(key);
        };
        m_Data = ConfirmData::CreateOneButtonDialog(text("ID_NoData"), text("ID_DialogDidntReceiveAnyData"), {},
                                                    text("ID_Ok"));
    }
    const ConfirmData& data = *m_Data;
    if (engine::Label* title = m_Title.Get())
        title->SetText(data.titleName);
    if (engine::Label* text = m_Text.Get())
        text->SetText(data.textName);
    const bool oneButton = data.button2Name.empty();
    // Both rows are set on each fill, since the previous content may have used the other form.
    if (engine::GameObject* row = m_Bottom1.Get())
        row->SetActive(oneButton);
    if (engine::GameObject* row = m_Bottom2.Get())
        row->SetActive(!oneButton);
    if (oneButton)
    {
        if (engine::Label* ok = m_OkText.Get())
            ok->SetText(data.button1Name);
    }
    else
    {
        if (engine::Label* yes = m_YesText.Get())
            yes->SetText(data.button1Name);
        if (engine::Label* no = m_NoText.Get())
            no->SetText(data.button2Name);
    }
    // Copied rather than moved, so m_Data stays whole for another fill.
    m_Action = data.clickedAction;
}

void ConfirmDialog::YesClick()
{
    Answer("Yes Clicked", true);
}

void ConfirmDialog::NoClick()
{
    Answer("No Clicked", false);
}

void ConfirmDialog::OkClick()
{
    Answer("Ok Clicked", true);
}

// Shared end of all three clicks. The action runs whether the hide was done at once, put off or
// not requested.
void ConfirmDialog::Answer(const char* logLine, bool answer)
{
    // A second click before the next show would run the caller's action twice (a retry sent twice).
    if (m_Answered)
        return;
    // Set before the hide and the action, so a click arriving during either is already ignored.
    m_Answered = true;
    ENGINE_LOG(logLine);
    GUIModule* module = GuiModule();
    // An idle module hides the dialog now. A busy one is waited for, but only if the dialog's
    // object is active in the hierarchy; otherwise no hide is requested.
    if (module != nullptr && module->isInIdleState())
        module->HideDialog(*this);
    else if (module != nullptr && Owner().ActiveInHierarchy())
        m_PendingHide = StartRoutine(HideWhenIdle());
    // Taken before the call: the action may show the dialog again with new content.
    const std::function<void(bool)> action = m_Action;
    if (action)
        action(answer);
}

engine::Routine ConfirmDialog::HideWhenIdle()
{
    // The module is looked up anew on each check and once more afterwards, as it may be gone by
    // then. A missing module ends the wait, and nothing is hidden.
    co_await engine::WaitUntil([this] {
        const GUIModule* module = GuiModule();
        return module == nullptr || module->isInIdleState();
    });
    if (GUIModule* module = GuiModule())
        module->HideDialog(*this);
}

void ConfirmDialog::OnDestroyed()
{
    GUIDialog::OnDestroyed();
    RemoveListeners();
}

// Clears every click listener on the three buttons, not just the ones FirstInitialize added. Unset
// buttons are skipped.
void ConfirmDialog::RemoveListeners()
{
    if (engine::Button* yes = m_YesButton.Get())
        yes->RemoveAllClickListeners();
    if (engine::Button* no = m_NoButton.Get())
        no->RemoveAllClickListeners();
    if (engine::Button* ok = m_OkButton.Get())
        ok->RemoveAllClickListeners();
}

} // namespace zentu
