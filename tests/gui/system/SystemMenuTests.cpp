/*
 * Tests the shipped system menu as the place where the rest of the game shows its errors,
 * confirmations and loading overlays. Most tests publish an event on the world's hub, or call an
 * interface resolved from the core scene, then step frames and read the dialog or overlay. Errors
 * and confirmations share one dialog and queue for it, so each must be closed before the next
 * appears. The overlays are found from other scenes through the core scene. The start-up answer
 * has to be bound before the menu scene loads, because the overlay's first title depends on it.
 */
#include "gui/system/SystemMenu.h"

#include "gui/GUIModule.h"
#include "gui/GUIReference.h"
#include "gui/system/ConfirmDialog.h"
#include "gui/system/LoadingOverlay.h"
#include "gui/system/SeamlessLoadingOverlay.h"

#include "core/EndGameProcessed.h"
#include "core/IConfirmationDialog.h"
#include "core/IStartUpState.h"
#include "core/MissionLoadingStarted.h"
#include "core/SceneEvents.h"
#include "core/server/DownloadError.h"
#include "tests/core/SkeletonTestTypes.h"
#include "tests/gui/GuiTestWorld.h"
#include "tests/support/CapturedLog.h"

#include "engine/di/Binder.h"
#include "engine/di/Container.h"
#include "engine/di/Injector.h"
#include "engine/object/GameObject.h"
#include "engine/object/Scene.h"
#include "engine/object/SceneManager.h"
#include "engine/ui/Button.h"
#include "engine/ui/Label.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace
{

// A screen's component in another scene that reaches the overlay by reference, as the end screen does.
class OverlayUser final : public engine::Component
{
    ENGINE_TYPE(OverlayUser)

public:
    // The base class injects first, then the injector resolves Construct's parameter and calls it,
    // which is the point where the overlay reference arrives.
    void InjectDependencies(engine::Injector& injector) override
    {
        engine::Component::InjectDependencies(injector);
        injector.Call(*this, &OverlayUser::Construct);
    }

    // Null until injection has run; after that it gives what the reference resolves to.
    zentu::LoadingOverlay* Overlay() { return m_Overlays.empty() ? nullptr : m_Overlays.front().Value(); }

private:
    void Construct(zentu::GUIReference<zentu::LoadingOverlay> overlay) { m_Overlays.push_back(std::move(overlay)); }

    // Used as an optional value: empty means not injected yet.
    std::vector<zentu::GUIReference<zentu::LoadingOverlay>> m_Overlays;
};

// The launcher's answer, fixed by the test.
class FixedStartUp final : public zentu::IStartUpState
{
public:
    [[nodiscard]] bool isFirstStartUp() const override { return first; }

    bool first = false;
};

// The shipped system-menu scene over a core scene with the GUI module; with a start-up answer, something above the
// system menu's context gives it, as the game launcher does.
class SystemMenuTest : public ::testing::Test
{
protected:
    explicit SystemMenuTest(std::optional<bool> firstStartUp = std::nullopt)
    {
        m_Gui.CopyShipped("GUI");
        m_Gui.CopyShipped("GUIReferences");
        m_Gui.CopyShipped("Localizations/en.txt");
        m_Gui.CopyShipped("Scenes/zentuSystemMenuScene.json");
        m_Gui.Start();
        // Tests whether an answer was given, not what it is. With false the interface is still
        // bound and answers "not the first"; only nullopt leaves it unbound.
        if (firstStartUp)
        {
            m_StartUp.first = *firstStartUp;
            m_Gui.World().Project().Bind<zentu::IStartUpState>().ToInstance(m_StartUp);
        }
        // Everything above must be in place by now, as the menu picks its title while starting up.
        m_Scene = m_Gui.World().Scenes().LoadNow("zentuSystemMenuScene");
        if (m_Scene == nullptr)
            throw std::logic_error("the shipped system-menu scene did not load");
        m_Gui.Step();
        m_Gui.StepUntilIdle();
        m_Menu = m_Gui.ContextOf(*m_Scene)->TryResolve<zentu::GUIMenu>();
        m_Dialog = m_Gui.ContextOf(*m_Scene)->TryResolve<zentu::ConfirmDialog>();
        m_Overlay = m_Gui.ContextOf(*m_Scene)->TryResolve<zentu::LoadingOverlay>();
        // The tests use these pointers unchecked, so a missing window stops the test here. It
        // throws because ASSERT cannot return from a constructor.
        if (m_Menu == nullptr || m_Dialog == nullptr || m_Overlay == nullptr)
            throw std::logic_error("the system menu's windows are not bound");
    }

    // Presses the dialog's Ok once it is shown, and waits until it has gone.
    void PressOk()
    {
        // First the dialog has to be listed, then its showing has to end, and only then is the
        // click made; the second idle wait covers the hide. A failed ASSERT leaves only this
        // helper.
        ASSERT_TRUE(m_Gui.World().StepUntil([this] { return !m_Gui.Module().VisibleDialogs().empty(); }, 10));
        ASSERT_TRUE(m_Gui.StepUntilIdle());
        ASSERT_TRUE(m_Dialog->m_OkButton.Get()->Click());
        ASSERT_TRUE(m_Gui.StepUntilIdle());
        m_Gui.Step();
    }

    [[nodiscard]] std::string DialogText() const { return m_Dialog->m_Text.Get()->Text(); }
    [[nodiscard]] std::string OverlayTitle() const { return m_Overlay->m_MiddleText.Get()->Text(); }

    tests::CapturedLog m_Log;
    FixedStartUp m_StartUp; // outlives the world that gives it
    tests::GuiTestWorld m_Gui;
    engine::Scene* m_Scene = nullptr;
    zentu::GUIMenu* m_Menu = nullptr;
    zentu::ConfirmDialog* m_Dialog = nullptr;
    zentu::LoadingOverlay* m_Overlay = nullptr;
};

TEST_F(SystemMenuTest, FailedRequestsReachThePlayerOneDialogAtATimeInOrderAndEachPressRetriesItsOwn)
{
    std::vector<std::string> retried;
    zentu::DownloadError first("Client-Server error.\nReason =  refused !");
    zentu::DownloadError second("Unknown Error (curl 7: could not connect)");
    first.retried().Add([&retried] { retried.push_back("first"); });
    second.retried().Add([&retried] { retried.push_back("second"); });

    // Both errors are published before a frame runs, so the second arrives while the first is
    // still waiting to be shown or answered. It must be kept, not dropped and not written over the
    // first.
    m_Gui.World().Hub().Publish(first);
    m_Gui.World().Hub().Publish(second);
    PressOk();
    EXPECT_EQ(retried, std::vector<std::string>{"first"});

    ASSERT_TRUE(m_Gui.World().StepUntil([this] { return !m_Gui.Module().VisibleDialogs().empty(); }, 10))
        << "the second error comes up once the first dialog has gone";
    // The raw curl text is not shown; the player gets a general sentence about the connection.
    EXPECT_EQ(DialogText(), "Unable to connect to the server. Check your connection.");
    EXPECT_EQ(m_Dialog->m_Title.Get()->Text(), "Error");
    EXPECT_EQ(m_Dialog->m_OkText.Get()->Text(), "Retry");
    PressOk();
    EXPECT_EQ(retried, (std::vector<std::string>{"first", "second"}));
    // Further frames would bring up a dialog that was queued twice.
    m_Gui.Step(5);
    EXPECT_TRUE(m_Gui.Module().VisibleDialogs().empty());
    EXPECT_EQ(retried.size(), 2u) << "each request is retried once";
}

TEST_F(SystemMenuTest, ServerTextIsShownAsPlainTextLineBreaksIncluded)
{
    // Text that is not a known connection failure reaches the player as the server sent it, so its
    // tags must be escaped. The comparison with the escaped string also proves that both line
    // breaks and the path survive.
    m_Gui.World().Hub().Publish(zentu::DownloadError("<b>Maintenance</b> until 10:00\n\n/1-0-0/login"));
    ASSERT_TRUE(m_Gui.World().StepUntil([this] { return !m_Gui.Module().VisibleDialogs().empty(); }, 10));
    EXPECT_EQ(DialogText(), engine::EscapeRichText("<b>Maintenance</b> until 10:00\n\n/1-0-0/login"));
    EXPECT_EQ(DialogText().find("<b>"), std::string::npos) << "outside text is never read as markup";
}

TEST_F(SystemMenuTest, CoreConfirmationsWaitTheirTurnBehindTheErrors)
{
    auto* confirmations = m_Gui.World().TryResolveInCoreScene<zentu::IConfirmationDialog>();
    // The first cast goes down from GUIMenu to SystemMenu, the second up to the interface. The
    // address of an interface base can differ from that of the object, so both sides are brought
    // to the same type before comparing.
    ASSERT_EQ(confirmations, static_cast<zentu::IConfirmationDialog*>(static_cast<zentu::SystemMenu*>(m_Menu)))
        << "the system menu serves the core's confirmations";
    std::vector<std::string> heard;
    zentu::DownloadError error("Server busy");
    error.retried().Add([&heard] { heard.push_back("retry"); });
    m_Gui.World().Hub().Publish(error);
    // Asked for right after the error and before any frame, so the order heard at the end shows
    // that both kinds pass through one queue.
    confirmations->ShowOneButton({"Download", "There was a problem downloading game data.", "Retry",
                                  [&heard] { heard.push_back("download"); }});

    PressOk();
    PressOk();
    EXPECT_EQ(heard, (std::vector<std::string>{"retry", "download"}));
}

TEST_F(SystemMenuTest, LoadingOverlayIsUpFromTheStartAndFollowsTheSceneLoads)
{
    EXPECT_TRUE(m_Overlay->IsActiveAndEnabled());
    EXPECT_EQ(m_Overlay->m_MiddleText.Get()->Text(), "Loading menu");
    EXPECT_TRUE(m_Log.Contains(engine::LogLevel::Log, "#Loading# Show overlay \"Loading menu\""));

    // The fraction is shown as a percentage with one decimal: 0.456 becomes 45.6%.
    m_Gui.World().Hub().Publish(zentu::SceneLoadProgressEvent("zentuMenuScene", 0.456f));
    EXPECT_EQ(m_Overlay->m_ProgressText.Get()->Text(), "45.6%");

    m_Overlay->Hide();
    // Hiding takes some frames, so the overlay is still active right after Hide; the ASSERT below
    // confirms that 20 were enough.
    m_Gui.Step(20);
    ASSERT_FALSE(m_Overlay->IsActiveAndEnabled());
    // Drops what was logged during start-up, so the check below speaks only of the menu load.
    m_Log.Clear();
    m_Gui.World().Hub().Publish(zentu::SceneLoadingStartedEvent("zentuMenuScene"));
    m_Gui.World().Hub().Publish(zentu::SceneLoadProgressEvent("zentuMenuScene", 0.5f));
    EXPECT_FALSE(m_Overlay->IsActiveAndEnabled());
    EXPECT_FALSE(m_Log.HasProblems()) << "a menu load with the overlay down changes nothing";

    // Unlike a menu load, a game scene that starts loading with the overlay down is reported as an
    // error, yet the overlay still comes up with the scene's name, so the load stays covered.
    m_Gui.World().Hub().Publish(zentu::SceneLoadingStartedEvent("zentuGameScene"));
    EXPECT_TRUE(m_Log.ContainsError("#Loading# Shouldn't be called here. zentuGameScene"));
    EXPECT_TRUE(m_Overlay->Owner().ActiveSelf());
    EXPECT_EQ(m_Overlay->m_MiddleText.Get()->Text(), "Loading zentuGameScene");
}

TEST_F(SystemMenuTest, EveryOtherSceneFindsTheOneOverlayAndItStaysUpAcrossTheirLoads)
{
    EXPECT_EQ(m_Gui.World().TryResolveInCoreScene<zentu::LoadingOverlay>(), m_Overlay);
    EXPECT_NE(m_Gui.World().TryResolveInCoreScene<zentu::SeamlessLoadingOverlay>(), nullptr);

    OverlayUser* user = nullptr;
    engine::Scene& other = m_Gui.LoadMenuScene("zentuMenuScene", [&user](tests::MenuParts& menu) {
        // Runs while the scene is being built, so the component is there when the scene's
        // injection reaches it.
        user = &menu.root->CreateChild("EndScreen").AddComponent<OverlayUser>();
    });
    m_Gui.Step();
    ASSERT_NE(user, nullptr);
    EXPECT_EQ(user->Overlay(), m_Overlay) << "the system menu's overlay, not a copy of the menu's own";
    EXPECT_FALSE(m_Log.ContainsError("Cant find LoadingOverlay"));

    // The returned operation is not needed; the three frames that follow give the unload time to
    // run.
    static_cast<void>(m_Gui.World().Scenes().UnloadAsync(other));
    m_Gui.Step(3);
    EXPECT_TRUE(m_Overlay->IsActiveAndEnabled()) << "the overlay covers the change of scenes";
    EXPECT_EQ(m_Gui.World().TryResolveInCoreScene<zentu::LoadingOverlay>(), m_Overlay);
}

TEST_F(SystemMenuTest, SeamlessOverlayTurnsAFullCircleASecondWhileTheGameIsPausedAndGoesWhenTheMissionEnds)
{
    auto* seamless = m_Gui.World().TryResolveInCoreScene<zentu::SeamlessLoadingOverlay>();
    ASSERT_NE(seamless, nullptr);
    seamless->Show();
    // With a time scale of 0 scaled time stands still, so an overlay that turned by scaled time
    // would stay at angle 0.
    m_Gui.World().Test().GetTime().SetTimeScale(0.0f);
    m_Gui.World().Test().Advance(0.25);
    // A full circle a second makes 0.25 s equal 360 * 0.25 = 90 degrees. The tolerance of 8
    // degrees is about 22 ms of turning, which leaves room for where the frames fall.
    EXPECT_NEAR(seamless->Angle(), 90.0f, 8.0f) << "a quarter turn in a quarter second, paused or not";

    EXPECT_TRUE(seamless->Owner().ActiveSelf());

    m_Gui.World().Hub().Publish(zentu::EndGameProcessed());
    m_Gui.Step(2);
    EXPECT_FALSE(seamless->Owner().ActiveSelf());
}

TEST_F(SystemMenuTest, AMissionStartShowsTheLoadingOverlayTitledWithItsNumber)
{
    // The overlay is up from the start, so it has to go down first; otherwise the event's effect
    // could not be told from the initial state.
    m_Overlay->Hide();
    m_Gui.Step(20);
    ASSERT_FALSE(m_Overlay->IsActiveAndEnabled());

    m_Gui.World().Hub().Publish(zentu::MissionLoadingStarted(12));
    EXPECT_TRUE(m_Overlay->Owner().ActiveSelf());
    // The first check ties the title to its localization key, the second to the English text, so a
    // key that is missing or wrongly formatted cannot pass by being wrong on both sides.
    EXPECT_EQ(OverlayTitle(), m_Gui.Localization().LocalizeFormat("ID_LoadingMissionX", {12}));
    EXPECT_EQ(OverlayTitle(), "Loading mission 12");
}

struct StartUpCase
{
    const char* name;
    std::optional<bool> firstStartUp; // none: nothing answers
    const char* key;

    // GoogleTest finds this by argument lookup and prints the case's name in its messages instead
    // of the raw bytes of the struct.
    friend void PrintTo(const StartUpCase& tested, std::ostream* out) { *out << tested.name; }
};

class SystemMenuStartUpTest : public SystemMenuTest, public ::testing::WithParamInterface<StartUpCase>
{
protected:
    // The base fixture loads the scene in its constructor, so the parameter has to be passed in
    // there; setting it in SetUp would be too late. GetParam is static, so it may be called before
    // the bases are built.
    SystemMenuStartUpTest()
        : SystemMenuTest(GetParam().firstStartUp)
    {
    }
};

TEST_P(SystemMenuStartUpTest, TheStartUpTitleSaysWhetherThisIsTheFirstStartUp)
{
    EXPECT_TRUE(m_Overlay->IsActiveAndEnabled());
    EXPECT_EQ(OverlayTitle(), m_Gui.Localization().Localize(GetParam().key));
    EXPECT_FALSE(m_Log.HasProblems());
}

// With nothing bound the title is the same as for a later start; only a definite "first" gives the
// other key.
INSTANTIATE_TEST_SUITE_P(Starts, SystemMenuStartUpTest,
                         ::testing::Values(StartUpCase{"FirstStartUp", true, "ID_Loading"},
                                           StartUpCase{"LaterStartUp", false, "ID_LoadingMenu"},
                                           StartUpCase{"NoLauncher", std::nullopt, "ID_LoadingMenu"}),
                         [](const ::testing::TestParamInfo<StartUpCase>& tested) {
                             // Becomes the last part of the test's name, so the case names must be
                             // unique and made of letters and digits.
                             return std::string(tested.param.name);
                         });

} // namespace
