/*
 * Sends pointer events through a real scene and checks which graphic they reach and what the
 * control under them does. The raycast tests ask for the topmost graphic by name, with overlapping
 * images on two canvases, and show how sort order, sibling order, groups and masks decide the
 * answer. The click, toggle and slider tests press, move and release at pixel positions, then read
 * what the listeners recorded. Positions and rects share one pixel space with its origin at the
 * bottom left, so a point can be checked against the rects by eye.
 */
#include "engine/ui/EventSystem.h"

#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Toggle.h"

#include "tests/engine/ui/UiTestScene.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using engine::Vector2;

// Turns a miss into the word "nothing", so that hits and misses can be compared as plain strings.
std::string TopName(engine::UISystem& ui, Vector2 point)
{
    const auto hit = ui.Raycast(point);
    return hit ? hit->graphic->Owner().Name() : std::string("nothing");
}

// Two overlay canvases; the one made first sorts higher. Each holds two overlapping images, siblings.
class RaycastTest : public ::testing::Test
{
protected:
    // The rects are placed so that sample points single out one case each: (150, 150) is under
    // both front images and BackLower, (50, 50) under the two lower ones, (450, 450) under both
    // back images, and (550, 550) under BackLower alone.
    RaycastTest()
        : m_Front(m_Ui.MakeCanvas("Front", 5))
        , m_Back(m_Ui.MakeCanvas("Back", 0))
    {
        tests::UiTestScene::MakeImage(m_Front.Owner(), "FrontLower", {0, 0}, {200, 200});
        m_FrontUpper = &tests::UiTestScene::MakeImage(m_Front.Owner(), "FrontUpper", {100, 100}, {300, 300});
        tests::UiTestScene::MakeImage(m_Back.Owner(), "BackLower", {0, 0}, {600, 600});
        m_BackUpper = &tests::UiTestScene::MakeImage(m_Back.Owner(), "BackUpper", {400, 400}, {500, 500});
    }

    // Must stay declared before the canvas references, because members are initialised in the
    // order of declaration and both references are made from this scene.
    tests::UiTestScene m_Ui;
    engine::Canvas& m_Front;
    engine::Canvas& m_Back;
    engine::Image* m_FrontUpper = nullptr;
    engine::Image* m_BackUpper = nullptr;
};

TEST_F(RaycastTest, TheTopmostIsOnTheHighestCanvasThenTheLatestDrawn)
{
    EXPECT_EQ(TopName(m_Ui.Ui(), {150, 150}), "FrontUpper") << "the later sibling is drawn over the earlier";
    EXPECT_EQ(TopName(m_Ui.Ui(), {50, 50}), "FrontLower") << "the higher canvas over the back one";
    EXPECT_EQ(TopName(m_Ui.Ui(), {450, 450}), "BackUpper");
    EXPECT_EQ(TopName(m_Ui.Ui(), {550, 550}), "BackLower");
    EXPECT_EQ(TopName(m_Ui.Ui(), {700, 700}), "nothing");

    std::vector<engine::UIRaycastHit> hits;
    // Gathers what lies under the point from front to back. BackUpper is missing from the list
    // because it only starts at (400, 400).
    m_Ui.Ui().RaycastAll({150, 150}, hits);
    std::vector<std::string> names;
    for (const auto& hit : hits)
        names.push_back(hit.graphic->Owner().Name());
    EXPECT_EQ(names, (std::vector<std::string>{"FrontUpper", "FrontLower", "BackLower"}));

    // The new order counts on the very next raycast, with no layout or step in between.
    m_Back.sortOrder = 10;
    EXPECT_EQ(TopName(m_Ui.Ui(), {150, 150}), "BackLower") << "sort order decides between canvases";
    // Moves the upper image to be drawn first, so its sibling now covers it. The back canvas is
    // then put below again, or its image would still win.
    m_FrontUpper->Owner().GetTransform().SetAsFirstSibling();
    m_Back.sortOrder = 0;
    EXPECT_EQ(TopName(m_Ui.Ui(), {150, 150}), "FrontLower") << "sibling order is draw order";
}

