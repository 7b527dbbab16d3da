/*
 * Runs the whole path of a failed request: real HTTP client, local server process, retry dialog,
 * touch input and a second sending. The server is told to close the first five healthcheck
 * connections, which uses up the client's attempts and brings up the dialog. A tap on its button
 * sends the request a sixth time, and that one is answered. The server's journal is the proof of
 * what was sent, so the test counts its entries before and after the tap. Setup order matters: the
 * server runs first since the game's settings need its address, then the faults, then the game.
 */
#include "gui/GUIModule.h"
#include "gui/GuiComponents.h"
#include "gui/diagnostics/LogModule.h"
#include "gui/system/ConfirmDialog.h"

#include "core/CoreComponents.h"
#include "core/LocalizationModule.h"
#include "tests/core/SkeletonTestTypes.h"
#include "tests/core/server/ServerClientTestSupport.h"
#include "tests/server/support/HttpTestClient.h"
#include "tests/server/support/ServerProcess.h"
#include "tests/support/CapturedLog.h"

#include "engine/content/ComponentRegistry.h"
#include "engine/content/Resources.h"
#include "engine/di/Binder.h"
#include "engine/input/InputScript.h"
#include "engine/object/GameObject.h"
#include "engine/object/RectTransform.h"
#include "engine/object/SceneManager.h"
#include "engine/platform/CurlHttpClient.h"
#include "engine/platform/MemoryPreferences.h"
#include "engine/ui/Label.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace
{

// The server is a separate process that answers in real time, so waits on it pass a pause as well
// as a frame limit. The limits are ceilings for a failing run; a wait ends when its condition
// holds.
constexpr int PauseMs = 1;
constexpr int AttemptsFrames = 20000;
constexpr int ReplyFrames = 5000;

// The game on the real HTTP client against the local server in test mode, with the shipped system menu over a
// core scene of the server, localization and GUI modules.
class RetryDialogServerTest : public ::testing::Test
{
protected:
    // Done here and not in a constructor because the ASSERT macros need a function they can return
    // from. When one fails, GoogleTest skips the test body, so the body may rely on the pointers
    // set below.
    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(m_Server.Start({"--db", ":memory:", "--test-mode", "--content",
                                    std::string(ZENTU_SOURCE_DIR) + "/tests/server/fixtures"},
                                   error))
            << error;
        m_Control = std::make_unique<tests::HttpTestClient>(m_Server.BaseUrl());
        // The count matches the five entries the test expects before the dialog. If the client's
        // number of attempts changes, both numbers have to change with it: fewer faults would let
        // an attempt succeed and no dialog would come.
        const tests::HttpResult added =
            m_Control->PostJson("/__test/faults", {{"action", "healthcheck"}, {"mode", "close"}, {"count", 5}});
        ASSERT_EQ(added.status, 200) << added.body;

        m_Game = std::make_unique<tests::ServerClientWorld>(m_Http, m_Preferences,
                                                            tests::ServerSettings(m_Server.BaseUrl()));
        engine::Runtime& runtime = m_Game->World().Test().GetRuntime();
        // Component and asset types are registered before the content is put to use and before any
        // scene loads, since the scenes are built from those types.
        zentu::RegisterCoreComponents(runtime.Components());
        zentu::RegisterGuiComponents(runtime.Components());
        zentu::RegisterCoreAssets(m_Resources);
        zentu::RegisterGuiAssets(m_Resources);
        static_cast<void>(runtime.UseContent(m_Resources));
        m_Game->World().Project().Bind<engine::Resources>().ToInstance(m_Resources);
        m_Game->Start([](tests::CoreSceneParts& core) {
            core.AddGameModule<zentu::LocalizationModule>("LocalizationModule");
            core.AddGameModule<zentu::GUIModule>("GUIModule");
            // The shipped system-menu scene's log viewers read the core scene's log module, as in the game.
            core.AddGameModule<zentu::LogModule>("LogModule").m_MaxLogEntryCount = 500;
        });
        m_SystemMenu = m_Game->World().Scenes().LoadNow("zentuSystemMenuScene");
        ASSERT_NE(m_SystemMenu, nullptr);
        m_Module = m_Game->World().TryResolveInCoreScene<zentu::GUIModule>();
        ASSERT_NE(m_Module, nullptr);
        m_Game->Step(30);
        // Relies on the log levels being ordered by severity, so that whatever sorts below Warning
        // is harmless. Runs before the test makes its request, so later warnings about the failed
        // connection do not count.
        for (const engine::LogEntry& entry : m_Log.Entries())
            ASSERT_LT(entry.level, engine::LogLevel::Warning) << "the shipped scene loads cleanly: " << entry.message;
    }

    // Asks the server anew on each call, through the control client and not the game's, so reading
    // the journal does not go through the client under test.
    [[nodiscard]] nlohmann::json Journal() { return m_Control->Get("/__test/journal").Json(); }

    // A tap of the first finger at the middle of the object's rect, as the headless backend plays it.
    void Tap(const engine::GameObject& object)
    {
        // Corners 0 and 2 lie diagonally opposite, so their average is the centre: (100, 40) and
        // (300, 100) give (200, 70). The object must have a RectTransform.
        const auto corners = object.GetComponent<engine::RectTransform>()->WorldCorners();
        const engine::Vector2 middle((corners[0].x + corners[2].x) * 0.5f, (corners[0].y + corners[2].y) * 0.5f);
        engine::InputScript script;
        // The finger goes down in frame 0 and up in frame 1 at the same point, which makes a tap
        // and not a drag. The three steps afterwards cover both frames and one more.
        for (int frame = 0; frame < 2; ++frame)
        {
            engine::Touch touch;
            touch.position = middle;
            touch.phase = frame == 0 ? engine::TouchPhase::Began : engine::TouchPhase::Ended;
            script.frames.push_back({frame, {touch}, {}});
        }
        m_Game->World().Test().Backend().PlayInput(script);
        m_Game->Step(3);
    }

    tests::CapturedLog m_Log;
    tests::ServerProcess m_Server;
    std::unique_ptr<tests::HttpTestClient> m_Control;
    engine::CurlHttpClient m_Http{""};
    engine::MemoryPreferences m_Preferences;
    // Handed to the runtime and bound in the project container, so it stands before m_Game and is
    // destroyed after it.
    engine::Resources m_Resources{std::filesystem::path(ZENTU_SOURCE_DIR) / "content"};
    std::unique_ptr<tests::ServerClientWorld> m_Game; // last: it pumps the client
    // Borrowed from the running game, which owns the scene and the module.
    engine::Scene* m_SystemMenu = nullptr;
    zentu::GUIModule* m_Module = nullptr;
};

