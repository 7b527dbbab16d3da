// The world drawn by the GL renderer in a real window (a virtual display under xvfb-run in ./test), read back from
// the screen at probe points.

#include "engine/content/Resources.h"
#include "engine/content/Texture.h"
#include "engine/loop/Runtime.h"
#include "engine/loop/SdlBackend.h"
#include "engine/object/GameObject.h"
#include "engine/object/Scene.h"
#include "engine/object/SceneManager.h"
#include "engine/object/Transform.h"
#include "engine/object/World.h"
#include "engine/platform/IRenderDevice.h"
#include "engine/render/Camera.h"
#include "engine/render/CameraRules.h"
#include "engine/render/GlRenderer.h"
#include "engine/render/ImageEffect.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Screenshot.h"
#include "engine/render/Shader.h"

#include "tests/support/CapturedLog.h"
#include "tests/window/PixelProbe.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>

namespace
{

using engine::Color;
using engine::Color32;
using engine::Vector3;

// Renders small 3D scenes through the runtime's frame loop and checks the picture by reading
// pixels back from the screen. The WorldDrawing fixture supplies the window, a scene and a main
// camera; a test adds boxes, lights, effects or further cameras, runs frames and then probes. Most
// probes name a world point, which the main camera projects to a pixel, so they move with that
// camera. The two image effects at work here stand between the camera's picture and the screen. A
// log captured from before the window opens lets tests also require that drawing raised no
// problems.
constexpr int Width = 320;
constexpr int Height = 240;

// Ranges from 0 to 765, with alpha left out. A difference of 150 between two pixels is thus 50
// steps a channel on average.
int Brightness(const Color32& pixel)
{
    return pixel.r + pixel.g + pixel.b;
}

::testing::AssertionResult Near(const std::optional<Color32>& pixel, const Color& expected, int tolerance = 6)
{
    return tests::ShowsColor(pixel, expected, tolerance);
}

std::shared_ptr<engine::Material> MaterialOf(std::string shaderName, const Color& color,
                                             std::string renderType = "Opaque")
{
    // The tag goes on the shader, not on the material, and is what the glow effect later selects
    // objects by. It is added before the shader is moved into the material.
    auto shader = std::make_shared<engine::Shader>(std::move(shaderName));
    shader->tags.emplace_back("RenderType", std::move(renderType));
    auto material = std::make_shared<engine::Material>(std::move(shader), "test material");
    material->SetColor(color);
    return material;
}

// A window with the runtime the game makes, a scene to build in, and a main camera at the origin looking along +Z
// at a black background.
class WorldDrawing : public ::testing::Test
{
protected:
    // The runtime is built on the open backend, and the scene has to exist before Spawn can be
    // used for the camera. A skip or failed assertion returns early with the runtime still null,
    // which TearDown allows for.
    void SetUp() override
    {
        if (!engine::SdlBackend::DisplayAvailable())
            GTEST_SKIP() << "no display";
        m_Backend = std::make_unique<engine::SdlBackend>(
            engine::WindowSettings{.title = "Zentu world test", .width = Width, .height = Height});
        ASSERT_TRUE(m_Backend->IsOpen());
        m_Runtime = std::make_unique<engine::Runtime>(*m_Backend);
        m_Scene = &m_Runtime->GetWorld().Scenes().CreateScene("WorldDrawing");
        engine::GameObject& eye = Spawn("Main Camera");
        eye.SetTag(std::string(engine::Camera::MainCameraTag));
        camera = &eye.AddComponent<engine::Camera>();
        engine::CameraRules::SetUpMainCamera(*camera);
        // Set after SetUpMainCamera, so the plain black background holds whatever that call
        // chooses.
        camera->clearFlags = engine::CameraClearFlags::SolidColor;
        camera->backgroundColor = Color::Black();
    }

    void TearDown() override
    {
        // GoogleTest calls TearDown even when SetUp skipped, so the runtime may not exist.
        // Otherwise it goes before the backend it was built on.
        if (m_Runtime)
            m_Runtime->Shutdown();
        m_Runtime.reset();
        m_Backend.reset();
    }