TEST_F(RaycastTest, GroupsThatDoNotBlockMasksAndHiddenCanvasesLetThePointerThrough)
{
    auto& group = m_FrontUpper->Owner().AddComponent<engine::CanvasGroup>();
    // Only raycasts are turned off: the image stays enabled and drawn, and the pointer falls
    // through to the sibling behind it.
    group.blocksRaycasts = false;
    EXPECT_EQ(TopName(m_Ui.Ui(), {150, 150}), "FrontLower");

    // Blocking is restored first, so that the next miss can only come from the raycastTarget flag.
    group.blocksRaycasts = true;
    m_FrontUpper->raycastTarget = false;
    EXPECT_EQ(TopName(m_Ui.Ui(), {150, 150}), "FrontLower") << "not a raycast target";

    auto& backGroup = m_Back.Owner().AddComponent<engine::CanvasGroup>();
    backGroup.blocksRaycasts = false;
    auto& ownGroup = m_BackUpper->Owner().AddComponent<engine::CanvasGroup>();
    // The back canvas's group lets the pointer through for what it holds. This image breaks away
    // from it and uses its own group, whose blocking is left at its default of on.
    ownGroup.ignoreParentGroups = true;
    EXPECT_EQ(TopName(m_Ui.Ui(), {550, 550}), "nothing");
    EXPECT_EQ(TopName(m_Ui.Ui(), {450, 450}), "BackUpper") << "a group that ignores its parents blocks again";

    // With the front canvas gone, (50, 50) is over BackLower alone, which its canvas's group still
    // makes transparent to the pointer.
    m_Front.SetEnabled(false);
    EXPECT_EQ(TopName(m_Ui.Ui(), {50, 50}), "nothing") << "a disabled canvas is neither drawn nor hit";

    // A mask clips what is below it to its own rect.
    backGroup.blocksRaycasts = true;
    engine::RectTransform& viewport = tests::UiTestScene::MakeRect(m_Back.Owner(), "Viewport", {700, 0}, {800, 100});
    viewport.Owner().AddComponent<engine::RectMask>();
    auto& item = viewport.Owner().CreateChild("Item").AddComponent<engine::RectTransform>();
    item.SetAnchors(Vector2(0.0f), Vector2(0.0f));
    item.SetPivot(Vector2(0.0f));
    // The item is 300 high in a viewport of 100, so (750, 200) is inside the item but outside the
    // mask. BackLower ends at 600 and cannot take that hit either.
    item.SetSizeDelta(Vector2(100.0f, 300.0f));
    item.Owner().AddComponent<engine::Image>();
    EXPECT_EQ(TopName(m_Ui.Ui(), {750, 50}), "Item");
    EXPECT_EQ(TopName(m_Ui.Ui(), {750, 200}), "nothing") << "outside the mask the item is not there";
}

TEST(RaycastNested, ANestedCanvasThatOverridesSortingLiftsItsSubtree)
{
    tests::UiTestScene ui;
    engine::Canvas& canvas = ui.MakeCanvas("Menu", 0);
    engine::GameObject& popup = tests::UiTestScene::MakeRect(canvas.Owner(), "Popup", {0, 0}, {100, 100}).Owner();
    auto& popupCanvas = popup.AddComponent<engine::Canvas>();
    // Without the override the popup would sort with its root at 0, and the image made after it,
    // with the same rect, would be drawn on top.
    popupCanvas.overrideSorting = true;
    popupCanvas.sortOrder = 1;
    auto& popupImage = tests::UiTestScene::MakeImage(popup, "PopupImage", {0, 0}, {100, 100});
    (void)popupImage;
    tests::UiTestScene::MakeImage(canvas.Owner(), "Later", {0, 0}, {100, 100});
    EXPECT_EQ(TopName(ui.Ui(), {50, 50}), "PopupImage") << "drawn earlier, yet sorted higher";
}

// A canvas with two buttons side by side, and a toggle.
class ClickTest : public ::testing::Test
{
protected:
    ClickTest()
    {
        engine::Canvas& canvas = m_Ui.MakeCanvas();
        m_Play = &AddButton(canvas.Owner(), "Play", {0, 0}, {100, 100});
        m_Quit = &AddButton(canvas.Owner(), "Quit", {200, 0}, {300, 100});
        // The listeners write to the fixture's own list, so the tests can check which button
        // clicked, how often and in what order.
        m_Play->AddClickListener([this] { m_Clicks.push_back("Play"); });
        m_Quit->AddClickListener([this] { m_Clicks.push_back("Quit"); });
        // An image with no button on it: it stops the pointer, but it is not a control that can be
        // selected.
        tests::UiTestScene::MakeImage(canvas.Owner(), "Backdrop", {400, 0}, {500, 100});
    }

