/*
 * Runs a world's drawing once per render step: it simulates emitters and trails, draws the cameras
 * in depth order, then the debug lines and the overlay interface, and closes the frame's record.
 * Components sit in plain pointer lists that they join and leave, so these lists must never
 * outlive what they point to. Cameras may be drawn from inside another camera's callbacks, and the
 * shared scratch lists, the blit rectangle and the nesting depth are handled with that in mind.
 * Without a GPU renderer the same path still runs and fills the record, and only the GPU calls are
 * skipped.
 */
#include "engine/render/RenderSystem.h"

#include "engine/base/Log.h"
#include "engine/content/Mesh.h"
#include "engine/content/Resources.h"
#include "engine/object/ComponentEvents.h"
#include "engine/object/GameObject.h"
#include "engine/object/Scene.h"
#include "engine/object/World.h"
#include "engine/platform/IRenderDevice.h"
#include "engine/render/GlRenderer.h"
#include "engine/render/GlUiRenderer.h"
#include "engine/render/ImageEffect.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MuzzleFlash.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Renderer.h"
#include "engine/render/Shader.h"
#include "engine/render/TrailRenderer.h"
#include "engine/time/Time.h"

#include <algorithm>

namespace engine
{

namespace
{

// A camera drawn on request from inside another camera's drawing may itself ask for one; deeper than this is a
// loop of cameras asking each other, which would never end.
constexpr int MaxNestedCameraDraws = 4;

// Compares addresses, so adding an item twice keeps its first place and it is drawn once. New
// items go to the end, which gives the lists their order of enabling.
template <typename T>
void AddOnce(std::vector<T*>& list, T& item)
{
    if (std::ranges::find(list, &item) == list.end())
        list.push_back(&item);
}

// The remaining items keep their order, and an item that is not in the list is ignored.
template <typename T>
void RemoveFrom(std::vector<T*>& list, T& item)
{
    std::erase(list, &item);
}

} // namespace

RenderSystem::RenderSystem(const Time& time, Resources* resources)
    : m_Time(&time)
    , m_Resources(resources)
    , m_DebugLines(time)
{
}

// Defined here because the unique pointers need the full GlRenderer and GlUiRenderer types to
// destroy them, and the header only declares those.
RenderSystem::~RenderSystem() = default;

RenderSystem* RenderSystem::Of(const Component& component)
{
    const Scene* scene = component.GetScene();
    return scene != nullptr ? scene->GetWorld().System<RenderSystem>() : nullptr;
}

void RenderSystem::RunStep(SystemStep step, World& world)
{
    (void)world;
    if (step == SystemStep::Render)
        RenderFrame();
}

void RenderSystem::SetDevice(const IRenderDevice* device)
{
    // Taking the device away leaves the screen size at its last value.
    m_Device = device;
    if (m_Device != nullptr)
        SetScreenSize(Vector2(m_Device->DrawableSize()));
}

void RenderSystem::SetScreenSize(const Vector2& pixels)
{
    // Each axis is raised on its own, so a 0 x 0 drawable becomes 1 x 1.
    m_ScreenSize = glm::max(pixels, Vector2(1.0f));
}

void RenderSystem::AddCamera(Camera& camera)
{
    AddOnce(m_Cameras, camera);
}

void RenderSystem::RemoveCamera(Camera& camera)
{
    RemoveFrom(m_Cameras, camera);
}

void RenderSystem::AddRenderer(Renderer& renderer)
{
    AddOnce(m_Renderers, renderer);
}

void RenderSystem::RemoveRenderer(Renderer& renderer)
{
    RemoveFrom(m_Renderers, renderer);
}

void RenderSystem::AddParticleSystem(ParticleSystem& system)
{
    AddOnce(m_ParticleSystems, system);
}

void RenderSystem::RemoveParticleSystem(ParticleSystem& system)
{
    RemoveFrom(m_ParticleSystems, system);
}

void RenderSystem::AddTrail(TrailRenderer& trail)
{
    // A trail is in two lists: as a renderer it is culled and drawn like the others, and as a
    // trail it is sampled in Simulate.
    AddRenderer(trail);
    AddOnce(m_Trails, trail);
}

void RenderSystem::RemoveTrail(TrailRenderer& trail)
{
    RemoveFrom(m_Trails, trail);
}

void RenderSystem::AddMuzzleFlash(MuzzleFlash& flash)
{
    AddOnce(m_MuzzleFlashes, flash);
}

void RenderSystem::RemoveMuzzleFlash(MuzzleFlash& flash)
{
    RemoveFrom(m_MuzzleFlashes, flash);
}

void RenderSystem::AddLight(Light& light)
{
    AddOnce(m_Lights, light);
}

void RenderSystem::RemoveLight(Light& light)
{
    RemoveFrom(m_Lights, light);
}

bool RenderSystem::ReadScreen(std::vector<std::uint8_t>& rgba, glm::ivec2& size) const
{
    // The GPU renderer is made in RenderFrame, so this also fails before the first frame drawn
    // with a context. On that path size and rgba are left as they were.
    if (!m_Gpu || m_Device == nullptr)
        return false;
    size = m_Device->DrawableSize();
    return m_Gpu->ReadDrawable(size, rgba);
}

Camera* RenderSystem::MainCamera() const
{
    for (Camera* camera : m_Cameras)
    {
        if (camera->Owner().CompareTag(Camera::MainCameraTag))
            return camera;
    }
    return nullptr;
}

std::shared_ptr<Shader> RenderSystem::FindShader(std::string_view name)
{
    std::shared_ptr<Shader> shader;
    const std::string path = std::string(Shader::Folder) + std::string(name);
    // The name is checked before the content is asked about it. An invalid name, a missing
    // document and a load that returns null all end in the warning below.
    if (m_Resources != nullptr && Resources::IsValidName(path) && m_Resources->Exists(path))
        shader = m_Resources->Load<Shader>(path);
    if (!shader)
        ENGINE_LOG_WARNING("No shader is named ", Resources::Quote(name), " (looked for ", Resources::Quote(path),
                           " in the content)");
    return shader;
}

std::shared_ptr<Mesh> RenderSystem::Primitive(PrimitiveType type)
{
    const auto index = static_cast<std::size_t>(type);
    // The array has a slot for each enum value, 0 for None to 4 for Plane. Slot 0 stays empty, and
    // a number cast to the enum from beyond 4 gives null instead of reading past the end.
    if (type == PrimitiveType::None || index >= m_Primitives.size())
        return nullptr;
    if (!m_Primitives[index])
        m_Primitives[index] = MakePrimitiveMesh(type);
    return m_Primitives[index];
}

bool RenderSystem::SetQualityLevel(int level, bool applyExpensiveChanges)
{
    return m_Quality.SetQualityLevel(level, m_Settings, applyExpensiveChanges);
}

std::shared_ptr<RenderTexture> RenderSystem::GetTemporary(int width, int height, int depthBits,
                                                          RenderTextureFormat format)
{
    return m_Temporaries.Get(RenderTextureDescription{width, height, depthBits, format});
}

bool RenderSystem::ReleaseTemporary(const std::shared_ptr<RenderTexture>& texture)
{
    return m_Temporaries.Release(texture);
}

void RenderSystem::Blit(const RenderTexture* source, const RenderTexture* destination, const Material* material,
                        int pass)
{
    // Recorded before the GPU is looked at, so a headless run lists the same blits. A null texture
    // is written as id 0.
    m_CurrentFrame.blits.push_back(BlitRecord{source != nullptr ? source->Id() : 0,
                                              destination != nullptr ? destination->Id() : 0,
                                              material != nullptr ? material->MaterialName() : std::string(), pass});
    if (m_Gpu)
        m_Gpu->Blit(source, destination, material, pass, m_ScreenBlitRect);
}

void RenderSystem::Simulate()
{
    const float delta = m_Time->DeltaTime();
    // Goes by index so that a system added during a Simulate call, which can move the list's
    // storage, does not invalidate the loop.
    for (std::size_t i = 0; i < m_ParticleSystems.size(); ++i)
        m_ParticleSystems[i]->Simulate(delta);
    const double now = m_Time->GameTime();
    // This loop holds iterators into the list, so Sample must not add or remove trails.
    for (TrailRenderer* trail : m_Trails)
        trail->Sample(now);
}

void RenderSystem::RenderFrame()
{
    // Read again each frame so that a resized window is picked up before any camera works out its
    // pixels.
    if (m_Device != nullptr)
        SetScreenSize(Vector2(m_Device->DrawableSize()));
    if (m_Device != nullptr && m_Device->HasContext())
    {
        // Made here and not in the constructor because GPU objects need a live context. A renderer
        // that is not ready is still kept, so its error is logged once and not every frame.
        if (!m_Gpu)
        {
            m_Gpu = std::make_unique<GlRenderer>();
            if (!m_Gpu->IsReady())
                ENGINE_LOG_ERROR("The renderer's programs did not build: the world is not drawn");
            m_UiGpu = std::make_unique<GlUiRenderer>();
            if (!m_UiGpu->IsReady())
                ENGINE_LOG_ERROR("The interface renderer's program did not build: the interface is not drawn");
        }
        m_Gpu->BeginFrame(m_Device->DrawableSize());
        m_UiGpu->BeginFrame();
    }
    // Outside image effects a blit to the screen covers all of it; RunImageEffects narrows this
    // for its camera and puts it back.
    m_ScreenBlitRect = Rect{0.0f, 0.0f, m_ScreenSize.x, m_ScreenSize.y};
    m_CurrentFrame.frame = m_Time->FrameCount();
    m_CurrentFrame.fog = m_Settings.fog;
    m_CurrentFrame.shadowDistance = m_Settings.shadowDistance;
    Simulate();

    // A callback may enable, disable or destroy cameras while they draw: draw from a copy, each still drawing.
    m_DrawOrder = m_Cameras;
    // Stable, so equal depths keep their order of enabling: depths 0, -1, 0 draw as the second
    // camera, then the first, then the third.
    std::ranges::stable_sort(m_DrawOrder, [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
    for (Camera* camera : m_DrawOrder)
    {
        // Looks the pointer up without following it, since a camera drawn earlier may have removed
        // or destroyed this one. A camera enabled during the loop is not in the copy and waits for
        // the next frame.
        if (std::ranges::find(m_Cameras, camera) != m_Cameras.end())
            DrawCamera(*camera, nullptr, {}, false);
    }

    if (m_Gpu)
    {
        // Debug lines go straight to the screen, so they are left out when the main camera draws
        // into a texture.
        if (const Camera* main = MainCamera(); main != nullptr && main->TargetTexture() == nullptr)
            m_Gpu->DrawDebugLines(*main, m_DebugLines, main->PixelRect());
        const Rect screen{0.0f, 0.0f, m_ScreenSize.x, m_ScreenSize.y};
        // The overlay comes after every camera and the debug lines, so it lies on top of them.
        // Target and space are both the whole screen.
        DrawUi(nullptr, nullptr, screen, screen);
        m_UiGpu->EndFrame();
        m_Gpu->EndFrame();
    }
    m_CurrentFrame.debugLines = m_DebugLines.Entries().size();
    m_DebugLines.EndFrame();
    for (std::size_t i = 0; i < m_MuzzleFlashes.size(); ++i)
        m_MuzzleFlashes[i]->AfterFrame();
    m_Temporaries.EndFrame();
    ++m_FramesRendered;
    // Swapping hands the old record's vectors back for reuse; clearing them keeps their capacity.
    // The single values are overwritten as the next frame begins.
    std::swap(m_LastFrame, m_CurrentFrame);
    m_CurrentFrame.cameras.clear();
    m_CurrentFrame.blits.clear();
}

// Asks only that the object is active, so a disabled camera component can still be drawn on
// request.
bool RenderSystem::RenderCamera(Camera& camera, const Shader* replacement, std::string_view replacementTag)
{
    if (!camera.Owner().ActiveInHierarchy())
        return false;
    // The frame's own camera counts as depth 1, so three requests can nest inside it, and a fourth
    // finds the depth at 4 and is refused.
    if (m_DrawingDepth >= MaxNestedCameraDraws)
    {
        ENGINE_LOG_ERROR("Camera '", camera.Owner().Name(), "' was asked to draw from inside ", m_DrawingDepth,
                         " nested camera draws; it is left out to end the loop");
        return false;
    }
    DrawCamera(camera, replacement, replacementTag, true);
    return true;
}

void RenderSystem::DrawCamera(Camera& camera, const Shader* replacement, std::string_view replacementTag,
                              bool onRequest)
{
    ++m_DrawingDepth;
    // The callbacks can destroy the camera, and the reference cannot show that; the handle is
    // tested after each point where it may have happened. Every way out must also lower the depth
    // again, or later requests would be refused.
    const Handle<Camera> alive(camera);
    // The camera's object hears it first, so what it changes for this camera (the shadow distance) is drawn.
    SendBeforeRender(camera.Owner());
    if (!alive)
    {
        --m_DrawingDepth;
        return;
    }
    // Built as a local and stored only at the end, because a nested draw appends to the same
    // vector and could move a record already in it. This is also why inner cameras come first in
    // the list.
    CameraRenderRecord record;
    record.camera = Handle<Camera>(camera);
    record.cameraName = camera.Owner().Name();
    record.onRequest = onRequest;
    if (replacement != nullptr)
    {
        record.replacementShader = replacement->ShaderName();
        record.replacementTag = std::string(replacementTag);
    }

    record.depth = camera.depth;
    record.clearFlags = camera.clearFlags;
    record.cullingMask = camera.cullingMask;
    record.renderingPath = camera.renderingPath;
    record.targetId = camera.TargetTexture() ? camera.TargetTexture()->Id() : 0;
    record.shadowDistance = m_Settings.shadowDistance;
    record.drawn.reserve(m_Renderers.size());
    // One scratch list serves nested draws too. That works because the before-render callback has
    // already run and the image effects start only after the list has been used.
    m_Visible.clear();
    for (Renderer* renderer : m_Renderers)
    {
        if (Draws(camera, *renderer, replacement, replacementTag))
        {
            record.drawn.emplace_back(renderer);
            m_Visible.push_back(renderer);
        }
    }
    // With image effects the camera draws into a temporary they start from; without, into its own target.
    std::vector<ImageEffect*> effects;
    camera.Owner().GetComponents(effects);
    // Disabled effects are dropped first, so a camera with none left draws directly into its
    // target and takes no temporary.
    std::erase_if(effects, [](const ImageEffect* effect) { return !effect->IsActiveAndEnabled(); });
    const Rect pixels = camera.PixelRect();
    std::shared_ptr<RenderTexture> source;
    if (!effects.empty())
        source = GetTemporary(static_cast<int>(pixels.width), static_cast<int>(pixels.height), 24);
    if (m_Gpu)
    {
        const RenderTexture* target = source ? source.get() : camera.TargetTexture().get();
        // A temporary is just the size of the camera's pixels, so drawing into it starts at 0, 0.
        // For the right half of a 1280 x 720 screen, pixels is 640, 0, 640, 720 and into is 0, 0,
        // 640, 720.
        const Rect into = source ? Rect{0.0f, 0.0f, pixels.width, pixels.height} : pixels;
        m_Gpu->DrawCamera(camera, *this, MainLight(), m_Visible, m_ParticleSystems, replacement, target, into);
        // A replacement pass draws the world's tagged surfaces alone.
        if (replacement == nullptr)
            DrawUi(&camera, target, into, pixels);
    }
    // Runs headless as well, so the effects' blits still reach the record.
    RunImageEffects(camera, record, effects, std::move(source));
    m_CurrentFrame.cameras.push_back(std::move(record));
    if (alive)
        SendAfterRender(camera.Owner());
    --m_DrawingDepth;
}

void RenderSystem::DrawUi(const Camera* camera, const RenderTexture* target, const Rect& into, const Rect& space)
{
    if (m_UiSource == nullptr || !m_UiGpu)
        return;
    // The space gives the layout size, while into says where in the target it lands; the two
    // differ when the camera draws into a temporary.
    m_UiSource->CollectUi(camera, Vector2(space.width, space.height), m_UiList);
    // An empty list returns before the destination is bound, so no GPU state changes for it.
    if (m_UiList.Empty())
        return;
    m_Gpu->BindDestination(target, into);
    m_UiGpu->Draw(m_UiList, space);
}

bool RenderSystem::Draws(const Camera& camera, const Renderer& renderer, const Shader* replacement,
                         std::string_view replacementTag) const
{
    const GameObject& object = renderer.Owner();
    if (!renderer.IsActiveAndEnabled() || !MaskHasLayer(camera.cullingMask, object.Layer()))
        return false;
    if (replacement == nullptr)
        return true;
    // Replacement draws only what its shader's tag value matches; a renderer without material has no tags.
    const Material* material = renderer.SharedMaterial();
    // If the replacement shader lacks the tag, wanted is empty and nothing is drawn, even for
    // materials that lack it too.
    const std::string_view wanted = replacement->Tag(replacementTag);
    return material != nullptr && !wanted.empty() && material->GetTag(replacementTag) == wanted;
}

// Takes over the temporary the camera drew into. With three effects the images go from source to a
// first temporary, to a second, to the camera's target, with no more than two temporaries held by
// the chain at once.
void RenderSystem::RunImageEffects(Camera& camera, CameraRenderRecord& record, std::vector<ImageEffect*>& effects,
                                   std::shared_ptr<RenderTexture> source)
{
    if (effects.empty())
        return;
    record.imageEffects = effects.size();
    const Rect pixels = camera.PixelRect();
    const auto width = static_cast<int>(pixels.width);
    const auto height = static_cast<int>(pixels.height);
    // A blit into the screen lands in this camera's pixels; one drawn on request inside an effect has its own.
    const Rect outerBlitRect = m_ScreenBlitRect;
    m_ScreenBlitRect = pixels;
    // The camera drew into a temporary; each effect reads the last image and writes the next one, the last
    // effect into the camera's own target.
    for (std::size_t i = 0; i < effects.size(); ++i)
    {
        const bool last = i + 1 == effects.size();
        std::shared_ptr<RenderTexture> destination = last ? camera.TargetTexture() : GetTemporary(width, height, 24);
        // An effect may destroy itself while it runs, and the handle shows this after the call.
        const Handle<ImageEffect> effect(effects[i]);
        // A failing effect is logged and the chain goes on with whatever its destination holds.
        // Catching it here also lets the blit rectangle and the nesting depth be restored.
        try
        {
            effects[i]->RenderImage(*this, source, destination);
        }
        catch (const std::exception& exception)
        {
            ENGINE_LOG_EXCEPTION(exception, "Image effect ", effects[i]->TypeName(), " on camera '",
                                 camera.Owner().Name(), "' failed");
        }
        // Given back before the next effect asks for its destination, so the pool has it available
        // again.
        ReleaseTemporary(source);
        source = std::move(destination);
        // The remaining pointers were gathered before the effect ran and may have gone with it, so
        // the chain stops.
        if (!effect)
            break;
    }
    // After a full run source is the camera's own target, or null for the screen, and must not go
    // to the pool. After an early stop it can still be a temporary, which is returned here.
    if (source && source != camera.TargetTexture())
        ReleaseTemporary(source);
    // Restores the outer camera's rectangle, so an effect that requested this draw goes on
    // blitting into its own pixels.
    m_ScreenBlitRect = outerBlitRect;
}

} // namespace engine