TEST_F(RetryDialogServerTest, RequestFailingPastItsAttemptsShowsTheRetryDialogAndAClickOnItsButtonRetriesOnce)
{
    const auto task = m_Game->Load(tests::Probe());
    ASSERT_TRUE(m_Game->StepUntil([this] { return !m_Module->VisibleDialogs().empty(); }, AttemptsFrames, PauseMs))
        << "the retry dialog comes up";
    // The dialog is listed as visible before its showing has ended; waiting for idle makes sure
    // the tap meets a settled dialog.
    ASSERT_TRUE(m_Game->StepUntil([this] { return m_Module->isInIdleState(); }, 60));

    auto* dialog = dynamic_cast<zentu::ConfirmDialog*>(m_Module->VisibleDialogs().back());
    ASSERT_NE(dialog, nullptr);
    ASSERT_NE(dialog->Owner().Parent(), nullptr);
    EXPECT_EQ(dialog->Owner().Parent()->Name(), "SystemMenu") << "the system menu's own dialog";
    EXPECT_EQ(dialog->m_Title.Get()->Text(), "Error");
    EXPECT_EQ(dialog->m_Text.Get()->Text(), "Unable to connect to the server. Check your connection.");
    EXPECT_EQ(dialog->m_OkText.Get()->Text(), "Retry");
    EXPECT_TRUE(m_Log.Contains(engine::LogLevel::Log,
                               "starte machine changed to state: ShowDialogState (ShowDialogState)"));
    // The request is held open while the player decides, neither failed nor finished, so the retry
    // can still complete this same task.
    EXPECT_FALSE(task.IsCompleted());
    ASSERT_EQ(Journal().size(), 5u) << "nothing more is sent while the dialog is open";

    Tap(dialog->m_OkButton.Get()->Owner());
    EXPECT_TRUE(m_Log.Contains(engine::LogLevel::Log, "Ok Clicked"));
    ASSERT_TRUE(m_Game->StepUntil([&task] { return task.IsCompleted(); }, ReplyFrames, PauseMs));
    // Gives the dialog time to hide and a wrongly repeated request time to reach the journal
    // before it is counted.
    m_Game->Step(60);

    const nlohmann::json journal = Journal();
    ASSERT_EQ(journal.size(), 6u) << "sent once more, and only once: " << journal.dump();
    // Index 5 is the sixth entry, the retry. Its null fault mode shows that the five faults were
    // used up and the server handled it normally.
    EXPECT_TRUE(journal[5]["faultMode"].is_null());
    EXPECT_EQ(m_Game->Events().requestsDone, std::vector<std::string>{"healthcheck"});
    EXPECT_FALSE(dialog->Owner().ActiveSelf()) << "the dialog went";
    EXPECT_TRUE(m_Module->VisibleDialogs().empty());
}

} // namespace
