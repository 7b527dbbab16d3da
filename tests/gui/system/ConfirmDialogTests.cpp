/*
 * Drives the shipped confirm dialog through its life: shown with data, clicked, hidden, shown
 * again. The GUI module performs the showing and hiding over several frames, so the tests step the
 * world until it is idle before they look at the result. The action given with the data runs
 * inside the click itself and must run once per show, whatever clicks follow. The recorder notes
 * each answer, and also whether the module had already left its idle state when the answer came,
 * which is how the tests see that the hide is requested first.
 */
#include "gui/system/ConfirmDialog.h"

#include "gui/GUIModule.h"

#include "tests/gui/GuiTestWorld.h"
#include "tests/support/CapturedLog.h"

#include "engine/object/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Label.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

// The shipped confirm dialog, made from its resource under a menu of the test.
class ConfirmDialogTest : public ::testing::Test
{
protected:
    // The shipped files are copied before Start and the menu scene is loaded after it. Failures
    // throw, because GoogleTest's ASSERT macros return from the function and so cannot be used in
    // a constructor.
    ConfirmDialogTest()
    {
        m_Gui.CopyShipped("GUI/System");
        m_Gui.CopyShipped("GUIReferences");
        m_Gui.CopyShipped("Localizations/en.txt");
        m_Gui.Start();
        m_Gui.LoadMenuScene("zentuSystemMenuScene", [this](tests::MenuParts& menu) {
            m_Parts = menu;
            // A second dialog on the same menu, used to keep the GUI module busy.
            m_Other = &tests::GuiTestWorld::AddWindow<tests::MissionDialog>(*menu.root, "MissionDialog");
        });
        m_Gui.Step();
        engine::Container* context = m_Gui.ContextOf(*m_Parts.root->GetScene());
        m_Dialog = m_Parts.menu->GetGui<zentu::ConfirmDialog>(*context);
        if (m_Dialog == nullptr)
            throw std::logic_error("no confirm dialog made from GUIReferences/ConfirmDialog");
    }

    // Returns once the dialog has finished coming up, so a click made next meets an idle module. A
    // failed ASSERT here leaves only this helper; the test itself goes on.
    void Show(zentu::ConfirmDialog::ConfirmData data)
    {
        m_Dialog->ShowDialog(std::move(data));
        ASSERT_TRUE(m_Gui.StepUntilIdle());
    }

    // What the dialog's action heard, with whether the hide had been asked for by then.
    [[nodiscard]] std::function<void(bool)> Recorder()
    {
        return [this](bool answer) {
            m_Answers.push_back(answer);
            // A hide already asked for has taken the module out of idle, so not idle here means
            // the hide came before the action. This holds only when the click is made on an idle
            // module.
            m_HideAskedBeforeAction = !m_Gui.Module().isInIdleState();
        };
    }

    // An unset label yields a text that fails the comparison with a readable message instead of a
    // null dereference.
    [[nodiscard]] static std::string TextOf(const engine::Handle<engine::Label>& label)
    {
        return label.Get() != nullptr ? label.Get()->Text() : "<missing>";
    }

    tests::CapturedLog m_Log;
    tests::GuiTestWorld m_Gui;
    tests::MenuParts m_Parts;
    zentu::ConfirmDialog* m_Dialog = nullptr;
    tests::MissionDialog* m_Other = nullptr;
    std::vector<bool> m_Answers;
    bool m_HideAskedBeforeAction = false;
};

TEST_F(ConfirmDialogTest, OneButtonDialogShowsItsOkRowAndOkHidesThenAnswersTrueOnce)
{
    Show(zentu::ConfirmDialog::ConfirmData::CreateOneButtonDialog("Error", "No connection", Recorder(), "Retry"));
    EXPECT_EQ(TextOf(m_Dialog->m_Title), "Error");
    EXPECT_EQ(TextOf(m_Dialog->m_Text), "No connection");
    EXPECT_EQ(TextOf(m_Dialog->m_OkText), "Retry");
    EXPECT_TRUE(m_Dialog->m_Bottom1.Get()->ActiveSelf());
    EXPECT_FALSE(m_Dialog->m_Bottom2.Get()->ActiveSelf());

    ASSERT_TRUE(m_Dialog->m_OkButton.Get()->Click());
    // Calls the handlers directly, past the buttons, while the hide is still running. Neither the
    // same answer again nor the other row's answer may run the action a second time.
    m_Dialog->OkClick(); // a second click of the same show reaching the dialog
    m_Dialog->YesClick();
    EXPECT_EQ(m_Answers, std::vector<bool>{true}) << "one click, one action";
    EXPECT_TRUE(m_HideAskedBeforeAction) << "the hide is asked for before the action runs";
    EXPECT_TRUE(m_Log.Contains(engine::LogLevel::Log, "Ok Clicked"));
    ASSERT_TRUE(m_Gui.StepUntilIdle());
    EXPECT_FALSE(m_Dialog->Owner().ActiveSelf());
    EXPECT_TRUE(m_Gui.Module().VisibleDialogs().empty());

    Show(zentu::ConfirmDialog::ConfirmData::CreateOneButtonDialog("Error", "Again", Recorder(), "Retry"));
    ASSERT_TRUE(m_Dialog->m_OkButton.Get()->Click());
    EXPECT_EQ(m_Answers, (std::vector<bool>{true, true})) << "the next show takes its own answer";
}