    engine::GameObject& Spawn(std::string name) { return m_Scene->CreateObject(std::move(name)); }

    engine::MeshRenderer& Box(std::string name, const Vector3& at, std::shared_ptr<engine::Material> material,
                              const Vector3& scale = Vector3(1.0f))
    {
        // The box is one unit wide before scaling and centred on the given point, so its front is
        // half a scale nearer to the camera: at z = 150 with a scale of 20 it is at 140.
        engine::GameObject& object = Spawn(std::move(name));
        object.GetTransform().SetPosition(at);
        object.GetTransform().SetLocalScale(scale);
        auto& renderer = object.AddComponent<engine::MeshRenderer>();
        renderer.SetPrimitive(engine::PrimitiveType::Box);
        renderer.SetSharedMaterial(std::move(material));
        return renderer;
    }

    void Frames(int count = 2)
    {
        for (int i = 0; i < count; ++i)
            m_Runtime->Loop().RunFrame();
    }

    // A point of the world as the main camera shows it, read from the screen.
    std::optional<Color32> At(const Vector3& world)
    {
        // What comes back is whatever the screen shows at that pixel, which may be something in
        // front of the point. A probe inside a box reads the face the camera sees there. The cast
        // drops the fraction of the pixel position.
        const Vector3 screen = camera->WorldToScreenPoint(world);
        return Device().ReadPresentedPixel(static_cast<int>(screen.x), static_cast<int>(screen.y));
    }
    std::optional<Color32> AtPixel(int x, int y) { return Device().ReadPresentedPixel(x, y); }

    engine::IRenderDevice& Device() { return m_Backend->RenderDevice(); }
    engine::Runtime& Runtime() { return *m_Runtime; }
    engine::RenderSystem& Renderer() { return *m_Runtime->GetWorld().System<engine::RenderSystem>(); }