    // The button goes on the same object as its image. The image is what the raycast hits, and the
    // button on that object receives the press.
    static engine::Button& AddButton(engine::GameObject& parent, std::string name, Vector2 min, Vector2 max)
    {
        engine::Image& image = tests::UiTestScene::MakeImage(parent, std::move(name), min, max);
        return image.Owner().AddComponent<engine::Button>();
    }

    tests::UiTestScene m_Ui;
    engine::Button* m_Play = nullptr;
    engine::Button* m_Quit = nullptr;
    std::vector<std::string> m_Clicks;
};

TEST_F(ClickTest, AClickIsAReleaseOverTheElementThatWasPressed)
{
    m_Ui.Press({50, 50});
    EXPECT_TRUE(m_Clicks.empty()) << "nothing clicks on the way down";
    // Ten pixels away from the press but still on the same button, so small movements do not lose
    // the click.
    m_Ui.Release({60, 40});
    EXPECT_EQ(m_Clicks, std::vector<std::string>{"Play"});
    EXPECT_TRUE(m_Ui.Ui().Events().PrimaryPointerReleased());

    m_Clicks.clear();
    m_Ui.Press({50, 50});
    // The released flag lasts no longer than the next press.
    EXPECT_FALSE(m_Ui.Ui().Events().PrimaryPointerReleased());
    m_Ui.Release({250, 50});
    EXPECT_TRUE(m_Clicks.empty()) << "released over another button: neither clicks";

    // The gap between the buttons runs from 100 to 200. A release over a button counts for nothing
    // unless the press began there.
    m_Ui.Press({150, 50});
    m_Ui.Release({50, 50});
    EXPECT_TRUE(m_Clicks.empty()) << "pressed on nothing";

    m_Ui.Press({50, 50});
    m_Ui.Pointer(engine::TouchPhase::Canceled, {50, 50});
    EXPECT_TRUE(m_Clicks.empty()) << "a cancelled press does not click";
}

TEST_F(ClickTest, ANonInteractableButtonTakesThePointerButDoesNotClick)
{
    m_Play->SetInteractable(false);
    m_Ui.Tap({50, 50});
    EXPECT_TRUE(m_Clicks.empty());

    // The button's own flag is set back to true, which leaves the group as its only lock.
    m_Play->SetInteractable(true);
    auto& group = m_Play->Owner().AddComponent<engine::CanvasGroup>();
    group.interactable = false;
    m_Ui.Tap({50, 50});
    EXPECT_TRUE(m_Clicks.empty()) << "a canvas group above it locks it";
    // Clicking from code obeys the same lock as the pointer, and the return value tells whether
    // the click went through.
    EXPECT_FALSE(m_Play->Click());

    group.interactable = true;
    EXPECT_TRUE(m_Play->Click());
    EXPECT_EQ(m_Clicks, std::vector<std::string>{"Play"});
}

TEST_F(ClickTest, ListenersComeAndGoAndAPressSelectsTheControl)
{
    int extra = 0;
    // The handle names this one listener, so removing it leaves the fixture's own "Play" listener
    // in place, as the count of two below shows.
    const auto handle = m_Play->AddClickListener([&extra] { ++extra; });
    m_Ui.Tap({50, 50});
    EXPECT_EQ(extra, 1);
    EXPECT_EQ(m_Ui.Ui().Events().Selected(), &m_Play->Owner());

    EXPECT_TRUE(m_Play->RemoveClickListener(handle));
    m_Ui.Tap({50, 50});
    EXPECT_EQ(extra, 1);
    EXPECT_EQ(m_Clicks, (std::vector<std::string>{"Play", "Play"}));

    m_Play->RemoveAllClickListeners();
    EXPECT_FALSE(m_Play->HasClickListeners());
    m_Ui.Tap({50, 50});
    EXPECT_EQ(m_Clicks.size(), 2u);

    // This press lands on the backdrop. The selection is cleared by the press itself, not by any
    // listener.
    m_Ui.Tap({450, 50});
    EXPECT_EQ(m_Ui.Ui().Events().Selected(), nullptr) << "a press on something that is no control deselects";
}

