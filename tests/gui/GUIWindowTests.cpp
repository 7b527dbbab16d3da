/*
 * Checks window behaviour without a GUI module: how often the initialize hooks run, where a new
 * widget lands among its siblings, which canvases the rendering calls reach, and what path a
 * window type's resource gets. The dialog tests build their window in a bare test scene with an
 * animator that finishes within the call, so counters and flags can be read straight after Show or
 * Hide. The placement cases are data: strings describe a parent's children in order, and one test
 * body turns them into components before it asks for the sibling index.
 */
#include "gui/GUIDialog.h"
#include "gui/GUIResource.h"
#include "gui/GUIScreen.h"
#include "gui/GUIWidget.h"
#include "gui/animators/GUIAnimator.h"
#include "gui/system/ConfirmDialog.h"

#include "tests/gui/GuiTestWorld.h"
#include "tests/support/TestScene.h"

#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"
#include "engine/ui/Canvas.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

// Shows and hides at once, counting the requests.
class CountingAnimator final : public zentu::GUIAnimator
{
    ENGINE_TYPE(CountingAnimator)

public:
    int shows = 0;

    // Not busy at any time, so nothing that waits for the animator is held up for a frame.
    [[nodiscard]] bool isBusy() const override { return false; }
    void AnimateShow() override
    {
        ++shows;
        Owner().SetActive(true);
    }
    void AnimateHide() override { Owner().SetActive(false); }
};

class WindowModelTest : public ::testing::Test
{
protected:
    // The active flag is set before the components go on, so an inactive start has no moment with
    // an active dialog. m_Animator follows the dialog added last, and its count starts at zero
    // again.
    tests::MissionDialog& AddDialog(bool active)
    {
        engine::GameObject& object = m_Scene.Spawn("MissionDialog");
        object.SetActive(active);
        m_Animator = &object.AddComponent<CountingAnimator>();
        auto& dialog = object.AddComponent<tests::MissionDialog>();
        dialog.windowAnimator = engine::Handle<zentu::GUIAnimator>(*m_Animator);
        return dialog;
    }

    tests::TestScene m_Scene;
    CountingAnimator* m_Animator = nullptr;
};

TEST_F(WindowModelTest, EveryShowInitializesOnceWhetherTheWindowWasActiveOrNot)
{
    for (const bool startsActive : {true, false})
    {
        SCOPED_TRACE(startsActive ? "window starts active" : "window starts inactive");
        tests::MissionDialog& dialog = AddDialog(startsActive);
        m_Scene.Step();
        // An active start has been initialized once by the end of the first frame, so the explicit
        // Show takes the count from 1 to 2; an inactive start goes from 0 to 1.
        const int initializedAtStart = startsActive ? 1 : 0;
        EXPECT_EQ(dialog.journal.firstInitialize, initializedAtStart) << "an active window is set up as it is enabled";
        EXPECT_EQ(dialog.journal.initialize, initializedAtStart);

        dialog.Show();
        // One in both passes: becoming active at the start does not go through the animator, while
        // Show does even if the window is already active.
        EXPECT_EQ(m_Animator->shows, 1);
        EXPECT_EQ(dialog.journal.initialize, initializedAtStart + 1);

        for (int round = 0; round < 3; ++round)
        {
            dialog.Hide();
            m_Scene.Step();
            dialog.Show();
            m_Scene.Step();
        }
        EXPECT_EQ(dialog.journal.firstInitialize, 1) << "set up once per window object";
        // The first Show and the three rounds add four, which makes 5 for an active start and 4
        // for an inactive one.
        EXPECT_EQ(dialog.journal.initialize, initializedAtStart + 4);
        dialog.Owner().Destroy();
        m_Scene.Step();
    }
}

struct PlacementCase
{
    const char* name;
    // First child first. Another word, such as "plain", gives a child without a window component.
    std::vector<std::string> siblings; // "screen", "dialog", "widget<order>"
    int newOrder;
    std::size_t expectedIndex;
};

class WidgetPlacementTest : public ::testing::TestWithParam<PlacementCase>
{
protected:
    tests::TestScene m_Scene;
};