    // Owned by the runtime's world through its object, so it is not valid after TearDown.
    engine::Camera* camera = nullptr;
    // Constructed before SetUp runs, so HasProblems also covers the opening of the window and the
    // making of the runtime.
    tests::CapturedLog log;

private:
    std::unique_ptr<engine::SdlBackend> m_Backend;
    std::unique_ptr<engine::Runtime> m_Runtime;
    engine::Scene* m_Scene = nullptr;
};

TEST_F(WorldDrawing, FogHidesAFarBoxInItsColourAndLeavesANearOneAsItIs)
{
    const Color white{1.0f, 1.0f, 1.0f, 1.0f};
    const Color fogColor{0.8f, 0.3f, 0.6f, 1.0f};
    auto unlit = MaterialOf("Zentu/Unlit/Plain", white);
    Box("Near", {-1.0f, 0.0f, 5.0f}, unlit);
    Box("Far", {30.0f, 0.0f, 150.0f}, unlit, Vector3(20.0f));
    engine::RenderSettings& settings = Renderer().Settings();
    settings.fog = true;
    settings.fogMode = engine::FogMode::Exponential;
    settings.fogDensity = 0.05f;
    settings.fogColor = fogColor;
    Frames();
    // The white that is left at this distance is about exp(-0.05 * 140) = 0.0009, far below one
    // step in 255, so the plain fog colour is expected.
    EXPECT_TRUE(Near(At({30.0f, 0.0f, 140.0f}), fogColor)) << "at 140 units the fog is all there is";
    // exp(-0.05 x 4.5) of the white is left at the near box's front.
    const float left = std::exp(-0.05f * 4.6f);
    // The 4.6 above is about the straight distance from the camera to (-1, 0, 4.5), the square
    // root of 21.25. It leaves a share of about 0.79, so green, for example, comes to 0.79 + 0.3 *
    // 0.21 = 0.86.
    const Color nearColor{white.r * left + fogColor.r * (1.0f - left), white.g * left + fogColor.g * (1.0f - left),
                          white.b * left + fogColor.b * (1.0f - left), 1.0f};
    EXPECT_TRUE(Near(At({-1.0f, 0.0f, 4.5f}), nearColor, 10));
    EXPECT_TRUE(Near(AtPixel(2, 2), Color::Black())) << "the background is not fogged";

    // The same point is probed again without fog, which proves that the far box was there and
    // hidden, not missing or out of view.
    settings.fog = false;
    Frames();
    EXPECT_TRUE(Near(At({30.0f, 0.0f, 140.0f}), white)) << "without fog the far box shows";
    EXPECT_FALSE(log.HasProblems());
}

TEST_F(WorldDrawing, ALitBoxIsBrighterOnTheFaceTheLightFallsOn)
{
    auto lit = MaterialOf("Zentu/Specular/LightMapped_LQ", Color{0.8f, 0.8f, 0.8f, 1.0f});
    // Half the diagonal of a 1.5-unit square is about 1.06, so after the turn the nearest edge is
    // at z = 2.94, in the middle of the picture.
    engine::MeshRenderer& box = Box("Crate", {0.0f, 0.0f, 4.0f}, lit, Vector3(1.5f));
    // Turned 45 degrees, so the camera sees a face to each side of its edge.
    box.GetTransform().SetEulerAngles({0.0f, 45.0f, 0.0f});
    engine::GameObject& sun = Spawn("Sun");
    // Shining along +X: the face turned towards -X, on the left, takes the light.
    sun.GetTransform().SetEulerAngles({0.0f, 90.0f, 0.0f});
    sun.AddComponent<engine::Light>().intensity = 1.0f;
    Renderer().Settings().ambientLight = Color{0.2f, 0.2f, 0.2f, 1.0f};
    Frames();
    // Both points lie inside the box; the pixels show the face in front of each, left and right of
    // the edge.
    const auto litFace = At({-0.4f, 0.0f, 4.0f});
    const auto darkFace = At({0.4f, 0.0f, 4.0f});
    ASSERT_TRUE(litFace && darkFace);
    EXPECT_GT(Brightness(*litFace), Brightness(*darkFace) + 150);
    // The surface colour times the ambient light, 0.8 * 0.2 = 0.16. The sun shines away from this
    // face and adds nothing.
    EXPECT_TRUE(Near(darkFace, Color{0.16f, 0.16f, 0.16f, 1.0f})) << "the other face has the ambient light alone";

    // The sun turned round lights the other face.
    sun.GetTransform().SetEulerAngles({0.0f, -90.0f, 0.0f});
    Frames();
    // The same two pixels with their roles exchanged, so a face that is brighter for some other
    // reason than the light would fail here.
    EXPECT_GT(Brightness(*At({0.4f, 0.0f, 4.0f})), Brightness(*At({-0.4f, 0.0f, 4.0f})) + 150);
    EXPECT_FALSE(log.HasProblems());
}

TEST_F(WorldDrawing, TheWeaponCameraDrawsItsLayerOverWhatTheMainCameraDrew)
{
    const Color red{0.9f, 0.1f, 0.1f, 1.0f};
    const Color green{0.1f, 0.9f, 0.1f, 1.0f};
    const Color blue{0.1f, 0.1f, 0.9f, 1.0f};
    Box("Wall", {0.0f, 0.0f, 5.0f}, MaterialOf("Zentu/Unlit/Plain", red), Vector3(6.0f, 6.0f, 0.2f));
    // The gun is farther than the wall, yet on the weapon camera's layer it is drawn over it.
    engine::MeshRenderer& gun = Box("Gun", {0.0f, 0.0f, 8.0f}, MaterialOf("Zentu/Unlit/Plain", green));
    gun.Owner().SetLayer(engine::CameraRules::WeaponLayer);
    // Beside the gun on the same layer, seen by the main camera alone it would show over the wall.
    engine::MeshRenderer& other = Box("Sight", {-1.0f, 0.0f, 3.0f}, MaterialOf("Zentu/Unlit/Plain", blue),
                                      Vector3(0.3f));
    other.Owner().SetLayer(engine::CameraRules::WeaponLayer);

    engine::GameObject& weaponEye = Spawn("Weapon Camera");
    // As a child of the main camera, the weapon camera looks from the same place. The probes
    // depend on that, since they are projected by the main camera.
    weaponEye.GetTransform().SetParent(&camera->GetTransform(), false);
    auto& weapon = weaponEye.AddComponent<engine::Camera>();
    // Setting it up gives the camera its place after the main one, the layer it draws and a clear
    // of the depth alone, which the three checks below rely on.
    engine::CameraRules::SetUpWeaponCamera(weapon);
    Frames();

    // The wall's front is at z = 4.9 and the gun is centred at 8. Green can show here just because
    // the depth left by the wall is gone when the gun is drawn.
    EXPECT_TRUE(Near(At({0.0f, 0.0f, 8.0f}), green)) << "the weapon camera's layer comes last, over the wall";
    EXPECT_TRUE(Near(At({1.5f, 1.5f, 4.9f}), red)) << "the weapon camera clears only the depth";
    EXPECT_TRUE(Near(At({-1.0f, 0.0f, 3.0f}), blue));

    weapon.SetEnabled(false);
    Frames();
    EXPECT_TRUE(Near(At({0.0f, 0.0f, 8.0f}), red)) << "the main camera leaves the weapon layer out";
    // The sight at z = 3 is nearer than the wall, so depth alone would show it. Red means that the
    // main camera skips the layer.
    EXPECT_TRUE(Near(At({-1.0f, 0.0f, 3.0f}), red));
    EXPECT_FALSE(log.HasProblems());
}

// The selective glow as the game's effect runs it: the glow-tagged objects drawn again alone by a helper camera
// into a target, blurred, and laid over the image.
class WindowGlow final : public engine::ImageEffect
{
    ENGINE_TYPE(WindowGlow)

public:
    // Not owned, and dereferenced in RenderImage without a check, so it has to be set before the
    // first frame with this effect.
    engine::Camera* helper = nullptr;
    std::shared_ptr<engine::Shader> selective = std::make_shared<engine::Shader>("Zentu/Glow/SelectiveRender");
    std::shared_ptr<engine::Material> blur =
        std::make_shared<engine::Material>(std::make_shared<engine::Shader>("Zentu/Glow/Blur"), "blur");
    std::shared_ptr<engine::Material> composite =
        std::make_shared<engine::Material>(std::make_shared<engine::Shader>("Zentu/Glow/Composite"), "composite");

