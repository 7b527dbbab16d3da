/*
 * Checks how a canvas gets its scale and size from the screen, and how canvases, groups and the
 * safe area pass their settings on to what lies below them. The scaler is tried on its own through
 * a table of rows. The other canvas and group tests build a small scene on a 1280 x 720 screen,
 * change plain fields on the components, then lay out or step before reading any size that depends
 * on the screen. The corners read back are in pixels for an overlay canvas and in world units for
 * one drawn by a camera.
 */
#include "engine/ui/Canvas.h"

#include "engine/object/RectTransform.h"
#include "engine/render/Camera.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/ScreenSpace.h"

#include "tests/engine/ui/UiTestScene.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{

using engine::Vector2;
using engine::Vector3;

// Compares x and y only, so a wrong z passes here; the camera test checks z by itself.
void ExpectNear(const Vector3& actual, const Vector3& expected, const char* what)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-3f) << what << ".x";
    EXPECT_NEAR(actual.y, expected.y, 1e-3f) << what << ".y";
}

// One row of the scaler table: the mode and match settings, a screen in pixels, and the scale
// expected for it against the fixed 1280 x 720 reference.
struct ScalerCase
{
    const char* name;
    engine::CanvasScaleMode mode;
    engine::ScreenMatchMode match;
    float matchWidthOrHeight;
    Vector2 screen;
    float expected;
};

class CanvasScalerTest : public ::testing::TestWithParam<ScalerCase>
{
};

TEST_P(CanvasScalerTest, TheScaleFollowsTheScreenByTheMode)
{
    const ScalerCase& c = GetParam();
    engine::CanvasScaler scaler;
    scaler.scaleMode = c.mode;
    // The fixed scale the constant mode must return whatever the screen. It is set for the other
    // modes too, where the result has to come from the screen's ratios instead.
    scaler.scaleFactor = 1.5f;
    scaler.referenceResolution = Vector2(1280.0f, 720.0f);
    scaler.screenMatchMode = c.match;
    scaler.matchWidthOrHeight = c.matchWidthOrHeight;
    EXPECT_NEAR(scaler.ScaleFor(c.screen), c.expected, 1e-5f);
}

using Mode = engine::CanvasScaleMode;
using Match = engine::ScreenMatchMode;

// Ratios are screen over reference, width first. 2560 x 720 gives 2 and 1, so matching the width
// yields 2 and matching the height 1. 2560 x 360 gives 2 and 0.5: halfway is their geometric mean,
// 1, where a plain average would give 1.25. 2560 x 1080 gives 2 and 1.5, which Expand and Shrink
// settle in opposite ways. For the empty screen, a side of one pixel gives 1/1280 and 1/720, and
// Expand takes the smaller, so the scale never reaches zero.
INSTANTIATE_TEST_SUITE_P(
    Scale, CanvasScalerTest,
    ::testing::Values(
        ScalerCase{"ConstantPixelSizeIgnoresTheScreen", Mode::ConstantPixelSize, Match::Expand, 0, {100, 100}, 1.5f},
        ScalerCase{"MatchWidth", Mode::ScaleWithScreenSize, Match::MatchWidthOrHeight, 0, {2560, 720}, 2.0f},
        ScalerCase{"MatchHeight", Mode::ScaleWithScreenSize, Match::MatchWidthOrHeight, 1, {2560, 720}, 1.0f},
        ScalerCase{"HalfwayIsGeometric", Mode::ScaleWithScreenSize, Match::MatchWidthOrHeight, 0.5f, {2560, 360},
                   1.0f},
        ScalerCase{"ExpandTakesTheSmallerRatio", Mode::ScaleWithScreenSize, Match::Expand, 0, {2560, 1080}, 1.5f},
        ScalerCase{"ShrinkTakesTheLargerRatio", Mode::ScaleWithScreenSize, Match::Shrink, 0, {2560, 1080}, 2.0f},
        ScalerCase{"AScreenOfNoSizeCountsAsOnePixel", Mode::ScaleWithScreenSize, Match::Expand, 0, {0, 0},
                   1.0f / 1280.0f}),
    [](const ::testing::TestParamInfo<ScalerCase>& testInfo) { return std::string(testInfo.param.name); });

