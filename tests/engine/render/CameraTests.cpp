#include "engine/render/Camera.h"
#include "engine/render/CameraRules.h"
#include "engine/render/RenderTexture.h"
#include "tests/engine/render/RenderTestScene.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{

using engine::Camera;
using engine::Vector3;

void ExpectNear(const Vector3& actual, const Vector3& expected, float tolerance, const std::string& what)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
    EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
}

struct ProjectionCase
{
    const char* name;
    bool orthographic;
    Vector3 position;
    Vector3 euler; // pitch, yaw, roll
};

class CameraProjectionTest : public ::testing::TestWithParam<ProjectionCase>
{
protected:
    Camera& MakeCamera()
    {
        const ProjectionCase& c = GetParam();
        engine::GameObject& object = m_Scene.Spawn("Camera");
        object.GetTransform().SetPosition(c.position);
        object.GetTransform().SetEulerAngles(c.euler);
        Camera& camera = m_Scene.Add<Camera>(object);
        camera.orthographic = c.orthographic;
        camera.fieldOfView = 60.0f;
        camera.orthographicSize = 4.0f;
        return camera;
    }

    tests::RenderTestScene m_Scene;
};

TEST_P(CameraProjectionTest, WorldPointsGoToTheScreenAndComeBack)
{
    m_Scene.SetScreen(1920, 1080);
    Camera& camera = MakeCamera();
    const engine::Transform& pose = camera.GetTransform();
    const std::vector<Vector3> localPoints{{0, 0, 5}, {1.5f, -0.7f, 12}, {-3, 2, 40}, {0.2f, 0.1f, 0.5f}};
    for (const Vector3& local : localPoints)
    {
        const Vector3 world = pose.Position() + pose.Rotation() * local;
        SCOPED_TRACE("point " + std::to_string(local.x) + ", " + std::to_string(local.y) + ", " +
                     std::to_string(local.z));
        const Vector3 viewport = camera.WorldToViewportPoint(world);
        EXPECT_NEAR(viewport.z, local.z, 1e-3f) << "the third coordinate is the distance ahead";
        const Vector3 screen = camera.WorldToScreenPoint(world);
        ExpectNear(screen, {viewport.x * 1920.0f, viewport.y * 1080.0f, viewport.z}, 1e-2f, "screen = viewport x pixels");
        ExpectNear(camera.ScreenToWorldPoint(screen), world, 2e-3f, "back from the screen");
        ExpectNear(camera.ViewportToWorldPoint(viewport), world, 2e-3f, "back from the viewport");

        const engine::Ray ray = camera.ScreenPointToRay(screen);
        const float along = engine::Dot(world - ray.origin, ray.direction);
        ExpectNear(ray.GetPoint(along), world, 2e-3f, "the ray through the screen point reaches the world point");
        EXPECT_NEAR(engine::Dot(ray.origin - pose.Position(), pose.Forward()), camera.nearClipPlane, 1e-4f)
            << "rays start on the near plane";
    }
}

TEST_P(CameraProjectionTest, TheViewEdgesAreTheViewportEdges)
{
    m_Scene.SetScreen(1600, 900);
    Camera& camera = MakeCamera();
    const engine::Transform& pose = camera.GetTransform();
    const float distance = 10.0f;
    const float halfHeight = camera.orthographic ? camera.orthographicSize
                                                 : distance * std::tan(camera.fieldOfView * 0.5f * engine::Deg2Rad);
    const float halfWidth = halfHeight * 1600.0f / 900.0f;
    const auto at = [&](float x, float y) { return pose.Position() + pose.Rotation() * Vector3(x, y, distance); };

    ExpectNear(camera.WorldToViewportPoint(at(0, 0)), {0.5f, 0.5f, distance}, 1e-4f, "centre");
    ExpectNear(camera.WorldToViewportPoint(at(halfWidth, halfHeight)), {1, 1, distance}, 1e-4f, "top right");
    ExpectNear(camera.WorldToViewportPoint(at(-halfWidth, -halfHeight)), {0, 0, distance}, 1e-4f, "bottom left");
}

