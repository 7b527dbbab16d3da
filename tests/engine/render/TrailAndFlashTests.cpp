/*
 * Steps small scenes frame by frame to check two effects that change over time, the trail behind a
 * moving object and the flash that shows for a set number of frames, and also checks how trail
 * colours are edited. Objects are moved or the flash is shown first, and the next step brings the
 * effect up to date. Step counts matter, since points age and flashes run out as frames pass.
 */
#include "engine/render/MeshRenderer.h"
#include "engine/render/MuzzleFlash.h"
#include "engine/render/TrailRenderer.h"
#include "tests/engine/render/RenderTestScene.h"

#include <gtest/gtest.h>

namespace
{

using engine::Color;
using engine::TrailRenderer;

TEST(Trail, PointsAreLeftAlongThePathAndFadeAfterTheTrailTime)
{
    tests::RenderTestScene scene;
    engine::GameObject& bullet = scene.Spawn("Bullet");
    TrailRenderer& trail = scene.Add<TrailRenderer>(bullet);
    trail.time = 0.1f;
    trail.minVertexDistance = 0.5f;

    // Each frame moves 1 unit, past the 0.5 minimum, so points land at z = 1 to 6; all six are
    // still younger than 0.1 s when counted.
    for (int frame = 0; frame < 6; ++frame)
    {
        bullet.GetTransform().Translate({0, 0, 1}, engine::Space::World);
        scene.Step();
    }
    EXPECT_EQ(trail.PointCount(), 6u);
    EXPECT_EQ(trail.Points().back().position, (engine::Vector3{0, 0, 6}));

    bullet.GetTransform().Translate({0, 0, 0.2f}, engine::Space::World);
    scene.Step();
    // The last position is read instead of the count because older points can fade during this
    // same step.
    EXPECT_EQ(trail.Points().back().position.z, 6.0f) << "closer than the minimum distance leaves no point";

    trail.emitting = false;
    scene.Step(7);
    EXPECT_EQ(trail.PointCount(), 0u) << "every point faded after 0.1 s";

    trail.emitting = true;
    // The object stands still, so one step leaves a point and the other adds none.
    scene.Step(2);
    EXPECT_EQ(trail.PointCount(), 1u);
    trail.Clear();
    EXPECT_EQ(trail.PointCount(), 0u);
}

TEST(Trail, StartAndEndColoursReplaceOnlyTheirEnd)
{
    TrailRenderer trail;
    trail.colorGradient = engine::Gradient({{Color{1, 0, 0, 1}, 0.0f}, {Color{0, 1, 0, 1}, 0.5f}, {Color{0, 0, 1, 1}, 1.0f}},
                                           {{1.0f, 0.0f}, {0.5f, 1.0f}});
    const Color debris{0.8f, 0.7f, 0.1f, 1.0f};

    trail.SetStartColor(debris);
    trail.SetEndColor(Color{debris.r, debris.g, debris.b, 0.0f});

    EXPECT_EQ(trail.StartColor(), debris);
    EXPECT_EQ(trail.EndColor(), (Color{0.8f, 0.7f, 0.1f, 0.0f}));
    const Color middle = trail.colorGradient.Evaluate(0.5f);
    EXPECT_EQ(middle.g, 1.0f) << "the stop between the ends stays";

    TrailRenderer plain;
    plain.SetEndColor(Color{0, 0, 0, 0});
    EXPECT_EQ(plain.StartColor(), Color::White()) << "the head keeps the default white";
}

TEST(Flash, AMuzzleFlashShowsForItsFramesThenHides)
{
    tests::RenderTestScene scene;
    engine::GameObject& object = scene.Spawn("RifleMuzzleFlash");
    engine::GameObject& quad = object.CreateChild("Quad");
    engine::MeshRenderer& renderer = scene.Add<engine::MeshRenderer>(quad);
    engine::MuzzleFlash& flash = scene.Add<engine::MuzzleFlash>(object);
    flash.flashFrames = 3;
    // Without a camera the frame has no cameras[0] entry to read the drawn renderers from.
    engine::Camera& camera = scene.Add<engine::Camera>(scene.Spawn("Camera"));
    (void)camera;

    scene.Step();
    EXPECT_FALSE(renderer.Enabled()) << "hidden until shown";
    EXPECT_TRUE(scene.System().LastFrame().cameras[0].drawn.empty());

    flash.Show();
    int framesDrawn = 0;
    for (int frame = 0; frame < 6; ++frame)
    {
        scene.Step();
        // Only the quad can be drawn, so each frame adds 0 or 1; running 6 frames for a flash of 3
        // also shows that it ends.
        framesDrawn += static_cast<int>(scene.System().LastFrame().cameras[0].drawn.size());
    }
    EXPECT_EQ(framesDrawn, 3);
    EXPECT_FALSE(flash.IsShowing());
    EXPECT_EQ(flash.ShowCount(), 1u);

    flash.Show();
    object.SetActive(false); // the weapon put away in the middle of a flash
    object.SetActive(true);
    scene.Step();
    EXPECT_TRUE(scene.System().LastFrame().cameras[0].drawn.empty()) << "the cut flash does not come back";
}

} // namespace
