/*
 * Plays the shipped demo scenes with simulated key presses and checks the screens, the scene
 * changes and the events they publish. The fixture copies the content, starts the world, registers
 * the demo components and records each scene event as its type name followed by the scene name.
 * Tests then press keys or advance time until a condition holds, and read the recorded events and
 * the log. The last test stands apart: it uses a bare core world to look at one module.
 */
#include "gui/GUIModule.h"
#include "gui/GUIScreen.h"
#include "gui/demo/DemoComponents.h"
#include "gui/demo/DemoSceneComponents.h"
#include "gui/demo/DemoScreens.h"

#include "core/SceneEvents.h"
#include "core/SceneLoader.h"

#include "tests/core/CoreTestWorld.h"
#include "tests/core/SkeletonTestTypes.h"
#include "tests/gui/GuiTestWorld.h"
#include "tests/support/CapturedLog.h"

#include "engine/di/Binder.h"
#include "engine/input/InputScript.h"
#include "engine/object/GameObject.h"
#include "engine/object/Scene.h"
#include "engine/object/SceneManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace
{

// The shipped demo scenes over a core scene with the GUI module; the project has the scene loader.
class DemoScenesTest : public ::testing::Test
{
protected:
    DemoScenesTest()
    {
        const std::filesystem::path shipped = std::filesystem::path(ZENTU_SOURCE_DIR) / "content";
        // Each folder is walked recursively, but paths are kept relative to the content root, so a
        // file lands under the same name in the test world as in the project.
        for (const char* folder : {"GUI", "GUIReferences", "Scenes/Demo"})
        {
            for (const auto& entry : std::filesystem::recursive_directory_iterator(shipped / folder))
            {
                if (entry.is_regular_file())
                    Copy(shipped, std::filesystem::relative(entry.path(), shipped));
            }
        }
        m_Gui.Start();
        // The demo types must be registered before a test loads a scene that contains them. The
        // subscription follows, so events published during Start are not recorded.
        zentu::RegisterGuiDemoComponents(m_Gui.World().Test().GetRuntime().Components());
        m_Events = m_Gui.World().Hub().GetEvent<zentu::SceneEvent>().Subscribe([this](const zentu::SceneEvent& event) {
            m_SceneEvents.push_back(std::string(event.TypeName()) + " " + event.sceneName);
        });
    }

    void Copy(const std::filesystem::path& shipped, const std::filesystem::path& name)
    {
        std::ifstream in(shipped / name);
        std::stringstream text;
        text << in.rdbuf();
        // The generic form keeps forward slashes in the name on each platform.
        m_Gui.WriteContent(name.generic_string(), text.str());
    }

    engine::SceneManager& Scenes() { return m_Gui.World().Scenes(); }

    // Presses the key in the next frame read, then steps until the condition holds.
    bool Press(engine::KeyCode key, const std::function<bool()>& until, int maxFrames = 120)
    {
        // The script holds one frame with the key in it. The result is false when the condition
        // does not hold within maxFrames, so a test can also use it to show that a key has no
        // effect.
        engine::InputScript script;
        script.frames.push_back({.frame = 0, .touches = {}, .keys = {key}});
        m_Gui.World().Test().Backend().PlayInput(std::move(script));
        return m_Gui.World().StepUntil(until, maxFrames);
    }

    [[nodiscard]] std::string CurrentScreen() const
    {
        const zentu::GUIScreen* screen = m_Gui.Module().currentScreen();
        return screen != nullptr ? screen->Owner().Name() : "none";
    }

    tests::CapturedLog m_Log;
    tests::GuiTestWorld m_Gui;
    std::vector<std::string> m_SceneEvents;
    // Declared last and so destroyed first, while the list its callback writes to and the world
    // are still there.
    engine::Subscription m_Events;
};

TEST_F(DemoScenesTest, KeysSwitchTheScreensAndTheScenesBackAndForth)
{
    ASSERT_NE(Scenes().LoadNow("DemoStart"), nullptr);
    // All three conditions are needed: the scene can be loaded before its screen is up, and the
    // module can be idle with no screen at all.
    ASSERT_TRUE(m_Gui.World().StepUntil(
        [this] { return Scenes().IsLoaded("Scene1") && m_Gui.Module().isInIdleState() && CurrentScreen() != "none"; },
        120));
    EXPECT_EQ(CurrentScreen(), "GuiScreen1") << "OpenScreen shows the first screen at its start";
    EXPECT_NE(zentu::SceneLoadingTest::sceneLoaderStatic.Get(), nullptr);

    ASSERT_TRUE(Press(engine::KeyCode::X, [this] { return CurrentScreen() == "GuiScreen2"; }));
    // Each switch is left to finish before the next key, so that no press arrives in the middle of
    // a transition.
    ASSERT_TRUE(m_Gui.StepUntilIdle());
    ASSERT_TRUE(Press(engine::KeyCode::Y, [this] { return CurrentScreen() == "GuiScreen1"; }));
    // Ten frames are enough here because the press is expected to fail, and a longer wait would
    // only slow the test.
    ASSERT_TRUE(m_Gui.StepUntilIdle());
    // Y means nothing to the first screen, X nothing to the second: the hidden screen hears no key.
    ASSERT_FALSE(Press(engine::KeyCode::Y, [this] { return CurrentScreen() != "GuiScreen1"; }, 10));

    // Cleared so that front() is the first event caused by this key press. The wait asks for the
    // new scene to be loaded and the old one to be gone, since either alone could hold during the
    // change.
    m_SceneEvents.clear();
    ASSERT_TRUE(Press(engine::KeyCode::A, [this] { return Scenes().IsLoaded("Scene2") && !Scenes().IsLoaded("Scene1"); }));
    m_Gui.Step(3);
    ASSERT_FALSE(m_SceneEvents.empty());
    EXPECT_EQ(m_SceneEvents.front(), "SceneDestroyedEvent Scene1") << "the screen's scene goes before the next loads";
    EXPECT_EQ(std::count(m_SceneEvents.begin(), m_SceneEvents.end(), "SceneLoadedEvent Scene2"), 1);

    m_SceneEvents.clear();
    ASSERT_TRUE(Press(engine::KeyCode::A, [this] { return Scenes().IsLoaded("Scene1") && !Scenes().IsLoaded("Scene2"); }));
    EXPECT_EQ(m_SceneEvents.front(), "SceneDestroyedEvent Scene2");
    EXPECT_EQ(m_Log.Messages(engine::LogLevel::Error), std::vector<std::string>{});
    EXPECT_FALSE(m_Log.HasProblems());
}

// The two advances straddle the five seconds: at 4.9 s the manager has started but is not done,
// and at 5.1 s it is. The scene's own initialized event has to wait for it and is checked two
// frames later.
TEST_F(DemoScenesTest, TheSlowManagerHoldsTheScenesStartForItsFiveSeconds)
{
    ASSERT_NE(Scenes().LoadNow("Scene1"), nullptr);
    const auto initialized = [this] {
        return std::find(m_SceneEvents.begin(), m_SceneEvents.end(), "SceneInitializedEvent Scene1") !=
               m_SceneEvents.end();
    };
    m_Gui.World().Test().Advance(4.9);
    EXPECT_TRUE(m_Log.ContainsWarning("Init Scene1 (TestGameManager3) started."));
    EXPECT_FALSE(m_Log.Contains(engine::LogLevel::Log, "Init Scene1 (TestGameManager3) DONE."));
    EXPECT_FALSE(initialized());

    m_Gui.World().Test().Advance(0.2);
    EXPECT_TRUE(m_Log.Contains(engine::LogLevel::Log, "Init Scene1 (TestGameManager3) DONE."));
    m_Gui.Step(2);
    EXPECT_TRUE(initialized());
}

// Two more scene events are published after the core scene's own, and neither may add a line.
// Filtering by prefix keeps other log output out of the comparison, so the list holds just the
// module's messages.
TEST(DemoTestModule, LogsOnlyTheFirstSceneEventAfterItsStart)
{
    tests::CapturedLog log;
    tests::CoreTestWorld world;
    zentu::RegisterGuiDemoComponents(world.Test().GetRuntime().Components());
    tests::LoadCoreScene(world, [](tests::CoreSceneParts& core) { core.AddGameModule<zentu::TestModule>("TestModule"); });
    // The core scene's own start is the first scene event the module hears.
    world.Step();

    world.Hub().Publish(zentu::SceneLoadedEvent("Scene1"));
    world.Hub().Publish(zentu::SceneDestroyedEvent("Scene1"));

    std::vector<std::string> lines;
    for (const std::string& message : log.Messages(engine::LogLevel::Log))
    {
        if (message.starts_with("Scene was loaded: "))
            lines.push_back(message);
    }
    EXPECT_EQ(lines, (std::vector<std::string>{"Scene was loaded: zentuCoreScene SceneInitializedEvent"}));
}

} // namespace