    WindowGlow()
    {
        // The tag value to match: drawing with this shader takes in the objects whose own shader
        // carries the same RenderType value and leaves out the rest.
        selective->tags.emplace_back("RenderType", "Glow");
        composite->SetFloat("_IntensityOuter", 1.5f);
        composite->SetFloat("_IntensityInner", 0.5f);
        composite->SetColor("_Tint", Color{1.0f, 1.0f, 1.0f, 1.0f});
    }

    void RenderImage(engine::RenderSystem& system, const std::shared_ptr<engine::RenderTexture>& source,
                     const std::shared_ptr<engine::RenderTexture>& destination) override
    {
        // The glow target has the size of the picture, so that it lines up with it; the blurred
        // copy has half that, 160 x 120 for a 320 x 240 source.
        auto glow = system.GetTemporary(source->Width(), source->Height(), 24);
        auto blurred = system.GetTemporary(source->Width() / 2, source->Height() / 2, 0);
        // Copied anew each time, so the helper follows the camera this effect sits on. The copy
        // comes first because the clear settings and the target below must override what it brings
        // along.
        helper->CopyFrom(*Owner().GetComponent<engine::Camera>());
        helper->clearFlags = engine::CameraClearFlags::SolidColor;
        helper->backgroundColor = Color{0.0f, 0.0f, 0.0f, 0.0f};
        helper->SetTargetTexture(glow);
        helper->RenderWithShader(*selective, "RenderType");
        // Offsets of two source pixels in texture coordinates, along both diagonals: for a 320 x
        // 240 source, 2 / 320 = 0.00625 across and 2 / 240 = 0.0083 up.
        blur->SetVector("_Offsets", engine::Vector4(2.0f / source->Width(), 2.0f / source->Height(),
                                                    -2.0f / source->Width(), 2.0f / source->Height()));
        system.Blit(glow.get(), blurred.get(), blur.get());
        composite->SetRenderTexture("_GlowTex", blurred);
        system.Blit(source.get(), destination.get(), composite.get());
        // Dropped before the target is released, so the material does not keep hold of a temporary
        // that may be handed out again.
        composite->SetRenderTexture("_GlowTex", nullptr);
        system.ReleaseTemporary(glow);
        system.ReleaseTemporary(blurred);
    }
};

TEST_F(WorldDrawing, TheGlowEffectBrightensTheGlowTaggedObjectAndNothingElse)
{
    const Color grey{0.35f, 0.35f, 0.35f, 1.0f};
    auto glowing = MaterialOf("Zentu/Unlit/Glow", grey, "Glow");
    Box("Glowing", {-1.5f, 0.0f, 6.0f}, glowing);
    Box("Plain", {1.5f, 0.0f, 6.0f}, MaterialOf("Zentu/Unlit/Plain", grey));
    Frames();
    // Measured before the effect exists, as the base for the comparison. Grey of 0.35 sums to
    // about 267 of 765, which leaves room for the box to brighten by more than 150.
    const auto glowBefore = At({-1.5f, 0.0f, 5.5f});
    const auto plainBefore = At({1.5f, 0.0f, 5.5f});
    ASSERT_TRUE(Near(glowBefore, grey));
    ASSERT_TRUE(Near(plainBefore, grey));

    engine::GameObject& helperObject = Spawn("Glow Camera");
    auto& helper = helperObject.AddComponent<engine::Camera>();
    helper.SetEnabled(false); // draws only when the effect asks
    // Added to the main camera's own object, because RenderImage looks for a Camera on its owner.
    // The helper is assigned before the next frame runs.
    auto& effect = camera->Owner().AddComponent<WindowGlow>();
    effect.helper = &helper;
    Frames();
    const auto glowAfter = At({-1.5f, 0.0f, 5.5f});
    const auto plainAfter = At({1.5f, 0.0f, 5.5f});
    ASSERT_TRUE(glowAfter && plainAfter);
    EXPECT_GT(Brightness(*glowAfter), Brightness(*glowBefore) + 150) << "the glow adds to the tagged box";
    EXPECT_TRUE(Near(plainAfter, grey)) << "the untagged box is left as it was";
    EXPECT_TRUE(Near(AtPixel(2, 2), Color::Black()));
    // The effect's two passes, blur and composite. Drawing the glow objects through the helper
    // camera does not count as a blit.
    ASSERT_EQ(Renderer().LastFrame().blits.size(), 2u);
    EXPECT_EQ(Renderer().LastFrame().blits.back().destinationId, 0u) << "the last pass goes to the screen";
    EXPECT_FALSE(log.HasProblems());
}

// A fish-eye lens as the game's effect runs it: one pass from the image into the screen.
class WindowLens final : public engine::ImageEffect
{
    ENGINE_TYPE(WindowLens)

public:
    std::shared_ptr<engine::Material> lens =
        std::make_shared<engine::Material>(std::make_shared<engine::Shader>("Zentu/ImageEffects/FishEye"), "lens");

