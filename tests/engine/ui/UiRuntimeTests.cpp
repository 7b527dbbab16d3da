#include "engine/content/ComponentRegistry.h"
#include "engine/object/RectTransform.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UISystem.h"

#include "tests/support/TestScene.h"

#include <gtest/gtest.h>

#include <string_view>

namespace
{

TEST(RuntimeInterface, TheUiSystemIsInItsSlotAndItsComponentsAreNamed)
{
    tests::TestScene scene;
    for (const char* component : {"RectTransform", "Canvas", "CanvasScaler", "CanvasGroup", "RectMask", "Image",
                                  "Label", "Button", "Toggle", "Slider", "ScrollView"})
    {
        SCOPED_TRACE(component);
        EXPECT_NE(scene.GetRuntime().Components().Find(std::string_view(component)), nullptr)
            << "a template naming it would lose it";
    }
    EXPECT_NE(scene.GetWorld().System<engine::UISystem>(), nullptr);
}

TEST(RuntimeInterface, TheScreenFollowsTheBackendAndACanvasRefitsToIt)
{
    tests::TestScene scene;
    engine::GameObject& object = scene.Spawn("Canvas");
    object.AddComponent<engine::RectTransform>();
    object.AddComponent<engine::Canvas>();
    auto* ui = scene.GetWorld().System<engine::UISystem>();
    ASSERT_NE(ui, nullptr);

    engine::ScreenFacts screen = scene.Backend().Screen();
    screen.display.width = 2400;
    screen.display.height = 1080;
    screen.safeArea = engine::Rect{100.0f, 0.0f, 2200.0f, 1080.0f};
    scene.Backend().SetScreen(screen);
    scene.Step();

    EXPECT_EQ(ui->GetScreen().Size(), (engine::Vector2{2400, 1080}));
    const engine::Rect safe = ui->GetScreen().SafeArea();
    EXPECT_EQ(safe.Min(), (engine::Vector2{100, 0}));
    EXPECT_EQ(safe.Size(), (engine::Vector2{2200, 1080}));
    EXPECT_EQ(object.GetTransform().Rect()->Size(), (engine::Vector2{2400, 1080}))
        << "the root canvas covers the screen it is shown on";
}

} // namespace