// Counts the size notices sent to the object it sits on, so that a test can tell a real relayout
// from corners that are merely computed on demand.
struct Listener final : engine::Component
{
    int heard = 0;
    void OnDimensionsChanged() override { ++heard; }
};

TEST(Canvas, ARootCanvasCoversTheScreenInReferenceUnitsAndARotateLaysEverythingOutAgain)
{
    tests::UiTestScene ui;
    engine::Canvas& canvas = ui.MakeCanvas();
    auto& scaler = canvas.Owner().AddComponent<engine::CanvasScaler>();
    scaler.scaleMode = engine::CanvasScaleMode::ScaleWithScreenSize;
    scaler.referenceResolution = Vector2(1920.0f, 1080.0f);
    // Applies the scaler and sizes the root from it; the scale and root size read below depend on
    // this call having run.
    ui.Ui().LayOutCanvases();

    engine::RectTransform& root = *canvas.Owner().GetTransform().Rect();
    // Both sides agree on two thirds here, 1280/1920 and 720/1080, so this check does not depend
    // on which side the scaler matches. The check after the rotate does.
    EXPECT_NEAR(canvas.scaleFactor, 1280.0f / 1920.0f, 1e-5f);
    EXPECT_NEAR(root.Size().x, 1920.0f, 1e-2f);
    EXPECT_NEAR(root.Size().y, 1080.0f, 1e-2f);

    // A panel inset 96 reference units from every edge: 64 pixels on this screen.
    engine::GameObject& panelObject = canvas.Owner().CreateChild("Panel");
    auto& panel = panelObject.AddComponent<engine::RectTransform>();
    // Anchored to all four edges, the panel takes its parent's size plus the delta. 1920 - 192
    // leaves 96 units on each side, and 96 x 2/3 is 64 pixels.
    panel.SetAnchors(Vector2(0.0f), Vector2(1.0f));
    panel.SetSizeDelta(Vector2(-192.0f));
    auto& listener = panelObject.AddComponent<Listener>();
    auto corners = panel.WorldCorners();
    ExpectNear(corners[0], Vector3(64.0f, 64.0f, 0.0f), "bottom-left in pixels");
    ExpectNear(corners[2], Vector3(1216.0f, 656.0f, 0.0f), "top-right in pixels");
    EXPECT_TRUE(engine::RectangleContainsScreenPoint(panel, Vector2(100.0f, 100.0f)));
    EXPECT_FALSE(engine::RectangleContainsScreenPoint(panel, Vector2(30.0f, 100.0f)));

    // The rotate swaps the screen to 720 x 1280, and the scene step that follows brings the canvas
    // up to date with no direct layout call.
    ui.Ui().GetScreen().Rotate();
    ui.Scene().Step();

    // At least one notice is asked for, not exactly one, so extra layout passes do not break the
    // test.
    EXPECT_GE(listener.heard, 1) << "the panel hears its new size";
    EXPECT_NEAR(canvas.scaleFactor, 720.0f / 1920.0f, 1e-5f) << "the width now matches 720 pixels";
    corners = panel.WorldCorners();
    // The scale is now 0.375, so the inset is 36 pixels and the top-right corner lies at (684,
    // 1244).
    const float inset = 96.0f * 720.0f / 1920.0f;
    ExpectNear(corners[0], Vector3(inset, inset, 0.0f), "bottom-left after the rotate");
    ExpectNear(corners[2], Vector3(720.0f - inset, 1280.0f - inset, 0.0f), "top-right after the rotate");
}

