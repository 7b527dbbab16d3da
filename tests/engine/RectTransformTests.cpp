/*
 * Checks that a transform's Rect() follows the RectTransform on its object through one button's
 * life: adding the first, refusing a duplicate, replacing it and removing it.
 */
#include "engine/object/RectTransform.h"

#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"

#include "tests/support/CapturedLog.h"
#include "tests/support/TestScene.h"

#include <gtest/gtest.h>

namespace
{

TEST(RectTransform, TheTransformPointsAtItsObjectsRectFromTheMomentItIsAddedUntilItGoes)
{
    tests::CapturedLog log;
    tests::TestScene scene;
    engine::GameObject& crate = scene.Spawn("Crate");
    EXPECT_EQ(crate.GetTransform().Rect(), nullptr) << "a 3D object has no rect";

    engine::GameObject& button = scene.Spawn("Button");
    auto& rect = button.AddComponent<engine::RectTransform>();
    EXPECT_EQ(button.GetTransform().Rect(), &rect);

    auto& second = button.AddComponent<engine::RectTransform>();
    EXPECT_TRUE(second.IsPendingDestroy());
    EXPECT_TRUE(log.ContainsWarning("A second RectTransform added to 'Button'"));
    scene.Step();
    EXPECT_EQ(button.GetTransform().Rect(), &rect) << "the refused second one never took the place";

    // Destroy leaves the component in place until the next Step, so the replacement joins while
    // the old rect is still pending. Unlike the second one above, it is accepted, because a rect
    // already marked for destruction no longer blocks a new one.
    rect.Destroy();
    auto& replacement = button.AddComponent<engine::RectTransform>();
    EXPECT_EQ(button.GetTransform().Rect(), &replacement);
    scene.Step();
    EXPECT_EQ(button.GetTransform().Rect(), &replacement) << "the old one's going leaves its successor in place";

    replacement.Destroy();
    scene.Step();
    EXPECT_EQ(button.GetTransform().Rect(), nullptr);
}

} // namespace