    void RenderImage(engine::RenderSystem& system, const std::shared_ptr<engine::RenderTexture>& source,
                     const std::shared_ptr<engine::RenderTexture>& destination) override
    {
        system.Blit(source.get(), destination.get(), lens.get());
    }
};

TEST_F(WorldDrawing, TheFishEyeLensSwellsTheMiddleOfThePicture)
{
    // A small box in the middle: through the lens it covers more of the screen.
    Box("Target", {0.0f, 0.0f, 10.0f}, MaterialOf("Zentu/Unlit/Plain", Color::White()));
    auto& lens = camera->Owner().AddComponent<WindowLens>();
    // Counts nearly white samples along the middle row, one in four pixels, so at most 80. A pixel
    // that cannot be read counts as black.
    const auto whiteAcross = [this] {
        int count = 0;
        for (int x = 0; x < Width; x += 4)
            count += Brightness(AtPixel(x, Height / 2).value_or(Color32{0, 0, 0, 0})) > 600 ? 1 : 0;
        return count;
    };
    // The baseline is taken through the effect at zero intensity, so the two counts differ by the
    // distortion and not by the presence of the pass.
    lens.lens->SetFloat("_Intensity_x", 0.0f);
    lens.lens->SetFloat("_Intensity_y", 0.0f);
    Frames();
    const int plain = whiteAcross();
    ASSERT_GT(plain, 3) << "the lens at rest passes the picture on";
    lens.lens->SetFloat("_Intensity_x", 0.8f);
    lens.lens->SetFloat("_Intensity_y", 0.8f);
    Frames();
    // At least three more samples, which is about 12 more pixels of white across the row.
    EXPECT_GT(whiteAcross(), plain + 2);
    EXPECT_FALSE(log.HasProblems());
}

TEST_F(WorldDrawing, TheSkyShowsBehindTheWorldAndTurnsWithItsRotation)
{
    auto skyShader = std::make_shared<engine::Shader>("Zentu/Skybox");
    auto sky = std::make_shared<engine::Material>(skyShader, "sky");
    sky->SetColor("_Tint", Color::White());
    sky->SetFloat("_Rotation", 0.0f);
    Renderer().Settings().skybox = sky;
    // Replaces the solid colour that the fixture gave the camera; the sky is not asked for
    // otherwise.
    camera->clearFlags = engine::CameraClearFlags::Skybox;
    Box("Crate", {0.0f, -1.0f, 5.0f}, MaterialOf("Zentu/Unlit/Plain", Color{0.0f, 0.0f, 1.0f, 1.0f}));
    // The untextured sky's sun stands low ahead, along +Z of the sky.
    const Vector3 sunDirection = glm::normalize(Vector3(0.0f, 0.3f, 1.0f));
    Frames();
    // The camera is at the origin, so the distance of 100 does not affect the pixel; just the
    // direction counts. The crate lies below the middle and does not cover it.
    const auto sunAhead = At(sunDirection * 100.0f);
    ASSERT_TRUE(sunAhead);
    EXPECT_GT(Brightness(*sunAhead), 500) << "the sun is ahead";
    EXPECT_TRUE(Near(At({0.0f, -1.0f, 4.5f}), Color{0.0f, 0.0f, 1.0f, 1.0f})) << "the world is drawn over the sky";

    // The sky's material is changed in place after it has been drawn, so this also requires the
    // renderer to read its values again.
    sky->SetFloat("_Rotation", 120.0f);
    Frames();
    EXPECT_LT(Brightness(*At(sunDirection * 100.0f)), Brightness(*sunAhead) - 100)
        << "turning the sky takes the sun away";
    EXPECT_FALSE(log.HasProblems());
}

TEST_F(WorldDrawing, BoxesOutsideTheViewAreCulledAndTheRestDrawnInBatches)
{
    auto material = MaterialOf("Zentu/Specular/LightMapped_LQ", Color::White());
    for (int i = 0; i < 10; ++i)
        Box("Seen " + std::to_string(i), {float(i) - 5.0f, 0.0f, 10.0f}, material, Vector3(0.5f));
    // At z = -10, behind a camera that looks along +Z, so these five make up the culled count.
    for (int i = 0; i < 5; ++i)
        Box("Behind " + std::to_string(i), {float(i), 0.0f, -10.0f}, material);
    auto& emitterObject = Spawn("Sparks");
    emitterObject.GetTransform().SetPosition({0.0f, 2.0f, 8.0f});
    auto& sparks = emitterObject.AddComponent<engine::ParticleSystem>();
    sparks.rateOverTime = 200.0f;
    sparks.startLifetime = 1.0f;
    // The emitter needs time to release something: without a live spark in the last frame there
    // would be no second draw call.
    Frames(5);
    ASSERT_NE(Renderer().Gpu(), nullptr);
    const engine::GlFrameStats& stats = Renderer().Gpu()->LastFrameStats();
    EXPECT_EQ(stats.culled, 5);
    // Counts the visible boxes alone; the sparks show up in the draw calls but not here.
    EXPECT_EQ(stats.instances, 10);
    EXPECT_EQ(stats.drawCalls, 2) << "ten boxes of one mesh and material in one call, the sparks in another";
    EXPECT_FALSE(log.HasProblems());
}

TEST_F(WorldDrawing, AScreenshotOfALevelFileIsThePictureOnTheScreen)
{
    tests::TempDir content;
    // The files refer to one another by path under the content folder without the extension, so
    // the folders and names here must match the strings in the material and the scene.
    content.WriteFile("Shaders/Zentu/Unlit/Plain.json", R"({"assetType": "Shader"})");
    content.WriteFile("Materials/Orange.json", R"({"assetType": "Material", "shader": "Shaders/Zentu/Unlit/Plain",
        "colors": {"_Color": [1, 0.5, 0, 1]}})");
    content.WriteFile("Scenes/Levels/Yard.json", R"({"assetType": "Scene", "objects": [
        {"name": "Camera", "tag": "MainCamera", "position": [0, 0, -10],
         "components": [{"type": "Camera", "fields": {"clearFlags": "SolidColor", "backgroundColor": [0, 0, 0.5, 1]}}]},
        {"name": "Crate", "position": [0, 0, 0], "scale": [3, 3, 3],
         "components": [{"type": "MeshRenderer", "fields": {"primitive": "Box", "materials": ["Materials/Orange"]}}]}
    ]})");
    engine::Resources resources(content.Path());
    // The fixture's camera carries the main camera's tag too. Switched off, it leaves the picture
    // to the camera in the level file.
    camera->SetEnabled(false);
    // The fixture's own runtime world takes the content.
    engine::Runtime& runtime = Runtime();
    // The content has to be in place before LoadNow can find the level by its short name.
    runtime.UseContent(resources);
    ASSERT_NE(runtime.GetWorld().Scenes().LoadNow("Yard"), nullptr);
    const std::filesystem::path file = content.Path() / "shot.png";
    // Saves from within the frame's render phase. The hook stays registered and refers to locals
    // of this test, so frames may be run just while they are alive.
    runtime.Loop().AddHook(engine::FramePhase::Render, [&] { engine::SaveScreenshot(Renderer(), file); });
    Frames(1);

    std::ifstream in(file, std::ios::binary);
    ASSERT_TRUE(in) << "the screenshot was written";
    // The extra parentheses keep this from being parsed as the declaration of a function.
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto picture = engine::ReadPngTexture(engine::FileBytes(bytes));
    ASSERT_NE(picture.asset, nullptr) << picture.error;
    EXPECT_EQ(picture.asset->Width(), static_cast<std::uint32_t>(Width));
    EXPECT_EQ(picture.asset->Height(), static_cast<std::uint32_t>(Height));
    const auto middle = picture.asset->Pixel(Width / 2, Height / 2);
    const auto corner = picture.asset->Pixel(2, 2);
    // The crate's front is 3 units wide at z = -1.5, 8.5 from the level's camera: it covers the
    // centre of the picture but leaves the corner at (2, 2) to the background.
    EXPECT_TRUE(Near(middle, Color{1.0f, 0.5f, 0.0f, 1.0f})) << "the crate fills the middle";
    EXPECT_TRUE(Near(corner, Color{0.0f, 0.0f, 0.5f, 1.0f})) << "the camera's background around it";
    EXPECT_TRUE(Near(AtPixel(Width / 2, Height / 2), Color{1.0f, 0.5f, 0.0f, 1.0f})) << "as the screen shows it";
    // Nothing with the suffix .partial may remain beside the finished picture.
    EXPECT_FALSE(std::filesystem::exists(file.string() + ".partial"));
    EXPECT_FALSE(log.HasProblems());
}

} // namespace