TEST(Canvas, CanvasesBelowAnObjectAreFoundInactiveOnesIncludedAndDrawWithTheirRoot)
{
    tests::UiTestScene ui;
    engine::Canvas& root = ui.MakeCanvas("Menu", 3);
    engine::GameObject& dialog = root.Owner().CreateChild("Dialog");
    auto& dialogCanvas = dialog.AddComponent<engine::Canvas>();
    engine::GameObject& hidden = dialog.CreateChild("Hidden");
    auto& hiddenCanvas = hidden.AddComponent<engine::Canvas>();
    hiddenCanvas.overrideSorting = true;
    hiddenCanvas.sortOrder = 9;
    hidden.SetActive(false);

    std::vector<engine::Canvas*> found;
    // The search starts at the dialog itself and goes parent before child, and the flag lets in
    // the inactive object. The comparison depends on that order.
    dialog.GetComponentsInChildren<engine::Canvas>(found, true);
    EXPECT_EQ(found, (std::vector<engine::Canvas*>{&dialogCanvas, &hiddenCanvas}));

    EXPECT_TRUE(root.IsRoot());
    EXPECT_FALSE(dialogCanvas.IsRoot());
    // The root is reached by walking up from the dialog, and the sort order of 3 given to "Menu"
    // comes from there, because the dialog leaves its own override off.
    EXPECT_EQ(dialogCanvas.RootCanvas(), &root);
    EXPECT_EQ(dialogCanvas.EffectiveSortOrder(), 3) << "a nested canvas draws with its root";
    EXPECT_EQ(hiddenCanvas.EffectiveSortOrder(), 9) << "unless it overrides the sorting";

    EXPECT_TRUE(dialogCanvas.IsShown());
    root.SetEnabled(false);
    EXPECT_FALSE(dialogCanvas.IsShown()) << "a disabled root hides what it holds";
}

TEST(CanvasGroup, NestedGroupsMultiplyAlphaAndLockUntilOneIgnoresItsParents)
{
    tests::UiTestScene ui;
    engine::Canvas& canvas = ui.MakeCanvas();
    engine::GameObject& outer = canvas.Owner().CreateChild("Outer");
    auto& outerGroup = outer.AddComponent<engine::CanvasGroup>();
    outerGroup.alpha = 0.5f;
    outerGroup.interactable = false;
    engine::GameObject& middle = outer.CreateChild("Middle");
    middle.AddComponent<engine::CanvasGroup>().alpha = 0.5f;
    engine::GameObject& inner = middle.CreateChild("Inner");
    engine::GameObject& free = middle.CreateChild("Free");
    auto& freeGroup = free.AddComponent<engine::CanvasGroup>();
    // Cuts this object off from both groups above it, so its effect is worked out from its own
    // group alone.
    freeGroup.ignoreParentGroups = true;
    freeGroup.alpha = 0.8f;

    // Alpha is the product of the two groups above, 0.5 x 0.5, while one locked group is enough to
    // lock everything under it. Neither group touches blocksRaycasts, which stays true.
    const auto innerEffect = engine::CanvasGroup::EffectOn(inner);
    EXPECT_FLOAT_EQ(innerEffect.alpha, 0.25f);
    EXPECT_FALSE(innerEffect.interactable);
    EXPECT_TRUE(innerEffect.blocksRaycasts);

    const auto freeEffect = engine::CanvasGroup::EffectOn(free);
    EXPECT_FLOAT_EQ(freeEffect.alpha, 0.8f);
    EXPECT_TRUE(freeEffect.interactable) << "ignoring its parents, it is not locked by the outer group";

    // With the outer group out of the reckoning, only the middle group's 0.5 is left and the lock
    // goes with it.
    outerGroup.SetEnabled(false);
    EXPECT_FLOAT_EQ(engine::CanvasGroup::EffectOn(inner).alpha, 0.5f) << "a disabled group counts for nothing";
    EXPECT_TRUE(engine::CanvasGroup::EffectOn(inner).interactable);
}

