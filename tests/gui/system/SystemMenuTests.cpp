#include "gui/system/SystemMenu.h"

#include "gui/GUIModule.h"
#include "gui/GUIReference.h"
#include "gui/system/ConfirmDialog.h"
#include "gui/system/LoadingOverlay.h"
#include "gui/system/SeamlessLoadingOverlay.h"

#include "core/IConfirmationDialog.h"
#include "core/SceneEvents.h"
#include "core/server/DownloadError.h"
#include "tests/core/SkeletonTestTypes.h"
#include "tests/gui/GuiTestWorld.h"
#include "tests/support/CapturedLog.h"

#include "engine/di/Injector.h"
#include "engine/object/GameObject.h"
#include "engine/object/Scene.h"
#include "engine/object/SceneManager.h"
#include "engine/ui/Button.h"
#include "engine/ui/Label.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

// A screen's component in another scene that reaches the overlay by reference, as the end screen does.
class OverlayUser final : public engine::Component
{
    ENGINE_TYPE(OverlayUser)

public:
    void InjectDependencies(engine::Injector& injector) override
    {
        engine::Component::InjectDependencies(injector);
        injector.Call(*this, &OverlayUser::Construct);
    }

    zentu::LoadingOverlay* Overlay() { return m_Overlays.empty() ? nullptr : m_Overlays.front().Value(); }

private:
    void Construct(zentu::GUIReference<zentu::LoadingOverlay> overlay) { m_Overlays.push_back(std::move(overlay)); }

    std::vector<zentu::GUIReference<zentu::LoadingOverlay>> m_Overlays;
};

// The shipped system-menu scene over a core scene with the GUI module.
class SystemMenuTest : public ::testing::Test
{
protected:
    SystemMenuTest()
    {
        m_Gui.CopyShipped("GUI");
        m_Gui.CopyShipped("GUIReferences");
        m_Gui.CopyShipped("Localizations/en.txt");
        m_Gui.CopyShipped("Scenes/zentuSystemMenuScene.json");
        m_Gui.Start();
        m_Scene = m_Gui.World().Scenes().LoadNow("zentuSystemMenuScene");
        if (m_Scene == nullptr)
            throw std::logic_error("the shipped system-menu scene did not load");
        m_Gui.Step();
        m_Gui.StepUntilIdle();
        m_Menu = m_Gui.ContextOf(*m_Scene)->TryResolve<zentu::GUIMenu>();
        m_Dialog = m_Gui.ContextOf(*m_Scene)->TryResolve<zentu::ConfirmDialog>();
        m_Overlay = m_Gui.ContextOf(*m_Scene)->TryResolve<zentu::LoadingOverlay>();
        if (m_Menu == nullptr || m_Dialog == nullptr || m_Overlay == nullptr)
            throw std::logic_error("the system menu's windows are not bound");
    }

    // Presses the dialog's Ok once it is shown, and waits until it has gone.
    void PressOk()
    {
        ASSERT_TRUE(m_Gui.World().StepUntil([this] { return !m_Gui.Module().VisibleDialogs().empty(); }, 10));
        ASSERT_TRUE(m_Gui.StepUntilIdle());
        ASSERT_TRUE(m_Dialog->m_OkButton.Get()->Click());
        ASSERT_TRUE(m_Gui.StepUntilIdle());
        m_Gui.Step();
    }

    [[nodiscard]] std::string DialogText() const { return m_Dialog->m_Text.Get()->Text(); }

    tests::CapturedLog m_Log;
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

    m_Gui.World().Hub().Publish(first);
    m_Gui.World().Hub().Publish(second);
    PressOk();
    EXPECT_EQ(retried, std::vector<std::string>{"first"});

    ASSERT_TRUE(m_Gui.World().StepUntil([this] { return !m_Gui.Module().VisibleDialogs().empty(); }, 10))
        << "the second error comes up once the first dialog has gone";
    EXPECT_EQ(DialogText(), "Unable to connect to the server. Check your connection.");
    EXPECT_EQ(m_Dialog->m_Title.Get()->Text(), "Error");
    EXPECT_EQ(m_Dialog->m_OkText.Get()->Text(), "Retry");
    PressOk();
    EXPECT_EQ(retried, (std::vector<std::string>{"first", "second"}));
    m_Gui.Step(5);
    EXPECT_TRUE(m_Gui.Module().VisibleDialogs().empty());
    EXPECT_EQ(retried.size(), 2u) << "each request is retried once";
}

TEST_F(SystemMenuTest, ServerTextIsShownAsPlainTextLineBreaksIncluded)
{
    m_Gui.World().Hub().Publish(zentu::DownloadError("<b>Maintenance</b> until 10:00\n\n/1-0-0/login"));
    ASSERT_TRUE(m_Gui.World().StepUntil([this] { return !m_Gui.Module().VisibleDialogs().empty(); }, 10));
    EXPECT_EQ(DialogText(), engine::EscapeRichText("<b>Maintenance</b> until 10:00\n\n/1-0-0/login"));
    EXPECT_EQ(DialogText().find("<b>"), std::string::npos) << "outside text is never read as markup";
}

TEST_F(SystemMenuTest, CoreConfirmationsWaitTheirTurnBehindTheErrors)
{
    auto* confirmations = m_Gui.World().TryResolveInCoreScene<zentu::IConfirmationDialog>();
    ASSERT_EQ(confirmations, static_cast<zentu::IConfirmationDialog*>(static_cast<zentu::SystemMenu*>(m_Menu)))
        << "the system menu serves the core's confirmations";
    std::vector<std::string> heard;
    zentu::DownloadError error("Server busy");
    error.retried().Add([&heard] { heard.push_back("retry"); });
    m_Gui.World().Hub().Publish(error);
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

    m_Gui.World().Hub().Publish(zentu::SceneLoadProgressEvent("zentuMenuScene", 0.456f));
    EXPECT_EQ(m_Overlay->m_ProgressText.Get()->Text(), "45.6%");

    m_Overlay->Hide();
    m_Gui.Step(20);
    ASSERT_FALSE(m_Overlay->IsActiveAndEnabled());
    m_Log.Clear();
    m_Gui.World().Hub().Publish(zentu::SceneLoadingStartedEvent("zentuMenuScene"));
    m_Gui.World().Hub().Publish(zentu::SceneLoadProgressEvent("zentuMenuScene", 0.5f));
    EXPECT_FALSE(m_Overlay->IsActiveAndEnabled());
    EXPECT_FALSE(m_Log.HasProblems()) << "a menu load with the overlay down changes nothing";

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
        user = &menu.root->CreateChild("EndScreen").AddComponent<OverlayUser>();
    });
    m_Gui.Step();
    ASSERT_NE(user, nullptr);
    EXPECT_EQ(user->Overlay(), m_Overlay) << "the system menu's overlay, not a copy of the menu's own";
    EXPECT_FALSE(m_Log.ContainsError("Cant find LoadingOverlay"));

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
    m_Gui.World().Test().GetTime().SetTimeScale(0.0f);
    m_Gui.World().Test().Advance(0.25);
    EXPECT_NEAR(seamless->Angle(), 90.0f, 8.0f) << "a quarter turn in a quarter second, paused or not";

    static_cast<zentu::SystemMenu*>(m_Menu)->OnEndGameProcessed();
    m_Gui.Step(2);
    EXPECT_FALSE(seamless->Owner().ActiveSelf());
}

} // namespace
