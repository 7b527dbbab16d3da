/*
 * Checks the click and disabled looks of the button animations on one button with an image and a
 * label. The fixture builds the button and gives it known colours; each test adds one component,
 * clicks or changes interactability, and compares values after a fixed time. Shared expectations
 * are that a click returns to the normal look and that disabling the component restores that look
 * at once, without a frame in between.
 */
#include "gui/buttons/ButtonColor.h"
#include "gui/buttons/ButtonPopUp.h"
#include "gui/buttons/ButtonScale.h"

#include "tests/support/TestScene.h"

#include "engine/object/GameObject.h"
#include "engine/object/RectTransform.h"
#include "engine/object/Transform.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"

#include <gtest/gtest.h>

namespace
{

constexpr double FrameSeconds = 0.05;

// A button with its background image and a label below it, in a run of 0.05 s frames.
class ButtonAnimationTest : public ::testing::Test
{
protected:
    ButtonAnimationTest()
    {
        m_Object = &m_Scene.Spawn("PlayButton");
        m_Rect = &m_Object->AddComponent<engine::RectTransform>();
        m_Image = &m_Object->AddComponent<engine::Image>();
        m_Button = &m_Object->AddComponent<engine::Button>();
        engine::GameObject& text = m_Object->CreateChild("Text");
        m_Label = &text.AddComponent<engine::Label>();
        // Three different channel values below or at 1 let a test tell scaling a colour from
        // replacing it: at half brightness green goes from 0.8 to 0.4, not to 0.5.
        m_Image->SetColor(engine::Color(1.0f, 0.8f, 0.6f, 1.0f));
        m_Label->SetColor(engine::Color(1.0f, 1.0f, 1.0f, 1.0f));
        Step();
    }

    void Step(int frames = 1) { m_Scene.Step(frames, FrameSeconds); }
    // Adding 0.5 before the cast rounds to the nearest frame. In doubles 0.15 / 0.05 comes out
    // just under 3, and a plain cast would run two frames instead of three.
    void StepSeconds(double seconds) { Step(static_cast<int>(seconds / FrameSeconds + 0.5)); }