TEST(Screen, TheSafeAreaIsCutToTheScreenAndTurnsWithIt)
{
    engine::Screen screen;
    // The density is given as 0, which makes the screen fall back on its default. The safe rect
    // starts at 88 and is 2400 wide, so it would end at 2488; cutting it at 2400 leaves 2312.
    screen.Set(2400, 1080, 0.0f, engine::Rect{88.0f, 0.0f, 2400.0f, 1080.0f});
    EXPECT_FLOAT_EQ(screen.Dpi(), engine::Screen::FallbackDpi);
    engine::Rect safe = screen.SafeArea();
    EXPECT_FLOAT_EQ(safe.x, 88.0f);
    EXPECT_FLOAT_EQ(safe.width, 2312.0f) << "cut at the screen's right edge";

    screen.Rotate();
    EXPECT_EQ(screen.Width(), 1080);
    EXPECT_EQ(screen.Height(), 2400);
    // The area turns with the screen: the old x offset becomes y, and the old width becomes the
    // height.
    safe = screen.SafeArea();
    EXPECT_FLOAT_EQ(safe.y, 88.0f) << "the left cut-out is at the bottom now";
    EXPECT_FLOAT_EQ(safe.height, 2312.0f);
    EXPECT_FLOAT_EQ(safe.x, 0.0f);
    EXPECT_FLOAT_EQ(safe.width, 1080.0f);

    screen.SetSafeArea(engine::Rect{5000.0f, 0.0f, 10.0f, 10.0f});
    safe = screen.SafeArea();
    EXPECT_FLOAT_EQ(safe.width, 1080.0f) << "a safe area off the screen leaves the whole screen";
    EXPECT_FLOAT_EQ(safe.height, 2400.0f);
}

TEST(Canvas, ACanvasDrawnByACameraCoversItsViewAndTakesScreenPointsThroughIt)
{
    tests::UiTestScene ui;
    engine::GameObject& eye = ui.Scene().Spawn("HudCamera");
    auto& camera = eye.AddComponent<engine::Camera>();
    camera.fieldOfView = 60.0f;
    engine::Canvas& canvas = ui.MakeCanvas("Hud");
    canvas.renderMode = engine::CanvasRenderMode::ScreenSpaceCamera;
    // The canvas keeps a handle to its camera. Raycasts on this canvas later find the camera
    // through it, since they are given only a screen point.
    canvas.worldCamera = engine::Handle<engine::Camera>(camera);
    canvas.planeDistance = 10.0f;
    ui.Ui().LayOutCanvases();

    engine::RectTransform& root = *canvas.Owner().GetTransform().Rect();
    EXPECT_NEAR(root.Size().x, 1280.0f, 1e-2f);
    const auto corners = root.WorldCorners();
    EXPECT_NEAR(corners[0].z, 10.0f, 1e-3f) << "on the plane ten units ahead";
    // Half the 60 degree view is 30 degrees, so at distance 10 the plane is 2 x 10 x tan 30, about
    // 11.55 world units high, while the rect still measures 1280 units across.
    EXPECT_NEAR(corners[2].y - corners[0].y, 2.0f * 10.0f * std::tan(30.0f * engine::Deg2Rad), 1e-3f)
        << "as high as the view there";
    // Projects the middle of the world corners back through the camera; it has to land in the
    // middle of the 1280 x 720 screen.
    const Vector3 centre = camera.WorldToScreenPoint((corners[0] + corners[2]) * 0.5f);
    EXPECT_NEAR(centre.x, 640.0f, 1e-2f);
    EXPECT_NEAR(centre.y, 360.0f, 1e-2f);

    engine::RectTransform& button = tests::UiTestScene::MakeRect(canvas.Owner(), "Pause", {1180, 620}, {1280, 720});
    EXPECT_TRUE(engine::RectangleContainsScreenPoint(button, Vector2(1230.0f, 670.0f), &camera));
    EXPECT_FALSE(engine::RectangleContainsScreenPoint(button, Vector2(1100.0f, 670.0f), &camera));
    // Local points are measured from the pivot, which lies at this rect's bottom-left corner: 1230
    // - 1180 and 670 - 620 both give 50.
    const auto local = engine::ScreenPointToLocalPointInRectangle(button, Vector2(1230.0f, 670.0f), &camera);
    // Stops the test when the point misses the rect's plane, because the result is dereferenced
    // next.
    ASSERT_TRUE(local);
    EXPECT_NEAR(local->x, 50.0f, 1e-2f);
    EXPECT_NEAR(local->y, 50.0f, 1e-2f);

    auto& image = button.Owner().AddComponent<engine::Image>();
    const auto hit = ui.Ui().Raycast(Vector2(1230.0f, 670.0f));
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->graphic, &image) << "the raycast goes through the canvas's camera";
}

} // namespace
