/*
 * Runs whole test scenes through the runtime to check how rendering, audio and animation are wired
 * in: components are found by name, the world holds its systems, and content on disk reaches the
 * drawn frame. The content tests write small files into a temporary directory, open it as
 * Resources, hand it to the runtime with UseContent and only then load or step. Frame results are
 * read after a step, because LastFrame describes what that step drew.
 */
#include "engine/anim/AnimationSystem.h"
#include "engine/audio/AudioSystem.h"
#include "engine/content/ComponentRegistry.h"
#include "engine/content/Mesh.h"
#include "engine/content/Resources.h"
#include "engine/object/Scene.h"
#include "engine/object/SceneManager.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Shader.h"
#include "tests/engine/content/BinaryTestFiles.h"
#include "tests/engine/render/RenderTestScene.h"
#include "tests/support/CapturedLog.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

namespace
{

TEST(RuntimeSystems, EveryEngineComponentIsNamedAndTheSystemsAreInTheirSlots)
{
    tests::TestScene scene;
    engine::Runtime& runtime = scene.GetRuntime();
    // Level files name components by these same strings, as in "type": "Camera" in the Yard level
    // below.
    for (const char* component : {"Camera", "Renderer", "MeshRenderer", "SkinnedMeshRenderer", "TrailRenderer",
                                  "ParticleSystem", "MuzzleFlash", "AudioSource", "AudioListener", "Animator"})
    {
        SCOPED_TRACE(component);
        EXPECT_NE(runtime.Components().Find(std::string_view(component)), nullptr)
            << "a template naming it would lose it";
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

    // Only the display size changes in this copy of the current facts, so the other screen values
    // stay as the backend had them; the following step lets the render system take up the new
    // size.
    engine::ScreenFacts screen = scene.Scene().Backend().Screen();
    screen.display.width = 2400;
    screen.display.height = 1080;
    scene.Scene().Backend().SetScreen(screen);
    scene.Step();

    EXPECT_EQ(scene.System().ScreenSize(), (engine::Vector2{2400, 1080}));
    EXPECT_NEAR(camera.Aspect(), 2400.0f / 1080.0f, 1e-5f);
    // The lookup name is the file's path without the "Shaders/" folder and the ".json" ending, so
    // "UI/Default" reaches Shaders/UI/Default.json.
    const auto shader = scene.System().FindShader("UI/Default");
    ASSERT_NE(shader, nullptr);
    EXPECT_EQ(shader->Tag("RenderType"), "Transparent");
}

TEST(RuntimeSystems, ALevelFilesCameraAndRenderersDrawWithTheirMeshesAndSharedMaterials)
{
    tests::CapturedLog log;
    tests::TempDir content;
    content.WriteFile("Meshes/Ramp.mesh", tests::TriangleMeshBytes());
    content.WriteFile("Shaders/Zentu/Specular/LightMapped_Normal_HQ.json", R"({"assetType": "Shader"})");
    content.WriteFile("Materials/Crate.json",
                      R"({"assetType": "Material", "shader": "Shaders/Zentu/Specular/LightMapped_Normal_HQ"})");
    // Besides the camera there is a mesh from a file, a primitive box sharing the ramp's material,
    // and a sphere on layer 31 that the camera is later told to skip.
    content.WriteFile("Scenes/Levels/Yard.json", R"({"assetType": "Scene", "objects": [
        {"name": "Camera", "tag": "MainCamera", "position": [0, 1, -10],
         "components": [{"type": "Camera", "fields": {"fieldOfView": 50}}]},
        {"name": "Ramp", "position": [2, 0, 0],
         "components": [{"type": "MeshRenderer", "fields": {"mesh": "Meshes/Ramp", "materials": ["Materials/Crate"]}}]},
        {"name": "Crate", "position": [-2, 0.5, 0],
         "components": [{"type": "MeshRenderer", "fields": {"primitive": "Box", "materials": ["Materials/Crate"]}}]},
        {"name": "Hidden", "layer": 31,
         "components": [{"type": "MeshRenderer", "fields": {"primitive": "Sphere"}}]}
    ]})");
    engine::Resources resources(content.Path());
    tests::RenderTestScene run;
    run.Scene().GetRuntime().UseContent(resources);
    ASSERT_NE(run.Scene().GetWorld().Scenes().LoadNow("Yard"), nullptr);
    run.Step();

    engine::Camera* camera = run.System().MainCamera();
    ASSERT_NE(camera, nullptr) << "the level's camera is the main one";
    EXPECT_FLOAT_EQ(camera->fieldOfView, 50.0f);
    // Clearing bit 31 leaves the other layers visible. The second step is needed because the frame
    // already drawn used the old mask.
    camera->cullingMask = engine::AllLayers & ~engine::LayerBit(31);
    run.Step();
    ASSERT_EQ(run.System().LastFrame().cameras.size(), 1u);
    std::vector<std::string> drawn;
    std::vector<engine::MeshRenderer*> renderers;
    for (const auto& renderer : run.System().LastFrame().cameras[0].drawn)
    {
        ASSERT_NE(renderer.Get(), nullptr);
        drawn.push_back(renderer->Owner().Name());
        renderers.push_back(dynamic_cast<engine::MeshRenderer*>(renderer.Get()));
    }
    // This also guards the indexing below: with exactly these two names in this order,
    // renderers[0] is the ramp and renderers[1] the crate.
    ASSERT_EQ(drawn, (std::vector<std::string>{"Ramp", "Crate"})) << "the layer the camera leaves out is not drawn";

    const engine::MeshRenderer& ramp = *renderers[0];
    ASSERT_NE(ramp.GetMesh(), nullptr);
    EXPECT_EQ(ramp.GetMesh()->TriangleCount(), 1u);
    const engine::Bounds bounds = ramp.WorldBounds();
    // World bounds are the mesh's own bounds moved by the object's position: the triangle spans
    // (0, 0, -1) to (1, 2, 0), and the ramp stands at (2, 0, 0).
    EXPECT_EQ(bounds.Min(), (engine::Vector3{2, 0, -1})) << "the bounds follow the mesh file";
    EXPECT_EQ(bounds.Max(), (engine::Vector3{3, 2, 0}));
    EXPECT_EQ(renderers[1]->Primitive(), engine::PrimitiveType::Box);
    EXPECT_EQ(renderers[1]->WorldBounds().Center(), (engine::Vector3{-2, 0.5f, 0}));
    ASSERT_NE(ramp.SharedMaterial(), nullptr);
    // The pointers are compared, not the contents, so naming the same material path twice must
    // give the same object.
    EXPECT_EQ(ramp.SharedMaterial(), renderers[1]->SharedMaterial()) << "one material asset for both";
    EXPECT_EQ(ramp.SharedMaterial()->GetShader()->ShaderName(), "Zentu/Specular/LightMapped_Normal_HQ");
    EXPECT_FALSE(log.HasProblems());
}

} // namespace
