/*
 * Checks how the window animators drive an object's active state, its canvas group and their own
 * busy flag. The fixture builds a window under a parent, and each test adds an animator, requests
 * a show or hide, and steps fixed frames to compare the state inside the call with the state
 * afterwards. Fades finish one step after reaching their end value, the instant animator finishes
 * with the frame, and clip animators follow their clip's length. A parameterised suite covers
 * requests on an inactive window that must change nothing.
 */
#include "gui/animators/GUIAnimatorClipAnim.h"
#include "gui/animators/GUIAnimatorFade.h"
#include "gui/animators/GUIAnimatorNone.h"

#include "tests/support/CapturedLog.h"
#include "tests/support/TestScene.h"

#include "engine/anim/UIClip.h"
#include "engine/anim/UIClipPlayer.h"
#include "engine/math/AnimationCurve.h"
#include "engine/object/GameObject.h"
#include "engine/ui/CanvasGroup.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace
{

// A sixteenth of a second, which a float holds exactly.
constexpr double FrameSeconds = 0.0625;

// A dialog's object under a parent, with a canvas group and one animator, in a run whose frames last 1/16 s.
class WindowAnimatorTest : public ::testing::Test
{
protected:
    // The alpha of 0.8 is neither end of a fade, so a fade that wrongly started from the group's
    // own value would show up in the numbers. The closing Step gives the run a last frame time,
    // which the first step of a show uses inside the call.
    WindowAnimatorTest()
    {
        m_Parent = &m_Scene.Spawn("Menu");
        m_Window = &m_Parent->CreateChild("Dialog");
        m_Group = &m_Window->AddComponent<engine::CanvasGroup>();
        m_Group->alpha = 0.8f;
        // Frames of 0.05 s from here on: a show started between frames steps by the last frame's time.
        Step();
    }

    void Step(int frames = 1) { m_Scene.Step(frames, FrameSeconds); }

    // The active state is set before the component is added, so with false the animator joins a
    // window that is already hidden, as it is before a show.
    template <typename Animator>
    Animator& Add(bool active)
    {
        m_Window->SetActive(active);
        return m_Window->AddComponent<Animator>();
    }

    // A clip of the window's alpha lasting that long, and a player bound to the canvas group.
    engine::UIClipPlayer& AddPlayer()
    {
        // The getter and setter reach the group through the fixture, so AddPlayer relies on the
        // constructor having set m_Group. The bound name "alpha" must equal the track name used in
        // Clip, as that is what ties a clip to this property.
        auto& player = m_Window->AddComponent<engine::UIClipPlayer>();
        player.BindFloat(
            "alpha", [this] { return m_Group->alpha; }, [this](float alpha) { m_Group->alpha = alpha; });
        return player;
    }
    static std::shared_ptr<engine::UIClip> Clip(std::string name, float seconds)
    {
        auto clip = std::make_shared<engine::UIClip>();
        clip->name = std::move(name);
        // The curve rises from 0 at time 0 to 1 at the given length, so a clip that played to its
        // end leaves the group's alpha at 1. Hide clips made here rise as well, so their alpha
        // says nothing about hiding.
        clip->tracks.push_back({"alpha", engine::AnimationCurve({{0.0f, 0.0f}, {seconds, 1.0f}})});
        return clip;
    }

    // Declared before the scene, so the log is constructed first and destroyed after it.
    tests::CapturedLog m_Log;
    tests::TestScene m_Scene;
    engine::GameObject* m_Parent = nullptr;
    engine::GameObject* m_Window = nullptr;
    engine::CanvasGroup* m_Group = nullptr;
};

// Both passes expect the same numbers, which is how the test shows that a time scale of 0 does not
// hold a fade up. One frame is 0.0625 / 0.1875 = 1/3 of the fade, so alpha reads 1/3 inside the
// call, 2/3 after one step and 1 after two, and the third step clears the busy flag.
TEST_F(WindowAnimatorTest, FadeInStepsByTheUnscaledFrameTimeFromZeroWhateverTheGroupSaidAndAtAnyTimeScale)
{
    for (const float timeScale : {1.0f, 0.0f})
    {
        SCOPED_TRACE(timeScale == 0.0f ? "game paused" : "game running");
        m_Scene.GetTime().SetTimeScale(timeScale);
        m_Window->SetActive(false);
        auto& fade = m_Window->AddComponent<zentu::GUIAnimatorFade>();
        fade.fadeInTime = 0.1875f; // three frames
        // Set again in each pass, because the previous pass left the group at 1.
        m_Group->alpha = 0.8f;
        Step();

        fade.AnimateShow();
        EXPECT_TRUE(m_Window->ActiveSelf());
        EXPECT_TRUE(fade.isBusy());
        EXPECT_NEAR(m_Group->alpha, 1.0f / 3.0f, 1e-4f) << "the first step runs inside the call";
        EXPECT_FALSE(m_Group->interactable) << "no clicks while fading";
        Step();
        EXPECT_NEAR(m_Group->alpha, 2.0f / 3.0f, 1e-4f);
        Step();
        EXPECT_FLOAT_EQ(m_Group->alpha, 1.0f);
        EXPECT_TRUE(fade.isBusy()) << "it completes in the step after it reaches 1";
        Step();
        EXPECT_FALSE(fade.isBusy());
        EXPECT_TRUE(m_Group->interactable);
        EXPECT_TRUE(m_Log.Contains(engine::LogLevel::Log, "#Animator Fade# Show completed for Dialog"));

        // Cleared so that the message found below can only come from the second show, not from the
        // fade that has just finished.
        m_Log.Clear();
        fade.AnimateShow();
        EXPECT_FALSE(fade.isBusy()) << "a window fully shown completes inside the call";
        EXPECT_TRUE(m_Log.Contains(engine::LogLevel::Log, "#Animator Fade# Show completed for Dialog"));
        // The old fade is destroyed and a frame run before the next pass adds its own, so two
        // fades never drive the same group.
        fade.Destroy();
        Step();
    }
}

// The show's first step gives 0.0625 / 0.125 = 0.5. The hide then takes off 0.0625 / 0.1875 = 1/3
// inside its call, leaving about 0.167. The next step would go below 0 and ends the fade-out, and
// the one after that deactivates the window.
TEST_F(WindowAnimatorTest, HideBegunHalfwayThroughAShowFadesOutFromThereAndThenDeactivates)
{
    auto& fade = Add<zentu::GUIAnimatorFade>(false);
    fade.fadeInTime = 0.125f; // two frames
    fade.fadeOutTime = 0.1875f; // three frames
    fade.AnimateShow();
    ASSERT_NEAR(fade.Fade(), 0.5f, 1e-4f);

    fade.AnimateHide();
    EXPECT_NEAR(m_Group->alpha, 0.5f - 1.0f / 3.0f, 1e-4f) << "from 0.5, not from 1 or from the group's alpha";
    EXPECT_FALSE(m_Group->blocksRaycasts) << "a window going lets the pointer through";
    Step();
    EXPECT_TRUE(m_Window->ActiveSelf()) << "deactivated in the step after it reaches 0";
    EXPECT_TRUE(fade.isBusy());
    Step();
    EXPECT_FALSE(m_Window->ActiveSelf());
    EXPECT_FALSE(fade.isBusy());
}

// With zero times the alpha jumps to its end value inside the call, but completion still waits for
// the next step. Code that waits on isBusy therefore sees at least one busy frame even for an
// instant fade.
TEST_F(WindowAnimatorTest, FadeTimesOfZeroShowAndHideInsideTheCall)
{
    auto& fade = Add<zentu::GUIAnimatorFade>(false);
    fade.fadeInTime = 0.0f;
    fade.fadeOutTime = 0.0f;

    fade.AnimateShow();
    EXPECT_FLOAT_EQ(m_Group->alpha, 1.0f) << "no division by a zero time";
    EXPECT_TRUE(fade.isBusy()) << "it reaches 1 in its first step and completes in the next";
    Step();
    EXPECT_FALSE(fade.isBusy());

    fade.AnimateHide();
    EXPECT_FLOAT_EQ(m_Group->alpha, 0.0f);
    Step();
    EXPECT_FALSE(m_Window->ActiveSelf());
    EXPECT_FALSE(fade.isBusy());
}

TEST_F(WindowAnimatorTest, AFadeCutShortByItsObjectGoingInactiveIsNoLongerBusy)
{
    auto& fade = Add<zentu::GUIAnimatorFade>(false);
    fade.AnimateShow();
    ASSERT_TRUE(fade.isBusy());

    // The parent is switched off, not the window, so the fade must end even though nobody touched
    // the window's own active flag.
    m_Parent->SetActive(false);
    EXPECT_FALSE(fade.isBusy()) << "a busy flag left set would hold up the GUI module for good";
}

TEST_F(WindowAnimatorTest, InstantAnimatorIsBusyToTheEndOfTheFrameAndHidesThere)
{
    auto& none = Add<zentu::GUIAnimatorNone>(false);

    none.AnimateShow();
    EXPECT_TRUE(m_Window->ActiveSelf());
    EXPECT_TRUE(none.isBusy());
    Step();
    EXPECT_FALSE(none.isBusy());

    none.AnimateHide();
    EXPECT_TRUE(m_Window->ActiveSelf()) << "a hidden window stays until the end of the frame";
    EXPECT_TRUE(none.isBusy());
    Step();
    EXPECT_FALSE(m_Window->ActiveSelf());
    EXPECT_FALSE(none.isBusy());
}

// One row of the parameterised test: which animator to add, and whether to ask it to show or to
// hide. The name becomes part of the test's name, so it must be unique and made of letters, digits
// or underscores.
struct InactiveCase
{
    const char* name;
    std::function<zentu::GUIAnimator&(WindowAnimatorTest&, engine::GameObject&)> add;
    bool show; // else hide
};

class InactiveWindowAnimatorTest : public WindowAnimatorTest, public ::testing::WithParamInterface<InactiveCase>
{
};

// The window is switched off before the animator is added, so the request meets an inactive object
// from the start. The two extra frames would reveal work that was started late or left pending.
TEST_P(InactiveWindowAnimatorTest, RequestOnAnInactiveObjectItCannotPerformDoesNothingAndLeavesItIdle)
{
    m_Window->SetActive(false);
    zentu::GUIAnimator& animator = GetParam().add(*this, *m_Window);

    if (GetParam().show)
        animator.AnimateShow();
    else
        animator.AnimateHide();
    EXPECT_FALSE(m_Window->ActiveSelf());
    EXPECT_FALSE(animator.isBusy());
    Step(2);
    EXPECT_FALSE(animator.isBusy());
    EXPECT_FALSE(m_Log.HasProblems());
}

// Shows of the fade, instant and clip animators are left out because those activate the window, as
// the tests above and below expect. Only the clip-only animator, which leaves the active state
// alone, has a show listed here.
INSTANTIATE_TEST_SUITE_P(
    Kinds, InactiveWindowAnimatorTest,
    ::testing::Values(
        InactiveCase{"FadeHide",
                     [](WindowAnimatorTest&, engine::GameObject& object) -> zentu::GUIAnimator& {
                         // The explicit return type of these lambdas matters: without it the
                         // reference would decay and the lambda would try to return the component
                         // by value.
                         return object.AddComponent<zentu::GUIAnimatorFade>();
                     },
                     false},
        InactiveCase{"NoneHide",
                     [](WindowAnimatorTest&, engine::GameObject& object) -> zentu::GUIAnimator& {
                         return object.AddComponent<zentu::GUIAnimatorNone>();
                     },
                     false},
        InactiveCase{"ClipHide",
                     [](WindowAnimatorTest&, engine::GameObject& object) -> zentu::GUIAnimator& {
                         return object.AddComponent<zentu::GUIAnimatorClipAnim>();
                     },
                     false},
        InactiveCase{"OnlyClipShow",
                     [](WindowAnimatorTest&, engine::GameObject& object) -> zentu::GUIAnimator& {
                         return object.AddComponent<zentu::GUIAnimatorOnlyClipAnimation>();
                     },
                     true},
        InactiveCase{"OnlyClipHide",
                     [](WindowAnimatorTest&, engine::GameObject& object) -> zentu::GUIAnimator& {
                         return object.AddComponent<zentu::GUIAnimatorOnlyClipAnimation>();
                     },
                     false}),
    [](const ::testing::TestParamInfo<InactiveCase>& testCase) { return std::string(testCase.param.name); });

// Two frames of 0.0625 s make 0.125 s, still inside the 0.2 s clip; four make 0.25 s, past its
// end. The final alpha of 1 shows that the last key was applied although no frame landed on it.
TEST_F(WindowAnimatorTest, ClipAnimatorIsBusyWhileItsClipPlaysAndWithoutAHideClipHidesInsideTheCall)
{
    engine::UIClipPlayer& player = AddPlayer();
    auto& clips = Add<zentu::GUIAnimatorClipAnim>(false);
    clips.m_Anim = engine::Handle<engine::UIClipPlayer>(player);
    clips.m_ClipShow = Clip("DialogShow", 0.2f);

    clips.AnimateShow();
    EXPECT_TRUE(m_Window->ActiveSelf());
    EXPECT_TRUE(player.IsPlaying("DialogShow"));
    EXPECT_TRUE(clips.isBusy());
    Step(2);
    EXPECT_TRUE(clips.isBusy()) << "0.125 s into a clip of 0.2 s";
    Step(2);
    EXPECT_FALSE(clips.isBusy());
    EXPECT_FLOAT_EQ(m_Group->alpha, 1.0f);

    clips.AnimateHide();
    EXPECT_FALSE(m_Window->ActiveSelf()) << "no hide clip: hidden at once";
    EXPECT_FALSE(clips.isBusy());
}

TEST_F(WindowAnimatorTest, ClipOnlyAnimatorNeverChangesWhetherTheObjectIsActive)
{
    engine::UIClipPlayer& player = AddPlayer();
    auto& clips = Add<zentu::GUIAnimatorOnlyClipAnimation>(true);
    clips.m_Animator = engine::Handle<engine::UIClipPlayer>(player);
    // At 0.05 s each clip is shorter than one frame, so three steps are ample for it to play out
    // and for the busy flag to drop.
    clips.m_ClipShow = Clip("DialogShow", 0.05f);
    clips.m_ClipHide = Clip("DialogHide", 0.05f);

    clips.AnimateHide();
    EXPECT_TRUE(clips.isBusy());
    Step(3);
    EXPECT_FALSE(clips.isBusy());
    EXPECT_TRUE(m_Window->ActiveSelf()) << "the hide clip played, the object stays";

    clips.AnimateShow();
    Step(3);
    EXPECT_FALSE(clips.isBusy());
    EXPECT_TRUE(m_Window->ActiveSelf());
}

} // namespace