TEST_F(ConfirmDialogTest, TwoButtonDialogAnswersYesTrueAndNoFalse)
{
    for (const bool yes : {true, false})
    {
        SCOPED_TRACE(yes ? "Yes" : "No");
        // Both passes share one fixture, so the first answer has to go before the second is
        // compared.
        m_Answers.clear();
        Show(zentu::ConfirmDialog::ConfirmData::CreateTwoButtonsDialog("Hard mode", "Play it?", Recorder(), "Yes",
                                                                       "No"));
        EXPECT_FALSE(m_Dialog->m_Bottom1.Get()->ActiveSelf());
        EXPECT_TRUE(m_Dialog->m_Bottom2.Get()->ActiveSelf());
        EXPECT_EQ(TextOf(m_Dialog->m_YesText), "Yes");
        EXPECT_EQ(TextOf(m_Dialog->m_NoText), "No");

        ASSERT_TRUE((yes ? m_Dialog->m_YesButton : m_Dialog->m_NoButton).Get()->Click());
        EXPECT_EQ(m_Answers, std::vector<bool>{yes});
        EXPECT_TRUE(m_Log.Contains(engine::LogLevel::Log, yes ? "Yes Clicked" : "No Clicked"));
        ASSERT_TRUE(m_Gui.StepUntilIdle());
        EXPECT_FALSE(m_Dialog->Owner().ActiveSelf());
    }
}

TEST_F(ConfirmDialogTest, ClickWhileTheGuiModuleIsBusyRunsTheActionAtOnceAndHidesOnceTheModuleIsIdle)
{
    Show(zentu::ConfirmDialog::ConfirmData::CreateOneButtonDialog("Error", "x", Recorder(), "Ok"));
    // Starting another dialog and not stepping leaves the module in the middle of a change when
    // the click comes.
    m_Gui.Module().ShowDialog(*m_Other);
    ASSERT_FALSE(m_Gui.Module().isInIdleState()) << "another dialog is coming up";

    ASSERT_TRUE(m_Dialog->m_OkButton.Get()->Click());
    EXPECT_EQ(m_Answers, std::vector<bool>{true});
    EXPECT_FALSE(m_Log.ContainsWarning("HideDialog")) << "the hide waits instead of being refused";

    // Waits for both conditions, since the module can be idle while the dialog is still up, and
    // the dialog can be inactive while the module is still finishing.
    ASSERT_TRUE(m_Gui.World().StepUntil(
        [this] { return m_Gui.Module().isInIdleState() && !m_Dialog->Owner().ActiveSelf(); }, 60))
        << "hidden once the other change had ended";
    EXPECT_EQ(m_Gui.Module().VisibleDialogs(), std::vector<zentu::GUIDialog*>{m_Other});
    EXPECT_EQ(m_Answers, std::vector<bool>{true});
}

TEST_F(ConfirmDialogTest, DialogShownWithoutDataSaysSoWithAnOkButton)
{
    // Goes to the module directly and skips the dialog's own ShowDialog, the call that carries the
    // data. The dialog must then fill in its own texts, and its Ok must close it although no
    // action was given.
    m_Gui.Module().ShowDialog(*m_Dialog);
    ASSERT_TRUE(m_Gui.StepUntilIdle());
    EXPECT_EQ(TextOf(m_Dialog->m_Title), "No data");
    EXPECT_EQ(TextOf(m_Dialog->m_Text), "This dialog received no data.");
    EXPECT_EQ(TextOf(m_Dialog->m_OkText), "OK");
    ASSERT_TRUE(m_Dialog->m_OkButton.Get()->Click());
    ASSERT_TRUE(m_Gui.StepUntilIdle());
    EXPECT_FALSE(m_Dialog->Owner().ActiveSelf());
}

} // namespace