INSTANTIATE_TEST_SUITE_P(
    Cameras, CameraProjectionTest,
    ::testing::Values(ProjectionCase{"PerspectiveAtTheOrigin", false, {0, 0, 0}, {0, 0, 0}},
                      ProjectionCase{"PerspectiveTurnedAndTilted", false, {3, 1.75f, -8}, {15, 120, 5}},
                      ProjectionCase{"OrthographicAtTheOrigin", true, {0, 0, 0}, {0, 0, 0}},
                      ProjectionCase{"OrthographicTurned", true, {-2, 10, 4}, {60, -30, 0}}),
    [](const ::testing::TestParamInfo<ProjectionCase>& testCase) { return std::string(testCase.param.name); });

TEST(CameraViewport, ASubRectangleOfATargetTextureMapsItsOwnPixels)
{
    tests::RenderTestScene scene;
    Camera& camera = scene.Add<Camera>(scene.Spawn("Camera"));
    camera.SetTargetTexture(std::make_shared<engine::RenderTexture>(engine::RenderTextureDescription{400, 200, 16}));
    camera.rect = {0.5f, 0.0f, 0.5f, 1.0f}; // the right half

    const engine::Rect pixels = camera.PixelRect();
    EXPECT_FLOAT_EQ(pixels.x, 200.0f);
    EXPECT_FLOAT_EQ(pixels.width, 200.0f);
    EXPECT_FLOAT_EQ(camera.Aspect(), 1.0f) << "the aspect follows the rectangle, not the screen";
    const Vector3 ahead = camera.WorldToScreenPoint({0, 0, 3});
    EXPECT_NEAR(ahead.x, 300.0f, 1e-3f) << "the centre of the right half";
    EXPECT_NEAR(ahead.y, 100.0f, 1e-3f);
}

TEST(CameraCopy, CopyFromTakesTheSettingsThePoseAndTheLayer)
{
    tests::RenderTestScene scene;
    engine::GameObject& mainObject = scene.Spawn("Main");
    mainObject.GetTransform().SetPosition({1, 2, 3});
    mainObject.GetTransform().SetEulerAngles({10, 20, 0});
    (void)mainObject.SetLayer(5);
    Camera& main = scene.Add<Camera>(mainObject);
    main.fieldOfView = 42.0f;
    main.farClipPlane = 70.0f;
    main.cullingMask = engine::LayerBit(3);
    main.SetAspect(2.0f);
    Camera& helper = scene.Add<Camera>(scene.Spawn("Helper"));

    helper.CopyFrom(main);

    EXPECT_EQ(helper.fieldOfView, 42.0f);
    EXPECT_EQ(helper.farClipPlane, 70.0f);
    EXPECT_EQ(helper.cullingMask, engine::LayerBit(3));
    EXPECT_EQ(helper.Owner().Layer(), 5);
    const Vector3 point{4, -1, 30};
    ExpectNear(helper.WorldToViewportPoint(point), main.WorldToViewportPoint(point), 1e-5f,
               "the copy sees the world exactly as the original");
}

TEST(CameraLayers, TheWeaponCameraAloneDrawsTheWeaponOverTheMainView)
{
    tests::RenderTestScene scene;
    engine::GameObject& rig = scene.Spawn("GameCamera");
    rig.SetTag(std::string(Camera::MainCameraTag));
    Camera& main = scene.Add<Camera>(rig);
    engine::CameraRules::SetUpMainCamera(main);
    engine::GameObject& weaponObject = rig.CreateChild("WeaponCamera");
    weaponObject.GetTransform().SetLocalPosition({0.3f, -0.2f, 0.5f});
    Camera& weapon = scene.Add<Camera>(weaponObject);
    engine::CameraRules::SetUpWeaponCamera(weapon);

    const auto addRenderer = [&](const char* name, int layer) -> engine::Renderer& {
        engine::GameObject& object = scene.Spawn(name);
        (void)object.SetLayer(layer);
        return scene.Add<engine::Renderer>(object);
    };
    engine::Renderer& wall = addRenderer("Wall", 0);
    engine::Renderer& gun = addRenderer("Gun", engine::CameraRules::WeaponLayer);
    engine::Renderer& hud = addRenderer("Hud", engine::CameraRules::HudLayer);
    engine::Renderer& flash = addRenderer("KillCamFlash", engine::CameraRules::EffectOnlyLayer);

    scene.Step();

    const engine::RenderFrameRecord& frame = scene.System().LastFrame();
    ASSERT_EQ(frame.cameras.size(), 2u);
    EXPECT_EQ(frame.cameras[0].cameraName, "GameCamera") << "the main camera draws first, at depth 0";
    EXPECT_EQ(frame.cameras[1].cameraName, "WeaponCamera");
    EXPECT_EQ(frame.cameras[1].clearFlags, engine::CameraClearFlags::DepthOnly)
        << "the weapon is drawn over the world, which stays";
    EXPECT_EQ(frame.cameras[0].drawn, std::vector<engine::Handle<engine::Renderer>>{engine::Handle<engine::Renderer>(wall)});
    EXPECT_EQ(frame.cameras[1].drawn, std::vector<engine::Handle<engine::Renderer>>{engine::Handle<engine::Renderer>(gun)});
    EXPECT_EQ(weaponObject.GetTransform().Position(), rig.GetTransform().Position()) << "at its parent's pose";
    EXPECT_EQ(main.eventMask, 0u);
    EXPECT_FLOAT_EQ(weapon.nearClipPlane, 0.01f);
    (void)hud;

    main.cullingMask = engine::CameraRules::WithEffectOnly(main.cullingMask);
    scene.Step();
    const auto& kill = scene.System().LastFrame().cameras[0].drawn;
    EXPECT_EQ(kill.size(), 2u) << "the kill-cam sees the effect-only layer";
    EXPECT_EQ(kill.back(), engine::Handle<engine::Renderer>(flash));
}

