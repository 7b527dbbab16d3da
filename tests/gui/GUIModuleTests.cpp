/*
 * Drives the GUI module through screen changes, the dialog stack, the back key, the widget looks,
 * windows destroyed while shown and a change of language. The fixture writes the templates and
 * looks, and LoadMenu builds the menu scene and runs it until its first screen stands. A request
 * changes the module's state at once but finishes over later frames, so a test waits for idle
 * before the next request unless the busy state is what it checks. Results are read from the
 * module's lists, the log and the journals in which the windows count their calls.
 */
#include "gui/GUIModule.h"

#include "gui/GUIDialog.h"
#include "gui/GUIMenu.h"
#include "gui/GUIScreen.h"
#include "gui/WidgetLook.h"
#include "gui/animators/GUIAnimatorFade.h"

#include "tests/gui/GuiTestWorld.h"
#include "tests/support/CapturedLog.h"

#include "engine/input/InputScript.h"
#include "engine/input/KeyCode.h"
#include "engine/object/GameObject.h"
#include "engine/object/SceneManager.h"
#include "engine/ui/Canvas.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{

// A widget's template: an inactive root with its instant animator and the widget of that order.
std::string WidgetTemplate(const std::string& type, int order)
{
    // Where type is inserted, the quote before the bracket belongs to the JSON, while the bracket
    // and the quote after it end the raw string. WidgetTemplate("HeaderWidget", 1) puts
    // HeaderWidget in as both object name and component type, with m_WidgetOrder 1.
    return R"({"assetType": "Template", "root": {"name": ")" + type + R"(", "id": "w", "active": false,
        "components": [{"type": "CanvasGroup"}, {"type": "GUIAnimatorNone"},
                       {"type": ")" + type + R"(", "fields": {"windowAnimator": "w", "m_WidgetOrder": )" +
           std::to_string(order) + "}}]}}";
}

std::string Look(const std::vector<std::string>& templates)
{
    std::string widgets;
    // The separator goes before an entry, and the first gets none. Two paths give two objects with
    // one comma between them; no paths give an empty list, which is still valid JSON.
    for (const std::string& path : templates)
        widgets += (widgets.empty() ? "" : ", ") + std::string(R"({"widgetPrefab": ")") + path + R"("})";
    return R"({"assetType": "WidgetLook", "widgets": [)" + widgets + "]}";
}

// The menu scene of a test: two screens and three dialogs under the menu, the first screen active, with the
// header and footer widgets made from their resources.
class GuiModuleTest : public ::testing::Test
{
protected:
    GuiModuleTest()
    {
        m_Gui.WriteContent("GUI/Menu/HeaderWidget.json", WidgetTemplate("HeaderWidget", 1));
        m_Gui.WriteContent("GUI/Menu/FooterWidget.json", WidgetTemplate("FooterWidget", 2));
        // The resource is filed under the widget's type name, while the looks below name the
        // template path itself. A widget not yet in the menu needs both.
        m_Gui.WriteContent("GUIReferences/HeaderWidget.json",
                           R"({"assetType": "GUIResource", "reference": "GUI/Menu/HeaderWidget"})");
        m_Gui.WriteContent("GUIReferences/FooterWidget.json",
                           R"({"assetType": "GUIResource", "reference": "GUI/Menu/FooterWidget"})");
        m_Gui.WriteContent("GUI/Menu/WidgetLooks/Header.json", Look({"GUI/Menu/HeaderWidget"}));
        m_Gui.WriteContent("GUI/Menu/WidgetLooks/Footer.json", Look({"GUI/Menu/FooterWidget"}));
        m_Gui.WriteContent("GUI/Menu/WidgetLooks/Standard.json",
                           Look({"GUI/Menu/HeaderWidget", "GUI/Menu/FooterWidget"}));
        m_Gui.WriteContent("GUI/Menu/WidgetLooks/HeaderTwice.json",
                           Look({"GUI/Menu/HeaderWidget", "GUI/Menu/HeaderWidget"}));
        m_Gui.WriteContent("GUI/Menu/WidgetLooks/Empty.json", Look({}));
        // A widget whose template exists but which neither has a resource nor is a window of the menu.
        m_Gui.WriteContent("GUI/Menu/SideWidget.json", WidgetTemplate("SideWidget", 3));
        // The unusable entry comes first, so the header shows only if the module goes on after the
        // failure. Broken below is built the same way.
        m_Gui.WriteContent("GUI/Menu/WidgetLooks/SideAndHeader.json",
                           Look({"GUI/Menu/SideWidget", "GUI/Menu/HeaderWidget"}));
        m_Gui.WriteContent("GUI/Menu/NotAWidget.json",
                           R"({"assetType": "Template", "root": {"name": "Plain", "components": []}})");
        m_Gui.WriteContent("GUI/Menu/WidgetLooks/Broken.json",
                           Look({"GUI/Menu/NotAWidget", "GUI/Menu/FooterWidget"}));
        m_Gui.Start();
    }

    std::shared_ptr<zentu::WidgetLook> LoadLook(const std::string& name)
    {
        return m_Gui.Resources().Load<zentu::WidgetLook>("GUI/Menu/WidgetLooks/" + name);
    }

    void LoadMenu(const std::string& firstLook = "Header")
    {
        m_Gui.LoadMenuScene("zentuMenuScene", [&](tests::MenuParts& menu) {
            m_Missions = &tests::GuiTestWorld::AddWindow<tests::MissionScreen>(*menu.root, "MissionScreen", true);
            // Set before the first frame, because the menu shows this screen then and takes its
            // widgets from the look.
            m_Missions->m_WidgetLook = LoadLook(firstLook);
            m_Heroes = &tests::GuiTestWorld::AddWindow<tests::HeroSelectScreen>(*menu.root, "HeroSelectScreen");
            m_Heroes->m_WidgetLook = LoadLook("Standard");
            m_Mission = &AddDialog<tests::MissionDialog>(*menu.root, "MissionDialog");
            m_Detail = &AddDialog<tests::HeroDetailDialog>(*menu.root, "HeroDetailDialog");
            m_Item = &AddDialog<tests::ItemDetailDialog>(*menu.root, "ItemDetailDialog");
            m_Menu = menu.menu;
        });
        // The menu shows its first screen at its start, in the next frame.
        m_Gui.Step();
        ASSERT_TRUE(m_Gui.StepUntilIdle());
    }

    // A dialog with a canvas of its own and a second fade for its look.
    template <typename D>
    D& AddDialog(engine::GameObject& parent, const std::string& name)
    {
        D& dialog = tests::GuiTestWorld::AddWindow<D>(parent, name, false, tests::AnimatorKind::None);
        // The template keyword is needed because the type of dialog depends on D. Drawn reads this
        // canvas, so it must not be left out.
        dialog.Owner().template AddComponent<engine::Canvas>();
        // The stacking test reaches this object as Child(0), so it has to remain the dialog's
        // first child.
        engine::GameObject& look = dialog.Owner().CreateChild("Look");
        look.AddComponent<engine::CanvasGroup>();
        auto& fade = look.AddComponent<zentu::GUIAnimatorFade>();
        dialog.m_SimpleAnimator = engine::Handle<zentu::GUIAnimator>(fade);
        return dialog;
    }

    // The module drops a dialog request made while it is busy, so dialogs are pushed one by one,
    // each run to idle.
    void Push(zentu::GUIDialog& dialog)
    {
        m_Gui.Module().ShowDialog(dialog);
        ASSERT_TRUE(m_Gui.StepUntilIdle());
    }

    // Tells whether the canvas is enabled, not whether the object is active: a dialog deep in the
    // stack stays active with its canvas off.
    [[nodiscard]] static bool Drawn(const zentu::GUIDialog& dialog)
    {
        return dialog.Owner().GetComponent<engine::Canvas>()->Enabled();
    }

    [[nodiscard]] std::vector<zentu::GUIDialog*> Stack() const { return m_Gui.Module().VisibleDialogs(); }

    [[nodiscard]] std::vector<std::string> VisibleWidgetNames() const
    {
        std::vector<std::string> names;
        for (const zentu::GUIWidget* widget : m_Gui.Module().VisibleWidgets())
            names.push_back(widget->Owner().Name());
        return names;
    }

    // The argument true takes in inactive objects, so a widget that has been made and then hidden
    // is still found. Null means that the menu has none.
    template <typename W>
    [[nodiscard]] W* Find() const
    {
        return m_Menu->Owner().GetComponentInChildren<W>(true);
    }

    void PressEscape()
    {
        engine::InputScript script;
        // One scripted frame with Escape as its single key, played by the one step below. Waiting
        // for idle is left to the caller, since a key passed to a screen need not start a change.
        script.frames.push_back({0, {}, {engine::KeyCode::Escape}});
        m_Gui.World().Test().Backend().PlayInput(script);
        m_Gui.Step();
    }

    tests::CapturedLog m_Log;
    tests::GuiTestWorld m_Gui;
    // Filled by LoadMenu and not owned here. A test that destroys a window must not touch its
    // pointer after the next step.
    zentu::GUIMenu* m_Menu = nullptr;
    tests::MissionScreen* m_Missions = nullptr;
    tests::HeroSelectScreen* m_Heroes = nullptr;
    tests::MissionDialog* m_Mission = nullptr;
    tests::HeroDetailDialog* m_Detail = nullptr;
    tests::ItemDetailDialog* m_Item = nullptr;
};

TEST_F(GuiModuleTest, ScreenChangeRunsOneAtATimeAndARequestMadeMeanwhileIsDropped)
{
    LoadMenu();
    zentu::GUIModule& module = m_Gui.Module();
    ASSERT_EQ(module.currentScreen(), m_Missions) << "the menu shows its first active screen";
    // Startup has gone idle before, so without the clear the later check for the idle message
    // could match an old entry.
    m_Log.Clear();

    module.ShowScreen(*m_Heroes);
    EXPECT_EQ(module.currentScreen(), m_Heroes) << "current from inside the request";
    EXPECT_FALSE(module.isInIdleState());
    EXPECT_TRUE(m_Heroes->Owner().ActiveSelf());

    // No frame runs between the two requests, so the second one is certain to meet the first
    // change under way.
    module.ShowScreen(*m_Missions);
    EXPECT_TRUE(m_Log.ContainsError(
        "Trying to show screen 'MissionScreen' when GUIModule is busy! (ShowingScreenState: "
        "[ShowingScreenState]: screen MissionScreen => HeroSelectScreen)"));
    EXPECT_EQ(module.currentScreen(), m_Heroes) << "the refused request changes nothing";

    ASSERT_TRUE(m_Gui.StepUntilIdle());
    EXPECT_EQ(module.currentScreen(), m_Heroes);
    EXPECT_FALSE(m_Missions->Owner().ActiveSelf()) << "the old screen faded out";
    EXPECT_TRUE(m_Log.Contains(engine::LogLevel::Log, "starte machine changed to state: IdleState (IdleState)"));

    m_Log.Clear();
    module.ShowScreen(*m_Heroes);
    EXPECT_TRUE(module.isInIdleState());
    EXPECT_TRUE(m_Log.Entries().empty()) << "showing the current screen does nothing at all";
}

TEST_F(GuiModuleTest, OnlyTheTopTwoDialogsAreDrawnAndAHideBringsTheThirdBack)
{
    LoadMenu();
    Push(*m_Mission);
    Push(*m_Detail);
    ASSERT_TRUE(Drawn(*m_Mission));
    engine::GameObject& missionLook = m_Mission->Owner().Child(0);

    // Counted from the top, the item dialog is first, the detail dialog second and the mission
    // dialog third. The list itself runs from bottom to top.
    Push(*m_Item);
    EXPECT_EQ(Stack(), (std::vector<zentu::GUIDialog*>{m_Mission, m_Detail, m_Item}));
    EXPECT_FALSE(Drawn(*m_Mission)) << "the third from the top stops rendering";
    EXPECT_FALSE(missionLook.ActiveSelf()) << "and its look faded out";
    EXPECT_TRUE(Drawn(*m_Detail));
    EXPECT_TRUE(Drawn(*m_Item));
    EXPECT_TRUE(m_Mission->Owner().ActiveSelf()) << "it stays open under the others";
    EXPECT_EQ(m_Item->Owner().GetTransform().SiblingIndex(), m_Menu->Owner().ChildCount() - 1)
        << "a dialog shown is drawn above every other window";

    // One dialog less makes the mission dialog second from the top, so its canvas and its look
    // both return.
    m_Gui.Module().HideDialog(*m_Item);
    ASSERT_TRUE(m_Gui.StepUntilIdle());
    EXPECT_EQ(Stack(), (std::vector<zentu::GUIDialog*>{m_Mission, m_Detail}));
    EXPECT_TRUE(Drawn(*m_Mission));
    EXPECT_TRUE(missionLook.ActiveSelf()) << "its look fades back in";
    EXPECT_FALSE(m_Item->Owner().ActiveSelf());
}

TEST_F(GuiModuleTest, DialogRequestsWhileAChangeRunsAreDroppedWithAWarningAndRepeatsDoNothing)
{
    LoadMenu();
    zentu::GUIModule& module = m_Gui.Module();
    module.ShowDialog(*m_Mission);
    // Even the dialog that is just being shown can't be hidden until the change is over, and the
    // request is not queued: the stack below still holds the mission dialog alone.
    module.HideDialog(*m_Mission);
    EXPECT_TRUE(m_Log.ContainsWarning("HideDialog - can't hide dialog MissionDialog, GUI module is not idle!"));
    module.ShowDialog(*m_Detail);
    EXPECT_TRUE(m_Log.ContainsWarning("ShowDialog - can't show dialog HeroDetailDialog, GUI module is not idle!"));
    ASSERT_TRUE(m_Gui.StepUntilIdle());
    EXPECT_EQ(Stack(), std::vector<zentu::GUIDialog*>{m_Mission}) << "the dialog stays shown";

    m_Log.Clear();
    module.ShowDialog(*m_Mission);
    module.HideDialog(*m_Detail);
    EXPECT_TRUE(module.isInIdleState());
    EXPECT_TRUE(m_Log.Entries().empty()) << "a dialog shown already, or hidden already, is left alone";
}

TEST_F(GuiModuleTest, EscapeGoesToTheTopDialogAloneAndWithoutDialogsToTheScreen)
{
    LoadMenu();
    Push(*m_Mission);
    Push(*m_Detail);

    PressEscape();
    ASSERT_TRUE(m_Gui.StepUntilIdle());
    EXPECT_EQ(m_Detail->journal.back, 1);
    EXPECT_EQ(m_Mission->journal.back, 0) << "only the top dialog hears the back key";
    EXPECT_EQ(Stack(), std::vector<zentu::GUIDialog*>{m_Mission}) << "the top dialog closed itself";

    // The dialog closes on this press and the screen's count stays 0, so one press is not passed
    // on from the dialog to the screen.
    PressEscape();
    ASSERT_TRUE(m_Gui.StepUntilIdle());
    EXPECT_TRUE(Stack().empty());
    EXPECT_EQ(m_Missions->journal.back, 0);

    PressEscape();
    EXPECT_EQ(m_Missions->journal.back, 1) << "with no dialog open the current screen hears it";
}

TEST_F(GuiModuleTest, DialogDestroyedWhileInTheStackLeavesItAndTheRestKeepTheirOrder)
{
    LoadMenu();
    Push(*m_Mission);
    Push(*m_Detail);
    Push(*m_Item);

    ASSERT_FALSE(Drawn(*m_Mission));
    // Taking out the middle one turns mission, detail, item into mission, item. A single frame is
    // enough for the stack to shrink and for the mission dialog's canvas to come back on.
    m_Detail->Owner().Destroy();
    m_Gui.Step();
    EXPECT_EQ(Stack(), (std::vector<zentu::GUIDialog*>{m_Mission, m_Item}));
    EXPECT_TRUE(Drawn(*m_Mission)) << "second from the top now, so drawn again";

    PressEscape();
    ASSERT_TRUE(m_Gui.StepUntilIdle());
    EXPECT_EQ(m_Item->journal.back, 1);
    EXPECT_EQ(Stack(), std::vector<zentu::GUIDialog*>{m_Mission});
    EXPECT_TRUE(Drawn(*m_Mission));
    EXPECT_FALSE(m_Log.HasProblems());
}

TEST_F(GuiModuleTest, EachScreenShowsTheWidgetsOfItsLookAndHidesTheRest)
{
    LoadMenu("Header");
    zentu::GUIModule& module = m_Gui.Module();
    auto* header = Find<tests::HeaderWidget>();
    ASSERT_NE(header, nullptr) << "the header was made from its resource";
    EXPECT_EQ(header->Owner().Parent(), &m_Menu->Owner());
    EXPECT_EQ(VisibleWidgetNames(), std::vector<std::string>{"HeaderWidget"});
    // Showing a widget fills it and adds to this count, so an unchanged number after the next
    // change proves that the header was not shown anew.
    const int headerShows = header->journal.initialize;

    module.ShowScreen(*m_Heroes);
    ASSERT_TRUE(m_Gui.StepUntilIdle());
    auto* footer = Find<tests::FooterWidget>();
    ASSERT_NE(footer, nullptr);
    EXPECT_EQ(VisibleWidgetNames(), (std::vector<std::string>{"HeaderWidget", "FooterWidget"}));
    EXPECT_EQ(header->journal.initialize, headerShows) << "a widget shown already is left alone";
    // The orders 1 and 2 come from the templates, so the header lies before the footer among the
    // menu's children.
    EXPECT_LT(header->Owner().GetTransform().SiblingIndex(), footer->Owner().GetTransform().SiblingIndex())
        << "widgets lie in their order";
    EXPECT_LT(footer->Owner().GetTransform().SiblingIndex(), m_Mission->Owner().GetTransform().SiblingIndex())
        << "below the dialogs";

    m_Missions->m_WidgetLook = LoadLook("Footer");
    module.ShowScreen(*m_Missions);
    ASSERT_TRUE(m_Gui.StepUntilIdle());
    EXPECT_EQ(VisibleWidgetNames(), std::vector<std::string>{"FooterWidget"});
    EXPECT_FALSE(header->Owner().ActiveSelf());

    // The header was hidden, not destroyed, so this change has to find it again, and listing its
    // path twice must not make a second one.
    m_Heroes->m_WidgetLook = LoadLook("HeaderTwice");
    module.ShowScreen(*m_Heroes);
    ASSERT_TRUE(m_Gui.StepUntilIdle());
    EXPECT_EQ(VisibleWidgetNames(), std::vector<std::string>{"HeaderWidget"}) << "a type listed twice counts once";
    std::vector<tests::HeaderWidget*> headers;
    m_Menu->Owner().GetComponentsInChildren(headers, true);
    EXPECT_EQ(headers.size(), 1u) << "a widget is made once and found again";
}

TEST_F(GuiModuleTest, ScreenWithoutLookHidesEveryWidgetAndALookOfBadEntriesSkipsThem)
{
    LoadMenu("Standard");
    zentu::GUIModule& module = m_Gui.Module();
    ASSERT_EQ(VisibleWidgetNames().size(), 2u);

    m_Heroes->m_WidgetLook = nullptr;
    module.ShowScreen(*m_Heroes);
    EXPECT_TRUE(m_Log.ContainsError("Add widget look for screen HeroSelectScreen"));
    ASSERT_TRUE(m_Gui.StepUntilIdle());
    EXPECT_TRUE(VisibleWidgetNames().empty());
    EXPECT_TRUE(m_Heroes->Owner().ActiveSelf()) << "the screen itself shows";
    EXPECT_FALSE(Find<tests::HeaderWidget>()->Owner().ActiveSelf());

    m_Missions->m_WidgetLook = LoadLook("Broken");
    module.ShowScreen(*m_Missions);
    ASSERT_TRUE(m_Gui.StepUntilIdle());
    EXPECT_TRUE(m_Log.ContainsError("'GUI/Menu/NotAWidget', which is no widget"));
    EXPECT_EQ(VisibleWidgetNames(), std::vector<std::string>{"FooterWidget"}) << "the good entry still shows";
}

TEST_F(GuiModuleTest, WidgetWithoutResourceOrMenuWindowIsLoggedWithItsTypeAndSkipped)
{
    // The empty look means that no widget exists yet, so the header seen at the end was made by
    // this one request.
    LoadMenu("Empty");
    m_Heroes->m_WidgetLook = LoadLook("SideAndHeader");
    m_Gui.Module().ShowScreen(*m_Heroes);
    EXPECT_TRUE(m_Log.ContainsError("Cant find SideWidget in resources"));
    ASSERT_TRUE(m_Gui.StepUntilIdle()) << "the request ends cleanly";
    EXPECT_EQ(VisibleWidgetNames(), std::vector<std::string>{"HeaderWidget"});
}

TEST_F(GuiModuleTest, ScreenDestroyedMidChangeLeavesTheModuleIdleWithoutScreenOrWidgetsAndKeepsTheDialogs)
{
    LoadMenu("Standard");
    zentu::GUIModule& module = m_Gui.Module();
    Push(*m_Mission);

    module.ShowScreen(*m_Heroes);
    // The test needs the destruction to fall inside the change; on an idle module it would check
    // something else.
    ASSERT_FALSE(module.isInIdleState());
    m_Heroes->Owner().Destroy();
    m_Gui.Step();

    EXPECT_TRUE(module.isInIdleState());
    EXPECT_EQ(module.currentScreen(), nullptr) << "the change cut short leaves no current screen";
    EXPECT_TRUE(module.VisibleWidgets().empty());
    EXPECT_EQ(Stack(), std::vector<zentu::GUIDialog*>{m_Mission});
    EXPECT_TRUE(m_Log.Contains(engine::LogLevel::Log, "Resetting GUIModule "));

    // It is accepted though it was the screen before the change, because no screen counts as
    // current any more.
    module.ShowScreen(*m_Missions);
    EXPECT_EQ(module.currentScreen(), m_Missions) << "the module takes requests again";
}

TEST_F(GuiModuleTest, LanguageChangeRefillsTheCurrentScreenItsWidgetsAndEveryDialogInTheStack)
{
    LoadMenu("Header");
    Push(*m_Mission);
    auto* header = Find<tests::HeaderWidget>();
    ASSERT_NE(header, nullptr);
    // Showing a window fills it as well, so the counts are taken first and the test checks the
    // difference.
    const int screenFills = m_Missions->journal.initialize;
    const int headerFills = header->journal.initialize;
    const int dialogFills = m_Mission->journal.initialize;
    const int hiddenFills = m_Heroes->journal.initialize;

    // No frame runs before the checks, so the refill has to happen within this call.
    m_Gui.Localization().ChangeLanguage("fr");

    EXPECT_EQ(m_Missions->journal.initialize, screenFills + 1);
    EXPECT_EQ(header->journal.initialize, headerFills + 1);
    EXPECT_EQ(m_Mission->journal.initialize, dialogFills + 1);
    EXPECT_EQ(m_Heroes->journal.initialize, hiddenFills) << "a window not shown is filled when it is shown";
}

} // namespace
