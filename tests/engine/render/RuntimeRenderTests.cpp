#include "engine/anim/AnimationSystem.h"
#include "engine/audio/AudioSystem.h"
#include "engine/content/ComponentRegistry.h"
#include "engine/content/Resources.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Shader.h"
#include "tests/engine/render/RenderTestScene.h"
#include "tests/support/CapturedLog.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <string_view>

namespace
{

TEST(RuntimeSystems, EveryEngineComponentIsNamedAndTheSystemsAreInTheirSlots)
{
    tests::TestScene scene;
    engine::Runtime& runtime = scene.GetRuntime();
    for (const char* component : {"Camera", "Renderer", "MeshRenderer", "SkinnedMeshRenderer", "TrailRenderer",
                                  "ParticleSystem", "MuzzleFlash", "AudioSource", "AudioListener", "Animator"})
    {
        SCOPED_TRACE(component);
        EXPECT_NE(runtime.Components().Find(std::string_view(component)), nullptr) << "a template naming it would lose it";
    }
    EXPECT_NE(scene.GetWorld().System<engine::RenderSystem>(), nullptr);
    EXPECT_NE(scene.GetWorld().System<engine::AudioSystem>(), nullptr);
    EXPECT_NE(scene.GetWorld().System<engine::AnimationSystem>(), nullptr);
}

TEST(RuntimeSystems, TheRenderSystemFollowsTheScreenAndFindsShadersInTheContentInUse)
{
    tests::CapturedLog log;
    tests::TempDir content;
    content.WriteFile("Shaders/UI/Default.json", R"({"assetType": "Shader", "tags": {"RenderType": "Transparent"}})");
    engine::Resources resources(content.Path());
    tests::RenderTestScene scene;
    scene.Scene().GetRuntime().UseContent(resources);
    engine::Camera& camera = scene.Add<engine::Camera>(scene.Spawn("Camera"));

    engine::ScreenFacts screen = scene.Scene().Backend().Screen();
    screen.display.width = 2400;
    screen.display.height = 1080;
    scene.Scene().Backend().SetScreen(screen);
    scene.Step();

    EXPECT_EQ(scene.System().ScreenSize(), (engine::Vector2{2400, 1080}));
    EXPECT_NEAR(camera.Aspect(), 2400.0f / 1080.0f, 1e-5f);
    const auto shader = scene.System().FindShader("UI/Default");
    ASSERT_NE(shader, nullptr);
    EXPECT_EQ(shader->Tag("RenderType"), "Transparent");
}

} // namespace