TEST(CameraMain, TheMainCameraIsTheFirstEnabledOneTaggedSo)
{
    tests::RenderTestScene scene;
    Camera& other = scene.Add<Camera>(scene.Spawn("Other"));
    engine::GameObject& firstMain = scene.Spawn("FirstMain");
    firstMain.SetTag("MainCamera");
    Camera& first = scene.Add<Camera>(firstMain);
    engine::GameObject& secondMain = scene.Spawn("SecondMain");
    secondMain.SetTag("MainCamera");
    Camera& second = scene.Add<Camera>(secondMain);
    (void)other;

    EXPECT_EQ(scene.System().MainCamera(), &first);
    first.SetEnabled(false);
    EXPECT_EQ(scene.System().MainCamera(), &second);
    secondMain.SetActive(false);
    EXPECT_EQ(scene.System().MainCamera(), nullptr);
}

} // namespace

namespace
{

// Draws its camera without shadows, giving the others theirs back.
class NoShadows final : public engine::Component
{
    ENGINE_TYPE(NoShadows)

public:
    engine::RenderSystem* system = nullptr;
    float saved = 0.0f;
    int heard = 0;

    void OnBeforeRender() override
    {
        ++heard;
        saved = system->Settings().shadowDistance;
        system->Settings().SetShadowDistance(0.0f);
    }
    void OnAfterRender() override { system->Settings().SetShadowDistance(saved); }
};

TEST(CameraHooks, ACamerasObjectHearsItDrawAndWhatItChangesThereHoldsForThatCameraOnly)
{
    tests::RenderTestScene scene;
    scene.System().Settings().SetShadowDistance(40.0f);
    Camera& world = scene.Add<Camera>(scene.Spawn("World"));
    engine::GameObject& helperObject = scene.Spawn("Helper");
    Camera& helper = scene.Add<Camera>(helperObject);
    helper.depth = 5.0f;
    NoShadows& hook = helperObject.AddComponent<NoShadows>();
    hook.system = &scene.System();
    (void)world;

    scene.Step();

    const auto& cameras = scene.System().LastFrame().cameras;
    ASSERT_EQ(cameras.size(), 2u);
    EXPECT_FLOAT_EQ(cameras[0].shadowDistance, 40.0f);
    EXPECT_FLOAT_EQ(cameras[1].shadowDistance, 0.0f) << "drawn after its object's before-render callback";
    EXPECT_FLOAT_EQ(scene.System().Settings().shadowDistance, 40.0f) << "and given back after it";
    EXPECT_EQ(hook.heard, 1);

    helper.SetEnabled(false);
    EXPECT_TRUE(helper.Render()) << "a disabled camera still draws when asked";
    EXPECT_EQ(hook.heard, 2);
    EXPECT_FLOAT_EQ(scene.System().Settings().shadowDistance, 40.0f);
}

} // namespace