TEST_P(WidgetPlacementTest, NewWidgetGoesAboveTheScreensAndLowerWidgetsAndBelowTheDialogs)
{
    const PlacementCase& c = GetParam();
    engine::GameObject& menu = m_Scene.Spawn("Menu");
    for (const std::string& kind : c.siblings)
    {
        engine::GameObject& child = menu.CreateChild(kind);
        // The digits after the six letters of "widget" are the order, so "widget5" gets order 5.
        if (kind == "screen")
            child.AddComponent<tests::MissionScreen>();
        else if (kind == "dialog")
            child.AddComponent<tests::MissionDialog>();
        else if (kind.starts_with("widget"))
            child.AddComponent<tests::FooterWidget>().m_WidgetOrder = std::stoi(kind.substr(6));
    }
    // Created last, so it starts behind its siblings: at index 5 when there are five of them.
    engine::GameObject& added = menu.CreateChild("new");
    auto& widget = added.AddComponent<tests::HeaderWidget>();
    widget.m_WidgetOrder = c.newOrder;

    widget.SetAsCorrectSibling();
    EXPECT_EQ(added.GetTransform().SiblingIndex(), c.expectedIndex);
}

// In the first two cases widget1 is at 2, widget5 at 3 and the dialog at 4. Order 3 passes only
// widget1 and lands at 3; order 7 passes both and lands at 4, pushing the dialog to 5. Among equal
// orders the new widget goes in front.
INSTANTIATE_TEST_SUITE_P(
    Layers, WidgetPlacementTest,
    ::testing::Values(
        PlacementCase{"BetweenLowerAndHigherWidgets", {"screen", "screen", "widget1", "widget5", "dialog"}, 3, 3},
        PlacementCase{"JustBelowTheFirstDialog", {"screen", "screen", "widget1", "widget5", "dialog"}, 7, 4},
        PlacementCase{"BelowOlderWidgetsOfItsOrder", {"screen", "widget3", "widget3"}, 3, 1},
        PlacementCase{"FirstWithNothingBeforeIt", {"dialog", "plain", "screen"}, 2, 0},
        PlacementCase{"PlainObjectsDoNotCount", {"plain", "screen", "plain"}, 2, 2}),
    [](const ::testing::TestParamInfo<PlacementCase>& testCase) { return std::string(testCase.param.name); });

TEST_F(WindowModelTest, StopRenderingDisablesEveryCanvasBelowTheDialogAndResumeEnablesThemInactiveOnesIncluded)
{
    tests::MissionDialog& dialog = AddDialog(true);
    engine::GameObject& look = dialog.Owner().CreateChild("Look");
    auto& own = dialog.Owner().AddComponent<engine::Canvas>();
    auto& nested = look.AddComponent<engine::Canvas>();
    engine::GameObject& hidden = look.CreateChild("HiddenPanel");
    hidden.SetActive(false);
    // This canvas sits on an inactive object, so a search that visits active objects only would
    // miss it.
    auto& inactive = hidden.AddComponent<engine::Canvas>();
    m_Scene.Step();

    dialog.StopRendering();
    EXPECT_FALSE(own.Enabled());
    EXPECT_FALSE(nested.Enabled());
    EXPECT_FALSE(inactive.Enabled());
    EXPECT_TRUE(dialog.Owner().ActiveSelf()) << "the dialog stays active";

    dialog.ResumeRendering();
    EXPECT_TRUE(own.Enabled());
    EXPECT_TRUE(nested.Enabled());
    EXPECT_TRUE(inactive.Enabled());
}

TEST(WindowResources, AWindowTypesResourceIsNamedByItsShortClassName)
{
    // The namespace is left out of the path, so two window types with the same short name would
    // share one resource.
    EXPECT_EQ(zentu::GUIResource::GetPath<zentu::ConfirmDialog>(), "GUIReferences/ConfirmDialog");
    EXPECT_EQ(zentu::GUIResource::GetPath<tests::HeroDetailDialog>(), "GUIReferences/HeroDetailDialog");
}

} // namespace
