/*
 * Checks when a self-translating label changes its text: at once in a shown window, at the next
 * show in a hidden one, and not at all outside a window. The fixture loads one menu that holds the
 * three situations and steps until the GUI module is idle, so a test starts from settled English
 * texts. Language changes go through the localization module and the result is read from the
 * labels.
 */
#include "gui/Localize.h"

#include "gui/WidgetLook.h"

#include "tests/gui/GuiTestWorld.h"
#include "tests/support/CapturedLog.h"

#include "engine/object/GameObject.h"
#include "engine/ui/Label.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{

// A menu with the mission screen shown and a dialog, each with a self-translating title, and a label outside
// any window.
class LocalizeTest : public ::testing::Test
{
protected:
    LocalizeTest()
    {
        // Written before Start like other content. It lists no widgets, so the screen has a look
        // assigned without asking for any.
        m_Gui.WriteContent("GUI/Menu/WidgetLooks/Empty.json", R"({"assetType": "WidgetLook", "widgets": []})");
        m_Gui.Start();
        m_Gui.LoadMenuScene("zentuMenuScene", [this](tests::MenuParts& menu) {
            m_Screen = &tests::GuiTestWorld::AddWindow<tests::MissionScreen>(*menu.root, "MissionScreen", true);
            m_Screen->m_WidgetLook = m_Gui.Resources().Load<zentu::WidgetLook>("GUI/Menu/WidgetLooks/Empty");
            // This title sits on a child of the window and the dialog's title on the window object
            // itself, so both distances to the window are covered.
            m_ScreenTitle = &AddTitle(m_Screen->Owner().CreateChild("Panel"), "ID_Title");
            m_Dialog = &tests::GuiTestWorld::AddWindow<tests::MissionDialog>(*menu.root, "MissionDialog", false,
                                                                              tests::AnimatorKind::None);
            m_DialogTitle = &AddTitle(m_Dialog->Owner(), "ID_Ok");
            m_Loose = &AddTitle(menu.root->CreateChild("Loose"), "ID_Ok");
        });
        m_Gui.Step();
        m_Gui.StepUntilIdle();
    }

    static engine::Label& AddTitle(engine::GameObject& object, const std::string& key)
    {
        auto& label = object.AddComponent<engine::Label>();
        // Matches no text of either language, so it shows whether a translation has taken place.
        label.SetText("untranslated");
        object.AddComponent<zentu::Localize>().m_LocalizationId = key;
        return label;
    }

    tests::CapturedLog m_Log;
    tests::GuiTestWorld m_Gui;
    tests::MissionScreen* m_Screen = nullptr;
    tests::MissionDialog* m_Dialog = nullptr;
    engine::Label* m_ScreenTitle = nullptr;
    engine::Label* m_DialogTitle = nullptr;
    engine::Label* m_Loose = nullptr;
};

TEST_F(LocalizeTest, LabelOfAShownWindowIsTranslatedAtOnceWhenTheLanguageChanges)
{
    EXPECT_EQ(m_ScreenTitle->Text(), "Missions");

    m_Gui.Localization().ChangeLanguage("fr");
    // Read without a step in between: the change must reach the label within the call.
    EXPECT_EQ(m_ScreenTitle->Text(), "Missions du jour");
}

TEST_F(LocalizeTest, LabelOfAHiddenWindowIsTranslatedWhenTheWindowIsShownAgain)
{
    m_Gui.Module().ShowDialog(*m_Dialog);
    ASSERT_TRUE(m_Gui.StepUntilIdle());
    m_Gui.Step();
    ASSERT_EQ(m_DialogTitle->Text(), "OK");
    m_Gui.Module().HideDialog(*m_Dialog);
    ASSERT_TRUE(m_Gui.StepUntilIdle());
    ASSERT_FALSE(m_Dialog->Owner().ActiveSelf());

    m_Gui.Localization().ChangeLanguage("fr");
    EXPECT_EQ(m_DialogTitle->Text(), "OK") << "a hidden label waits";

    m_Gui.Module().ShowDialog(*m_Dialog);
    // Again without a step: the text has to be right as soon as ShowDialog returns, before a frame
    // could show the old language.
    EXPECT_EQ(m_DialogTitle->Text(), "D'accord");
}

TEST_F(LocalizeTest, LabelOutsideAnyWindowLogsOnceAndNeverChanges)
{
    // The error was logged while the fixture loaded and stepped the menu; a count of 1 shows that
    // it is not repeated with each frame.
    const std::vector<std::string> errors = m_Log.Messages(engine::LogLevel::Error);
    EXPECT_EQ(std::count(errors.begin(), errors.end(), "#Localize# Component is missing GUIWindow in parents."), 1);
    EXPECT_EQ(m_Loose->Text(), "untranslated");

    m_Gui.Localization().ChangeLanguage("fr");
    EXPECT_EQ(m_Loose->Text(), "untranslated");
}

} // namespace
