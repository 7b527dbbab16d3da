/*
 * Checks which windows a menu collects from its scene at start, and how a reference handed out by
 * the injector becomes a window: found under the menu, made from a resource, or missing. The
 * fixture writes its content and starts the world, then a test calls LoadMenu with a callback that
 * adds the windows. Two DialogOpener components hold separate references, so reading through both
 * shows whether they share one window. The captured log tells a quiet lookup from a failed one.
 */
#include "gui/GUIMenu.h"
#include "gui/GUIMenuInstaller.h"
#include "gui/GUIModule.h"
#include "gui/GUIReference.h"
#include "gui/WidgetLook.h"

#include "tests/gui/GuiTestWorld.h"
#include "tests/support/CapturedLog.h"

#include "engine/di/Container.h"
#include "engine/di/Injector.h"
#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace
{

// A component of the menu scene that asks for windows by reference, as a screen's buttons do.
class DialogOpener final : public engine::Component
{
    ENGINE_TYPE(DialogOpener)

public:
    void InjectDependencies(engine::Injector& injector) override
    {
        engine::Component::InjectDependencies(injector);
        injector.Call(*this, &DialogOpener::Construct);
    }

    // Null until Construct has run, then points into m_Mission, so tests read it after LoadMenu
    // has returned.
    zentu::GUIReference<tests::MissionDialog>* mission = nullptr;
    zentu::GUIReference<tests::HeroDetailDialog>* detail = nullptr;
    zentu::GUIReference<tests::ItemDetailDialog>* item = nullptr;

private:
    void Construct(zentu::GUIReference<tests::MissionDialog> missionDialog,
                   zentu::GUIReference<tests::HeroDetailDialog> detailDialog,
                   zentu::GUIReference<tests::ItemDetailDialog> itemDialog)
    {
        m_Mission.emplace_back(std::move(missionDialog));
        m_Detail.emplace_back(std::move(detailDialog));
        m_Item.emplace_back(std::move(itemDialog));
        // Taken after the emplace_back, because a growing vector may move its elements and leave
        // an earlier pointer dangling.
        mission = &m_Mission.back();
        detail = &m_Detail.back();
        item = &m_Item.back();
    }

    // One each; held in lists only because a reference has no empty state to start from.
    std::vector<zentu::GUIReference<tests::MissionDialog>> m_Mission;
    std::vector<zentu::GUIReference<tests::HeroDetailDialog>> m_Detail;
    std::vector<zentu::GUIReference<tests::ItemDetailDialog>> m_Item;
};

// A menu whose scene has the mission screen and dialog; the hero detail dialog comes from its resource, and the
// item detail dialog has none.
class MenuTest : public ::testing::Test
{
protected:
    MenuTest()
    {
        // The id d marks the root, and the windowAnimator field names that id to refer back to it.
        // The root is inactive, which is why the dialog made later starts hidden.
        m_Gui.WriteContent("GUI/Menu/HeroDetailDialog.json", R"({"assetType": "Template", "root": {
            "name": "HeroDetailDialog", "id": "d", "active": false,
            "components": [{"type": "CanvasGroup"}, {"type": "GUIAnimatorNone"},
                           {"type": "HeroDetailDialog", "fields": {"windowAnimator": "d"}}]}})");
        // The file carries the type's name and leads to the template by a path without the .json
        // ending. ItemDetailDialog gets no such file, so its reference has nothing to be made
        // from.
        m_Gui.WriteContent("GUIReferences/HeroDetailDialog.json",
                           R"({"assetType": "GUIResource", "reference": "GUI/Menu/HeroDetailDialog"})");
        m_Gui.WriteContent("GUI/Menu/WidgetLooks/Empty.json", R"({"assetType": "WidgetLook", "widgets": []})");
        m_Gui.Start();
    }

    void LoadMenu(const std::function<void(tests::MenuParts&)>& windows)
    {
        m_Gui.LoadMenuScene("zentuMenuScene", [&](tests::MenuParts& menu) {
            // The callback's argument is copied because the tests go on using the parts after the
            // callback has returned.
            m_Parts = menu;
            windows(menu);
            m_First = &menu.root->CreateChild("Buttons").AddComponent<DialogOpener>();
            m_Second = &menu.root->CreateChild("MoreButtons").AddComponent<DialogOpener>();
        });
        m_Menu = &m_Parts;
        // The menu shows its first screen in this frame. Waiting for idle without it could end at
        // once, before the change has begun.
        m_Gui.Step();
        m_Gui.StepUntilIdle();
    }

    void AddMissionWindows(tests::MenuParts& menu)
    {
        m_Screen = &tests::GuiTestWorld::AddWindow<tests::MissionScreen>(*menu.root, "MissionScreen", true);
        // A look with no entries lets the screen show without widgets. A missing look would be
        // logged as an error and spoil the HasProblems checks.
        m_Screen->m_WidgetLook = m_Gui.Resources().Load<zentu::WidgetLook>("GUI/Menu/WidgetLooks/Empty");
        m_Dialog = &tests::GuiTestWorld::AddWindow<tests::MissionDialog>(*menu.root, "MissionDialog", false,
                                                                          tests::AnimatorKind::None);
    }

    // Declared before m_Gui, so it is constructed before the world and destroyed after it.
    tests::CapturedLog m_Log;
    tests::GuiTestWorld m_Gui;
    tests::MenuParts m_Parts;
    tests::MenuParts* m_Menu = nullptr;
    tests::MissionScreen* m_Screen = nullptr;
    tests::MissionDialog* m_Dialog = nullptr;
    DialogOpener* m_First = nullptr;
    DialogOpener* m_Second = nullptr;
};