    tests::TestScene m_Scene;
    engine::GameObject* m_Object = nullptr;
    engine::RectTransform* m_Rect = nullptr;
    engine::Image* m_Image = nullptr;
    engine::Button* m_Button = nullptr;
    engine::Label* m_Label = nullptr;
};

TEST_F(ButtonAnimationTest, ColourClickDarkensEveryImageAndLabelOfTheButtonAndBringsThemBack)
{
    auto& colour = m_Object->AddComponent<zentu::ButtonColor>();
    colour.m_ClickGlobal.color = engine::Color(0.5f, 0.5f, 0.5f, 1.0f);

    ASSERT_TRUE(m_Button->Click());
    StepSeconds(0.2);
    EXPECT_NEAR(m_Image->GetColor().g, 0.4f, 1e-3f) << "half brightness at the turn";
    EXPECT_NEAR(m_Label->GetColor().r, 0.5f, 1e-3f);
    StepSeconds(0.2);
    EXPECT_NEAR(m_Image->GetColor().g, 0.8f, 1e-3f) << "back within 0.4 s";
    EXPECT_NEAR(m_Label->GetColor().r, 1.0f, 1e-3f);
}

// The second click comes with the image already partly dark. Were it to start from there, a green
// of 0.6 would turn at 0.3; the expected 0.4 is half of the normal 0.8.
TEST_F(ButtonAnimationTest, ClickDuringAClickFirstPutsTheButtonBackThenStartsAnew)
{
    auto& colour = m_Object->AddComponent<zentu::ButtonColor>();
    colour.m_ClickGlobal.color = engine::Color(0.5f, 0.5f, 0.5f, 1.0f);
    ASSERT_TRUE(m_Button->Click());
    StepSeconds(0.1);
    ASSERT_LT(m_Image->GetColor().g, 0.75f);

    ASSERT_TRUE(m_Button->Click());
    StepSeconds(0.2);
    EXPECT_NEAR(m_Image->GetColor().g, 0.4f, 1e-3f) << "from the normal colour, not from the half-dark one";
    StepSeconds(0.25);
    EXPECT_NEAR(m_Image->GetColor().g, 0.8f, 1e-3f);
}

// The look is put on and taken off twice in different ways: through interactability it fades over
// time, and through disabling the component it must be gone with no step in between.
TEST_F(ButtonAnimationTest, ColourDisabledLookComesOffWhenInteractableAgainAndAtOnceWhenTheComponentGoes)
{
    auto& colour = m_Object->AddComponent<zentu::ButtonColor>();
    colour.m_DisableGlobal.color = engine::Color(0.5f, 0.5f, 0.5f, 1.0f);
    m_Button->SetInteractable(false);
    StepSeconds(0.2);
    EXPECT_NEAR(m_Image->GetColor().r, 0.5f, 1e-3f);

    m_Button->SetInteractable(true);
    StepSeconds(0.2);
    EXPECT_NEAR(m_Image->GetColor().r, 1.0f, 1e-3f);

    m_Button->SetInteractable(false);
    StepSeconds(0.2);
    colour.SetEnabled(false);
    EXPECT_NEAR(m_Image->GetColor().r, 1.0f, 1e-3f) << "the colours from before the disabled look, at once";
    EXPECT_NEAR(m_Label->GetColor().g, 1.0f, 1e-3f);
}

TEST_F(ButtonAnimationTest, ScaleDisabledLookInterruptedByTheComponentGoingLeavesTheNormalScale)
{
    auto& scale = m_Object->AddComponent<zentu::ButtonScale>();
    scale.m_DisableGlobal.transform = engine::Handle<engine::GameObject>(*m_Object);
    scale.m_DisableGlobal.scale = engine::Vector3(0.8f, 0.8f, 1.0f);
    m_Button->SetInteractable(false);
    // A single frame, so the scale is still on its way when the component is disabled. The
    // assertion makes sure there is something to undo.
    StepSeconds(0.05);
    ASSERT_LT(m_Object->GetTransform().LocalScale().x, 1.0f);

    scale.SetEnabled(false);
    EXPECT_FLOAT_EQ(m_Object->GetTransform().LocalScale().x, 1.0f) << "the normal look back at once";

    // The button is made interactable before the component comes back, so that enabling it finds
    // the normal look and not the disabled one. Nothing may be left saved for a return afterwards.
    m_Button->SetInteractable(true);
    scale.SetEnabled(true);
    StepSeconds(0.3);
    EXPECT_FLOAT_EQ(m_Object->GetTransform().LocalScale().x, 1.0f) << "and taken as the normal look from then on";
    EXPECT_FALSE(scale.SavedDataForInteractable());
}

// Starting at x = 30 shows that only y moves. A click raises y to 20 after 0.2 s and brings it
// back to 0 after 0.4 s, while the disabled look goes the other way, to -20. Disabling the
// component then restores y without a step.
TEST_F(ButtonAnimationTest, PopUpHopsToItsHeightAndBackOnAClickAndDropsWhileNotInteractable)
{
    m_Rect->SetAnchoredPosition({30.0f, 0.0f});
    auto& popUp = m_Object->AddComponent<zentu::ButtonPopUp>();

    ASSERT_TRUE(m_Button->Click());
    StepSeconds(0.2);
    EXPECT_NEAR(m_Rect->AnchoredPosition().y, 20.0f, 1e-3f);
    EXPECT_FLOAT_EQ(m_Rect->AnchoredPosition().x, 30.0f);
    StepSeconds(0.2);
    EXPECT_NEAR(m_Rect->AnchoredPosition().y, 0.0f, 1e-3f);

    m_Button->SetInteractable(false);
    StepSeconds(0.15);
    EXPECT_NEAR(m_Rect->AnchoredPosition().y, -20.0f, 1e-3f);
    popUp.SetEnabled(false);
    EXPECT_NEAR(m_Rect->AnchoredPosition().y, 0.0f, 1e-3f) << "back where it was, at once";
}

TEST_F(ButtonAnimationTest, ClickBeforeTheComponentWasEverEnabledDoesNothing)
{
    m_Object->SetActive(false);
    auto& colour = m_Object->AddComponent<zentu::ButtonColor>();
    colour.m_ClickGlobal.color = engine::Color(0.0f, 0.0f, 0.0f, 1.0f);
    // Called directly, since the component sits on an inactive object. The click colour is black,
    // so any effect at all would pull green below 0.8.
    colour.OnButtonClick();
    StepSeconds(0.1);
    EXPECT_FLOAT_EQ(m_Image->GetColor().g, 0.8f);
}

} // namespace
