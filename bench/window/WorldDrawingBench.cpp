// The window's frame at 1280x720 on whatever GL the display offers (llvmpipe under Xvfb): a level of 20,000
// triangles, 40 characters of 11 parts, 40 emitters of about 50 particles, fog, the sky and a sun, seen by the main
// and the weapon camera, with the HUD over them on its own camera; and a screen of the interface alone, 1,000
// widgets of one atlas with 200 labels. Each iteration is one whole frame of the loop up to the swap. Run it on a
// display, e.g.
//   xvfb-run -a -s "-screen 0 1280x720x24" build/release/bench/window_bench

#include "engine/content/Mesh.h"
#include "engine/content/SpriteAtlas.h"
#include "engine/content/Texture.h"
#include "engine/loop/Runtime.h"
#include "engine/loop/SdlBackend.h"
#include "engine/object/GameObject.h"
#include "engine/object/Scene.h"
#include "engine/object/SceneManager.h"
#include "engine/object/Transform.h"
#include "engine/object/World.h"
#include "engine/render/Camera.h"
#include "engine/render/CameraRules.h"
#include "engine/render/GlRenderer.h"
#include "engine/render/GlUiRenderer.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Shader.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace
{

// Builds two scenes in a real window and times whole frames of the runtime's loop: a level with
// characters, particles and a HUD, and a screen made of interface widgets alone. The helpers make
// the materials, the atlas, the ground mesh and the placed widgets that the scenes share. Both
// benchmarks follow the same order: open the window or give up, fill the scene, run untimed
// frames, time the loop, read the last frame's statistics, then shut the runtime down while the
// window still exists.
std::shared_ptr<engine::Material> MaterialOf(const char* shaderName, const engine::Color& color)
{
    auto material = std::make_shared<engine::Material>(std::make_shared<engine::Shader>(shaderName), shaderName);
    material->SetColor(color);
    return material;
}

// The benchmark's 1280 x 720 window; null, with the benchmark skipped, where none can open.
std::unique_ptr<engine::SdlBackend> OpenWindow(benchmark::State& state)
{
    std::unique_ptr<engine::SdlBackend> backend;
    if (!engine::SdlBackend::DisplayAvailable())
        state.SkipWithError("no display: run it under xvfb-run");
    else
    {
        backend = std::make_unique<engine::SdlBackend>(
            engine::WindowSettings{.title = "Zentu bench", .width = 1280, .height = 720});
        // The backend can be constructed without its window having opened. Dropping it here leaves
        // callers one thing to test, a null pointer.
        if (!backend->IsOpen())
        {
            state.SkipWithError("the window did not open");
            backend.reset();
        }
    }
    // A caller that gets null returns before its own timing loop, so the state's loop is entered
    // here instead. After SkipWithError it makes no iterations.
    if (!backend)
    {
        for (auto _ : state)
        {
        }
    }
    return backend;
}

// One atlas of 256 x 256 with a sliced frame, a disc and a bar.
std::shared_ptr<engine::SpriteAtlas> BenchAtlas()
{
    std::vector<std::uint8_t> pixels(256 * 256 * 4, 255);
    // Only the alpha byte changes; the colour stays white so that each widget's own tint shows.
    // Byte 1200 belongs to pixel 300, column 300 % 256 = 44, which is in the left half and gets
    // alpha 220. The frame and the disc lie in that half, the bar in the opaque one.
    for (std::size_t i = 0; i < pixels.size(); i += 4)
        pixels[i + 3] = static_cast<std::uint8_t>((i / 4) % 256 < 128 ? 220 : 255);
    auto texture = std::make_shared<engine::Texture>(256, 256, std::move(pixels));
    // Works out the texture coordinates from the pixel rectangle: the bar at x = 128, 128 wide and
    // 32 high, becomes x = 0.5, width 0.5, height 0.125. The one border value is used for all four
    // sides. The divisor must match the texture's size.
    const auto sprite = [](std::string name, engine::Rect rect, float border) {
        engine::Sprite made;
        made.name = std::move(name);
        made.rect = rect;
        made.border = engine::Vector4(border);
        made.uv = engine::Rect{rect.x / 256.0f, rect.y / 256.0f, rect.width / 256.0f, rect.height / 256.0f};
        return made;
    };
    return std::make_shared<engine::SpriteAtlas>(
        texture, std::vector<engine::Sprite>{sprite("frame", {0, 0, 64, 64}, 16.0f), sprite("disc", {64, 0, 64, 64}, 0.0f),
                                             sprite("bar", {128, 0, 128, 32}, 8.0f)});
}

// Adds a child whose anchors and pivot are all at zero, so that callers can give a position and a
// size directly, without working from the parent's extent. The returned transform also leads to
// the new object through Owner(), which is how the image and label helpers add their component.
engine::RectTransform& Place(engine::GameObject& parent, const engine::Vector2& at, const engine::Vector2& size)
{
    engine::GameObject& object = parent.CreateChild("Widget");
    auto& rect = object.AddComponent<engine::RectTransform>();
    rect.SetAnchors(engine::Vector2(0.0f), engine::Vector2(0.0f));
    rect.SetPivot(engine::Vector2(0.0f));
    rect.SetAnchoredPosition(at);
    rect.SetSizeDelta(size);
    return rect;
}

// The sprite is chosen by its name in the atlas, so the name must be one that BenchAtlas made.
engine::Image& AddImage(engine::GameObject& parent, const std::shared_ptr<engine::SpriteAtlas>& atlas,
                        const char* sprite, const engine::Vector2& at, const engine::Vector2& size)
{
    auto& image = Place(parent, at, size).Owner().AddComponent<engine::Image>();
    image.SetSprite(atlas, sprite);
    // Converted to a string so that the text is compared and not the pointers. The disc has no
    // border to slice; the frame and the bar have one. A caller that wants another type must set
    // it after this call.
    image.SetType(std::string(sprite) == "disc" ? engine::ImageType::Simple : engine::ImageType::Sliced);
    return image;
}

// Places the text in the same way as AddImage, so a label and the image behind it can use the same
// coordinates.
engine::Label& AddLabel(engine::GameObject& parent, std::string text, const engine::Vector2& at,
                        const engine::Vector2& size, float fontSize)
{
    auto& label = Place(parent, at, size).Owner().AddComponent<engine::Label>();
    label.fontSize = fontSize;
    label.SetText(std::move(text));
    return label;
}

// Rolling ground of cells x cells quads: 2 x cells^2 triangles.
std::shared_ptr<engine::Mesh> Ground(int cells, float size)
{
    std::vector<engine::Vector3> positions;
    std::vector<engine::Vector3> normals;
    std::vector<engine::Vector2> uvs;
    std::vector<std::uint32_t> indices;
    // A row of quads needs one more vertex than it has quads. With 100 cells that is 101 x 101 =
    // 10,201 vertices for 20,000 triangles.
    const int side = cells + 1;
    for (int z = 0; z < side; ++z)
    {
        for (int x = 0; x < side; ++x)
        {
            const float u = float(x) / float(cells);
            const float v = float(z) / float(cells);
            // Waves of at most 0.6 up or down. The normals below stay straight up, so the lighting
            // does not follow the slopes.
            const float height = 0.6f * std::sin(u * 17.0f) * std::cos(v * 13.0f);
            // Centres the ground on the origin: a size of 120 runs from -60 to 60.
            positions.emplace_back((u - 0.5f) * size, height, (v - 0.5f) * size);
            normals.emplace_back(0.0f, 1.0f, 0.0f);
            uvs.emplace_back(u, v);
        }
    }
    for (int z = 0; z < cells; ++z)
    {
        for (int x = 0; x < cells; ++x)
        {
            // Index of the quad's first corner, and below it the vertex one row further on. With
            // 100 cells, z = 2 and x = 3 give at = 205 and up = 306, hence the triangles 205, 306,
            // 206 and 206, 306, 307.
            const auto at = static_cast<std::uint32_t>(z * side + x);
            const auto up = at + static_cast<std::uint32_t>(side);
            indices.insert(indices.end(), {at, up, at + 1, at + 1, up, up + 1});
        }
    }
    return std::make_shared<engine::Mesh>(std::move(positions), std::move(normals), std::move(uvs),
                                          std::move(indices));
}

// One iteration is one frame of the full scene. The scene is finished before the first frame runs,
// and nothing is added or removed while the clock runs.
void WindowFrameOfALevel(benchmark::State& state)
{
    const std::unique_ptr<engine::SdlBackend> window = OpenWindow(state);
    if (!window)
        return;
    engine::SdlBackend& backend = *window;
    // Declared after the window, so it is destroyed before the backend it was given.
    engine::Runtime runtime(backend);
    engine::World& world = runtime.GetWorld();
    world.GetTime().SetTargetFrameRate(0); // as fast as it draws
    // Dereferenced unchecked, so the runtime must have put a render system into its world by now.
    engine::RenderSystem& system = *world.System<engine::RenderSystem>();
    engine::Scene& scene = world.Scenes().CreateScene("Level");

    engine::GameObject& rig = scene.CreateObject("GameCamera");
    rig.SetTag("MainCamera");
    rig.GetTransform().SetPosition({0.0f, 6.0f, -30.0f});
    rig.GetTransform().SetEulerAngles({12.0f, 0.0f, 0.0f});
    engine::CameraRules::SetUpMainCamera(rig.AddComponent<engine::Camera>());
    // The weapon camera, and later the HUD camera, are children of the rig and take its position
    // and rotation from it.
    engine::GameObject& weaponEye = rig.CreateChild("WeaponCamera");
    engine::CameraRules::SetUpWeaponCamera(weaponEye.AddComponent<engine::Camera>());
    // Hung under the weapon camera, so its small offset keeps it in the same place in that
    // camera's view, and put on the weapon layer.
    engine::GameObject& gun = weaponEye.CreateChild("Gun");
    (void)gun.SetLayer(engine::CameraRules::WeaponLayer);
    gun.GetTransform().SetLocalPosition({0.3f, -0.3f, 0.8f});
    gun.GetTransform().SetLocalScale({0.1f, 0.1f, 0.6f});
    auto& gunRenderer = gun.AddComponent<engine::MeshRenderer>();
    gunRenderer.SetPrimitive(engine::PrimitiveType::Box);
    gunRenderer.SetSharedMaterial(MaterialOf("Zentu/Specular/LightMapped_Normal_HQ", {0.3f, 0.3f, 0.35f, 1.0f}));

    engine::GameObject& sun = scene.CreateObject("Sun");
    sun.GetTransform().SetEulerAngles({50.0f, 30.0f, 0.0f});
    sun.AddComponent<engine::Light>();
    engine::RenderSettings& settings = system.Settings();
    settings.fog = true;
    settings.fogDensity = 0.01f;
    settings.skybox = std::make_shared<engine::Material>(std::make_shared<engine::Shader>("Zentu/Skybox"), "Sky");

    engine::GameObject& ground = scene.CreateObject("Ground");
    auto& groundRenderer = ground.AddComponent<engine::MeshRenderer>();
    // 100 x 100 quads give the level's 20,000 triangles over 120 units.
    groundRenderer.SetMesh(Ground(100, 120.0f));
    groundRenderer.SetSharedMaterial(MaterialOf("Zentu/Specular/LightMapped_LQ", {0.45f, 0.5f, 0.4f, 1.0f}));

    // One material object for all forty characters, and likewise one for all the emitters further
    // down.
    const auto skin = MaterialOf("Zentu/Skin/AdditiveEmission", {0.6f, 0.2f, 0.2f, 1.0f});
    for (int i = 0; i < 40; ++i)
    {
        engine::GameObject& body = scene.CreateObject("Alien");
        // Four rows of ten: character 23 stands at x = 3 * 4 - 18 = -6, z = 2 * 5 = 10.
        body.GetTransform().SetPosition({float(i % 10) * 4.0f - 18.0f, 1.0f, float(i / 10) * 5.0f});
        auto& renderer = body.AddComponent<engine::SkinnedMeshRenderer>();
        renderer.SetSharedMaterial(skin);
        // A spine of three, a head, two arms of two and two legs of two: eleven parts.
        engine::GameObject& hips = body.CreateChild("Hips");
        std::vector<engine::GameObject*> bones{&hips};
        engine::GameObject* spine = &hips;
        for (int s = 0; s < 3; ++s)
        {
            // Each piece becomes the parent of the next, so the offsets add up. After the loop
            // spine is the topmost piece, 0.9 above the hips, and the head and arms hang from that
            // one.
            spine = &spine->CreateChild("Spine");
            spine->GetTransform().SetLocalPosition({0.0f, 0.3f, 0.0f});
            bones.push_back(spine);
        }
        engine::GameObject& head = spine->CreateChild("Head");
        head.GetTransform().SetLocalPosition({0.0f, 0.25f, 0.0f});
        bones.push_back(&head);
        // The sign mirrors the limbs: one pass makes the arm and leg at negative x, the other
        // those at positive x.
        for (const float side : {-1.0f, 1.0f})
        {
            engine::GameObject& arm = spine->CreateChild("Arm");
            arm.GetTransform().SetLocalPosition({0.25f * side, 0.0f, 0.0f});
            engine::GameObject& hand = arm.CreateChild("Hand");
            hand.GetTransform().SetLocalPosition({0.0f, -0.4f, 0.0f});
            engine::GameObject& leg = hips.CreateChild("Leg");
            leg.GetTransform().SetLocalPosition({0.15f * side, -0.5f, 0.0f});
            engine::GameObject& foot = leg.CreateChild("Foot");
            foot.GetTransform().SetLocalPosition({0.0f, -0.45f, 0.0f});
            bones.insert(bones.end(), {&arm, &hand, &leg, &foot});
        }
        // The renderer gets its bones only when the hierarchy is complete, in the order in which
        // they were collected.
        for (engine::GameObject* bone : bones)
            renderer.bones.emplace_back(*bone);
    }

    const auto spark = MaterialOf("Zentu/Unlit/Particle", {1.0f, 0.8f, 0.4f, 0.8f});
    for (int i = 0; i < 40; ++i)
    {
        engine::GameObject& effect = scene.CreateObject("Smoke");
        // Kept inactive while the emitter is configured, so that it does not start with default
        // values.
        effect.SetActive(false);
        effect.GetTransform().SetPosition({float(i % 8) * 5.0f - 17.0f, 0.5f, float(i / 8) * 6.0f - 6.0f});
        auto& emitter = effect.AddComponent<engine::ParticleSystem>();
        // 50 particles a second that live for one second settle at about 50 alive per emitter.
        emitter.rateOverTime = 50.0f;
        emitter.startLifetime = 1.0f;
        emitter.startSpeed = 2.0f;
        emitter.startSizeMultiplier = 0.3f;
        emitter.gravityModifier = 0.2f;
        emitter.material = spark;
        effect.SetActive(true);
    }
    // The HUD on its camera: health and ammo, the ability buttons with their fills, the crosshair, a few counters.
    engine::GameObject& hudEye = rig.CreateChild("HUDCamera");
    engine::CameraRules::SetUpHudCamera(hudEye.AddComponent<engine::Camera>());
    engine::GameObject& hudRoot = scene.CreateObject("HUD");
    (void)hudRoot.SetLayer(engine::CameraRules::HudLayer);
    // The root needs its own rectangle, since the widgets are placed relative to their parent's.
    hudRoot.AddComponent<engine::RectTransform>();
    auto& hudCanvas = hudRoot.AddComponent<engine::Canvas>();
    hudCanvas.renderMode = engine::CanvasRenderMode::ScreenSpaceCamera;
    // Ties the canvas to the HUD camera. The camera component must already have been added,
    // because the result of GetComponent is dereferenced.
    hudCanvas.worldCamera = engine::Handle<engine::Camera>(*hudEye.GetComponent<engine::Camera>());
    hudCanvas.planeDistance = 1.0f;
    const auto atlas = BenchAtlas();
    AddImage(hudRoot, atlas, "bar", {20, 660}, {300, 36});
    // The health fill lies 4 inside the bar behind it on the left and at the bottom, and 28 = 36 -
    // 2 * 4 leaves the same margin at the top.
    AddImage(hudRoot, atlas, "bar", {24, 664}, {220, 28}).SetColor({0.3f, 0.9f, 0.4f, 1.0f});
    AddLabel(hudRoot, "HP 740 / 1000", {30, 664}, {280, 28}, 20.0f);
    AddImage(hudRoot, atlas, "frame", {1060, 20}, {200, 80});
    AddLabel(hudRoot, "24 / 120", {1080, 40}, {160, 40}, 32.0f);
    for (int i = 0; i < 3; ++i)
    {
        // Three buttons at x = 40, 180 and 320, each a disc with a second disc of the same size as
        // its fill.
        const engine::Vector2 at(40.0f + float(i) * 140.0f, 30.0f);
        AddImage(hudRoot, atlas, "disc", at, {120, 120});
        auto& fill = AddImage(hudRoot, atlas, "disc", at, {120, 120});
        // Has to follow AddImage, which has just made the disc a simple image.
        fill.SetType(engine::ImageType::Filled);
        fill.SetFill(engine::FillMethod::Radial360, 2);
        // The fills show 0.3, 0.6 and 0.9 of the disc, so three different partial shapes are
        // drawn.
        fill.SetFillAmount(0.3f * float(i + 1));
        fill.SetColor({0.2f, 0.6f, 1.0f, 0.7f});
        AddLabel(hudRoot, std::to_string(i + 1), at + engine::Vector2(45.0f, 35.0f), {40, 50}, 40.0f);
    }
    // The crosshair is four bars in two columns and two rows, 8 apart both ways. Together they
    // span x = 628 to 652, centred on 640, the middle of the window's width.
    for (int i = 0; i < 4; ++i)
        AddImage(hudRoot, atlas, "bar", {628.0f + float(i % 2) * 16.0f, 340.0f + float(i / 2) * 32.0f}, {8, 24});
    AddLabel(hudRoot, "WAVE 3", {560, 680}, {160, 30}, 24.0f);

    for (int warm = 0; warm < 90; ++warm) // the emitters fill up to their steady count
        runtime.Loop().RunFrame();

    for (auto _ : state)
        runtime.Loop().RunFrame();
    // These are figures of the last frame alone, not totals over the run, and they are read before
    // the runtime shuts down. Without a GPU renderer they fall back to default values.
    const engine::GlFrameStats stats = system.Gpu() != nullptr ? system.Gpu()->LastFrameStats() : engine::GlFrameStats{};
    const engine::GlUiFrameStats ui =
        system.UiGpu() != nullptr ? system.UiGpu()->LastFrameStats() : engine::GlUiFrameStats{};
    // The total includes the HUD's calls, which are also reported by themselves; the triangle
    // count below is the world's only.
    state.counters["draw_calls"] = static_cast<double>(stats.drawCalls + ui.drawCalls);
    state.counters["hud_draw_calls"] = static_cast<double>(ui.drawCalls);
    state.counters["triangles"] = static_cast<double>(stats.triangles);
    // A rate counter is divided by the elapsed time, so the iterations become frames per second.
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    runtime.Shutdown();
}
// With real time the waits for drawing and the swap count as well, and the frame rate is based on
// the same clock.
BENCHMARK(WindowFrameOfALevel)->Unit(benchmark::kMillisecond)->UseRealTime();

// Times the interface alone: there is no mesh, light or camera in the scene, only one canvas with
// 200 * 5 = 1,000 widgets.
void WindowFrameOfAThousandWidgets(benchmark::State& state)
{
    const std::unique_ptr<engine::SdlBackend> window = OpenWindow(state);
    if (!window)
        return;
    engine::SdlBackend& backend = *window;
    engine::Runtime runtime(backend);
    engine::World& world = runtime.GetWorld();
    world.GetTime().SetTargetFrameRate(0);
    engine::RenderSystem& system = *world.System<engine::RenderSystem>();
    engine::Scene& scene = world.Scenes().CreateScene("Menu");
    engine::GameObject& root = scene.CreateObject("Canvas");
    root.AddComponent<engine::RectTransform>();
    root.AddComponent<engine::Canvas>();
    const auto atlas = BenchAtlas();
    // A grid of 200 cards of five widgets: a sliced frame, a disc, a bar, its fill, and a label over them.
    for (int i = 0; i < 200; ++i)
    {
        // Cards of 64 x 72 in 20 columns and 10 rows fill the 1280 x 720 window exactly. Card 47
        // starts at x = 7 * 64 = 448, y = 2 * 72 = 144.
        const engine::Vector2 at(float(i % 20) * 64.0f, float(i / 20) * 72.0f);
        // The frame is 4 smaller than its cell each way, which leaves a gap between neighbouring
        // cards.
        AddImage(root, atlas, "frame", at, {60, 68});
        // Centred across the card: 14 + 32 / 2 = 30, half of the frame's 60.
        AddImage(root, atlas, "disc", at + engine::Vector2(14.0f, 30.0f), {32, 32});
        AddImage(root, atlas, "bar", at + engine::Vector2(4.0f, 4.0f), {52, 12});
        AddImage(root, atlas, "bar", at + engine::Vector2(6.0f, 6.0f), {30, 8}).SetColor({0.3f, 0.9f, 0.4f, 1.0f});
        // The numbers run from 1 to 60 and repeat, so card 125 reads "Lv 6" and the 200 labels
        // hold 60 different texts.
        AddLabel(root, "Lv " + std::to_string(i % 60 + 1), at + engine::Vector2(4.0f, 16.0f), {56, 16}, 12.0f);
    }
    // The first frames, with their one-time costs such as first uploads and layout, stay out of
    // the measurement.
    for (int warm = 0; warm < 10; ++warm)
        runtime.Loop().RunFrame();

    for (auto _ : state)
        runtime.Loop().RunFrame();
    // Only the interface renderer is asked, as the scene has nothing else to draw. The values
    // again describe the last frame.
    const engine::GlUiFrameStats ui =
        system.UiGpu() != nullptr ? system.UiGpu()->LastFrameStats() : engine::GlUiFrameStats{};
    state.counters["draw_calls"] = static_cast<double>(ui.drawCalls);
    state.counters["triangles"] = static_cast<double>(ui.triangles);
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    runtime.Shutdown();
}
BENCHMARK(WindowFrameOfAThousandWidgets)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