TEST_F(ClickTest, AClickThatDestroysItsButtonEndsCleanly)
{
    // Runs after the fixture's own listener, which has already recorded the click. The button must
    // not be used through m_Quit once it is destroyed.
    m_Quit->AddClickListener([this] { m_Quit->Owner().Destroy(); });
    m_Ui.Tap({250, 50});
    // The step comes between the destroy and the second tap, so the tap at the same place finds no
    // button and the list keeps a single entry.
    m_Ui.Scene().Step();
    m_Ui.Tap({250, 50});
    EXPECT_EQ(m_Clicks, std::vector<std::string>{"Quit"});
}

TEST(ToggleClick, AClickFlipsTheToggleAndShowsItsMark)
{
    tests::UiTestScene ui;
    engine::Canvas& canvas = ui.MakeCanvas();
    engine::Image& box = tests::UiTestScene::MakeImage(canvas.Owner(), "Filter", {0, 0}, {100, 100});
    auto& toggle = box.Owner().AddComponent<engine::Toggle>();
    engine::Image& mark = tests::UiTestScene::MakeImage(box.Owner(), "Check", {10, 10}, {20, 20});
    mark.raycastTarget = false;
    toggle.graphic = engine::Handle<engine::Graphic>(mark);
    std::vector<bool> heard;
    toggle.ValueChanged().Add([&heard](bool on) { heard.push_back(on); });

    // The toggle starts switched on, so the first tap turns it off and hides the mark, and the
    // second brings both back.
    ui.Tap({50, 50});
    EXPECT_FALSE(toggle.IsOn());
    EXPECT_FALSE(mark.Enabled());
    ui.Tap({50, 50});
    EXPECT_TRUE(toggle.IsOn());
    EXPECT_TRUE(mark.Enabled());
    // Changes the state without telling the listeners, which is why the list holds just the two
    // taps.
    toggle.SetIsOnWithoutNotify(false);
    EXPECT_EQ(heard, (std::vector<bool>{false, true}));
}

TEST(SliderPointer, PressingAndDraggingSetTheValueAlongTheFillsArea)
{
    tests::UiTestScene ui;
    engine::Canvas& canvas = ui.MakeCanvas();
    engine::Image& track = tests::UiTestScene::MakeImage(canvas.Owner(), "Track", {100, 0}, {300, 20});
    auto& slider = track.Owner().AddComponent<engine::Slider>();
    auto& fill = track.Owner().CreateChild("Fill").AddComponent<engine::RectTransform>();
    // Stretched over the track with no size of its own to add, the fill is exactly as wide as its
    // anchors make it. The slider moves the upper anchor to show its value.
    fill.SetAnchors(Vector2(0.0f), Vector2(1.0f));
    fill.SetSizeDelta(Vector2(0.0f));
    slider.fillRect = engine::Handle<engine::RectTransform>(fill);
    slider.maxValue = 10.0f;
    slider.wholeNumbers = true;
    std::vector<float> heard;
    slider.ValueChanged().Add([&heard](float value) { heard.push_back(value); });

    // The track runs from 100 to 300, so 250 is 0.75 of the way: 7.5 out of 10, rounded to 8. The
    // fill's anchor follows the rounded value, 0.8, not the pointer.
    ui.Press({250, 10});
    EXPECT_FLOAT_EQ(slider.Value(), 8.0f) << "three quarters along, rounded to whole numbers";
    EXPECT_FLOAT_EQ(fill.AnchorMax().x, 0.8f);
    ui.MoveTo({140, 10});
    // The pointer has left the track, yet the slider goes on following it until the release and
    // stops at its lower end. The move before this one, to 140, gave 2.
    ui.MoveTo({50, 10});
    EXPECT_FLOAT_EQ(slider.Value(), 0.0f) << "dragged past its start";
    ui.Release({50, 10});
    // The release happens where the last move ended and adds no second 0: listeners hear changes,
    // not events.
    EXPECT_EQ(heard, (std::vector<float>{8.0f, 2.0f, 0.0f}));

    slider.SetValue(42.0f);
    EXPECT_FLOAT_EQ(slider.Value(), 10.0f) << "clamped to its end";
    EXPECT_FLOAT_EQ(fill.Size().x, 200.0f);
    slider.SetInteractable(false);
    // At 150 the pointer would ask for a value near 2.5, so an unchanged 10 shows that the press
    // was ignored.
    ui.Tap({150, 10});
    EXPECT_FLOAT_EQ(slider.Value(), 10.0f) << "a non-interactable slider does not follow the pointer";
}

} // namespace