TEST_F(MenuTest, StartShowsTheFirstActiveScreenAndStacksTheActiveDialogs)
{
    std::vector<zentu::GUIWindow*> windows;
    LoadMenu([&](tests::MenuParts& menu) {
        // A is inactive, so B at index 1 becomes the current screen; C is active too but comes
        // later. D is the one active dialog, and NotAWindow must not appear in the list.
        auto& a = tests::GuiTestWorld::AddWindow<tests::MissionScreen>(*menu.root, "A", false);
        auto& b = tests::GuiTestWorld::AddWindow<tests::HeroSelectScreen>(*menu.root, "B", true);
        menu.root->CreateChild("NotAWindow");
        auto& c = tests::GuiTestWorld::AddWindow<tests::MissionScreen>(*menu.root, "C", true);
        auto& d = tests::GuiTestWorld::AddWindow<tests::MissionDialog>(*menu.root, "D", true);
        auto& e = tests::GuiTestWorld::AddWindow<tests::HeroDetailDialog>(*menu.root, "E", false);
        windows = {&a, &b, &c, &d, &e};
    });

    EXPECT_EQ(m_Menu->menu->Windows(), windows) << "the windows among the children, in sibling order";
    EXPECT_EQ(m_Gui.Module().currentScreen(), windows[1]) << "the first active screen";
    // The list holds GUIWindow pointers, so the cast goes down to the concrete dialog and then up
    // to GUIDialog.
    EXPECT_EQ(m_Gui.Module().VisibleDialogs(), std::vector<zentu::GUIDialog*>{static_cast<zentu::GUIDialog*>(
                                                   static_cast<tests::MissionDialog*>(windows[3]))});
    EXPECT_TRUE(m_Log.Contains(engine::LogLevel::Log, "Installing menu bindings"));
}

TEST_F(MenuTest, ReferenceToAWindowOfTheSceneFindsItWithoutAnyResource)
{
    LoadMenu([this](tests::MenuParts& menu) { AddMissionWindows(menu); });

    // The dialog is inactive, so the lookup has to include hidden windows.
    EXPECT_EQ(m_First->mission->Value(), m_Dialog);
    EXPECT_EQ(m_Second->mission->Value(), m_Dialog);
    EXPECT_EQ(m_Gui.ContextOf(*m_Menu->root->GetScene())->TryResolve<zentu::GUIMenu>(), m_Menu->menu);
    EXPECT_FALSE(m_Log.HasProblems()) << "no resource was looked for";
}

TEST_F(MenuTest, ReferenceToAWindowTheSceneLacksMakesItOnceUnderTheMenuFromItsResource)
{
    LoadMenu([this](tests::MenuParts& menu) { AddMissionWindows(menu); });
    const std::size_t childrenBefore = m_Menu->root->ChildCount();

    tests::HeroDetailDialog* made = m_First->detail->Value();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->Owner().Parent(), m_Menu->root);
    // Indexes start at 0: with four children before, the new one gets index 4 and the count
    // becomes 5.
    EXPECT_EQ(made->Owner().GetTransform().SiblingIndex(), childrenBefore) << "a dialog goes last";
    EXPECT_FALSE(made->Owner().ActiveSelf()) << "made as its template was: hidden";
    EXPECT_EQ(m_First->detail->Value(), made);
    EXPECT_EQ(m_Second->detail->Value(), made) << "a reference injected elsewhere finds the same window";
    EXPECT_EQ(m_Menu->root->ChildCount(), childrenBefore + 1);

    m_Gui.Module().ShowDialog(*made);
    ASSERT_TRUE(m_Gui.StepUntilIdle());
    EXPECT_TRUE(made->Owner().ActiveSelf());
    EXPECT_EQ(made->journal.firstInitialize, 1) << "it was injected and runs as a window";
}

TEST_F(MenuTest, ReferenceWithoutWindowOrResourceLogsTheTypeAtEveryReadAndGivesNone)
{
    LoadMenu([this](tests::MenuParts& menu) { AddMissionWindows(menu); });

    EXPECT_EQ(m_First->item->Value(), nullptr);
    // The second read has to try again, so the exact message is expected twice.
    EXPECT_EQ(m_First->item->Value(), nullptr);
    const std::vector<std::string> errors = m_Log.Messages(engine::LogLevel::Error);
    EXPECT_EQ(std::count(errors.begin(), errors.end(), "Cant find ItemDetailDialog in resources"), 2)
        << "a failed creation is not cached";
}

TEST_F(MenuTest, ReferenceWhoseWindowWasDestroyedFindsOrMakesANewOneInsteadOfTheOldOne)
{
    LoadMenu([this](tests::MenuParts& menu) { AddMissionWindows(menu); });
    tests::HeroDetailDialog* first = m_First->detail->Value();
    ASSERT_NE(first, nullptr);

    first->Owner().Destroy();
    // From here on first must not be used. Comparing it with the new pointer would prove nothing
    // either, since a freed address can be handed out again.
    m_Gui.Step();
    tests::HeroDetailDialog* again = m_First->detail->Value();
    ASSERT_NE(again, nullptr) << "made again from its resource";
    EXPECT_EQ(again->Owner().Parent(), m_Menu->root);
    EXPECT_EQ(m_Second->detail->Value(), again) << "and bound again for every other reference";
    EXPECT_FALSE(m_Log.HasProblems());
}

} // namespace
