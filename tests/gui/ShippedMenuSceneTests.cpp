/*
 * Runs the shipped menu content from load to unload against a live GUI module. One test loads the
 * scene, waits until the module is idle, checks the first screen, opens a dialog resolved through
 * the scene's container, and then unloads the scene. The module reference stays in use after the
 * unload, while the screen and dialog belong to the scene. Much of the evidence is log text, so
 * rewording those messages breaks the test.
 */
#include "gui/GUIMenu.h"
#include "gui/GUIModule.h"
#include "gui/GUIScreen.h"
#include "gui/system/ConfirmDialog.h"

#include "tests/gui/GuiTestWorld.h"
#include "tests/support/CapturedLog.h"

#include "engine/object/GameObject.h"
#include "engine/object/Scene.h"
#include "engine/object/SceneManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

// The shipped menu scene with its window resources and looks, run over a core scene with the GUI module.
class ShippedMenuSceneTest : public ::testing::Test
{
protected:
    ShippedMenuSceneTest()
    {
        // Content is copied before Start, so the files are in place when the world comes up.
        m_Gui.CopyShipped("GUI");
        m_Gui.CopyShipped("GUIReferences");
        m_Gui.CopyShipped("Scenes/zentuMenuScene.json");
        m_Gui.Start();
    }

    tests::CapturedLog m_Log;
    tests::GuiTestWorld m_Gui;
};

TEST_F(ShippedMenuSceneTest, MenuShowsItsScreenAtStartMakesTheConfirmDialogAndResetsTheModuleWhenItUnloads)
{
    engine::Scene* scene = m_Gui.World().Scenes().LoadNow("zentuMenuScene");
    ASSERT_NE(scene, nullptr);
    m_Gui.Step();
    ASSERT_TRUE(m_Gui.StepUntilIdle());

    zentu::GUIModule& module = m_Gui.Module();
    // Idle alone does not prove that a screen is showing: after the unload below the module is
    // idle with no current screen. Hence the separate check, fatal because the next line
    // dereferences the pointer.
    ASSERT_NE(module.currentScreen(), nullptr);
    EXPECT_EQ(module.currentScreen()->Owner().Name(), "MissionScreen");
    EXPECT_TRUE(m_Log.Contains(engine::LogLevel::Log,
                               "starte machine changed to state: ShowingScreenState ([ShowingScreenState]: screen  => "
                               "MissionScreen)"));
    EXPECT_TRUE(m_Log.Contains(engine::LogLevel::Log, "#Animator Fade# Show completed for MissionScreen"));

    engine::Container* context = m_Gui.ContextOf(*scene);
    ASSERT_NE(context, nullptr);
    zentu::GUIMenu* menu = context->TryResolve<zentu::GUIMenu>();
    ASSERT_NE(menu, nullptr);
    zentu::ConfirmDialog* dialog = menu->GetGui<zentu::ConfirmDialog>(*context);
    ASSERT_NE(dialog, nullptr) << "made from GUIReferences/ConfirmDialog";
    module.ShowDialog(*dialog);
    ASSERT_TRUE(m_Gui.StepUntilIdle());
    EXPECT_TRUE(dialog->Owner().ActiveSelf());
    EXPECT_TRUE(m_Log.Contains(engine::LogLevel::Log, "#Animator Fade# Show completed for ConfirmDialog"));
    EXPECT_FALSE(m_Log.HasProblems());
    // Comparing with an empty list, rather than testing a flag, makes a failure print the warnings
    // themselves.
    EXPECT_EQ(m_Log.Messages(engine::LogLevel::Warning), std::vector<std::string>{}) << "the content reads cleanly";

    // The returned value is dropped on purpose, and the three frames give the unload time to
    // finish. From here on the dialog pointer must not be used, so the module's own list is asked
    // instead.
    static_cast<void>(m_Gui.World().Scenes().UnloadAsync(*scene));
    m_Gui.Step(3);
    EXPECT_TRUE(m_Log.Contains(engine::LogLevel::Log, "Destroying menu bindings"));
    EXPECT_TRUE(m_Log.Contains(engine::LogLevel::Log, "Resetting GUIModule "));
    EXPECT_TRUE(module.isInIdleState());
    EXPECT_EQ(module.currentScreen(), nullptr);
    EXPECT_TRUE(module.VisibleDialogs().empty()) << "the dialog went with its scene";
    EXPECT_FALSE(m_Log.HasProblems());
}

} // namespace
