#pragma once

#include "engine/math/Math.h"
#include "engine/object/Handle.h"
#include "engine/object/WorldSystem.h"
#include "engine/render/Camera.h"
#include "engine/render/DebugLines.h"
#include "engine/render/PrimitiveMeshes.h"
#include "engine/render/QualitySettings.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/UiDrawList.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine
{

class GlRenderer;
class GlUiRenderer;
class IRenderDevice;
class Light;
class Material;
class Mesh;
class MuzzleFlash;
class ParticleSystem;
class Renderer;
class Resources;
class Shader;
class Time;
class ImageEffect;
class World;
class TrailRenderer;

/// One camera's drawing in a frame, as the headless record keeps it.
struct CameraRenderRecord
{
    Handle<Camera> camera;
    std::string cameraName; // its object's
    float depth = 0.0f;
    CameraClearFlags clearFlags = CameraClearFlags::Skybox;
    LayerMask cullingMask = AllLayers;
    RenderingPath renderingPath = RenderingPath::Forward;
    std::uint64_t targetId = 0; // the target texture's id; 0 for the screen
    float shadowDistance = 0.0f; // as it stood while the camera drew
    bool onRequest = false; // drawn by Render or RenderWithShader rather than the frame's pass
    std::string replacementShader; // with its tag, for RenderWithShader; empty otherwise
    std::string replacementTag;
    std::vector<Handle<Renderer>> drawn; // in the order drawn
    std::size_t imageEffects = 0; // post-process passes run after it drew
};

/// One blit: a full-screen pass from one image into another.
struct BlitRecord
{
    std::uint64_t sourceId = 0; // 0: no source (or the screen)
    std::uint64_t destinationId = 0; // 0: the screen
    std::string material; // empty for a plain copy
    int pass = -1; // -1: every pass of the material
};

/// What one frame drew, headless or not.
struct RenderFrameRecord
{
    std::int64_t frame = 0;
    // In the order they finished: a camera drawn on request from inside another camera's image effect comes first.
    std::vector<CameraRenderRecord> cameras;
    std::vector<BlitRecord> blits;
    std::size_t debugLines = 0; // debug lines and shapes drawn
    bool fog = false;
    float shadowDistance = 0.0f; // at the start of the frame's drawing
};

/// The render state of one world: its cameras, renderers, emitters, trails and muzzle flashes (each adds itself
/// while enabled), the render settings with the quality levels, the shaders by name, the temporaries of the image
/// effects and the debug lines. Once a frame, after the late updates, it simulates the emitters and samples the
/// trails on the scaled clock, then draws every enabled camera in depth order (creation order between equal
/// depths): each camera's object hears its before-render callback, the camera draws the renderers of its culling
/// mask, its image effects run, and its object hears the after-render callback. The frame's drawing is kept as a
/// record that tests read; the render device draws the same lists.
class RenderSystem final : public WorldSystem
{
public:
    static constexpr SystemSlot Slot = SystemSlot::Render;
    static constexpr Vector2 DefaultScreenSize{1280.0f, 720.0f};

    // The render system of the component's world; null for a world that has none.
    [[nodiscard]] static RenderSystem* Of(const Component& component);

    // time is the world's clock and resources the content shaders are found in (null: none found); both outlive
    // this.
    explicit RenderSystem(const Time& time, Resources* resources = nullptr);
    ~RenderSystem() override;

    [[nodiscard]] SystemSteps Steps() const override { return StepBit(SystemStep::Render); }
    void RunStep(SystemStep step, World& world) override;

    // Where the interface comes from (not owned; it outlives this, or is taken away first): a camera's canvases are
    // drawn over what it drew, before its image effects, and the overlay canvases over every camera. Null: none.
    void SetUiSource(IUiDrawSource* source) { m_UiSource = source; }

    // Where shaders are found from now on (null: nowhere); it outlives this.
    void SetResources(Resources* resources) { m_Resources = resources; }

    // The device it draws with (not owned; it outlives this): the screen size follows its drawable from then on.
    // Null for none (a world of its own in a test).
    void SetDevice(const IRenderDevice* device);
    // The drawable's size in pixels (the window's, or a headless screen's); sizes below 1 are taken as 1. With a
    // device, its drawable's size replaces this at the next frame.
    void SetScreenSize(const Vector2& pixels);
    [[nodiscard]] Vector2 ScreenSize() const { return m_ScreenSize; }

    // Taking in and letting go of what draws; the components do this themselves while enabled.
    void AddCamera(Camera& camera);
    void RemoveCamera(Camera& camera);
    void AddRenderer(Renderer& renderer);
    void RemoveRenderer(Renderer& renderer);
    void AddParticleSystem(ParticleSystem& system);
    void RemoveParticleSystem(ParticleSystem& system);
    void AddTrail(TrailRenderer& trail);
    void RemoveTrail(TrailRenderer& trail);
    void AddMuzzleFlash(MuzzleFlash& flash);
    void RemoveMuzzleFlash(MuzzleFlash& flash);
    void AddLight(Light& light);
    void RemoveLight(Light& light);

    // The first enabled camera tagged "MainCamera", in creation order; null when there is none.
    [[nodiscard]] Camera* MainCamera() const;
    // The enabled cameras in creation order.
    [[nodiscard]] const std::vector<Camera*>& Cameras() const { return m_Cameras; }
    [[nodiscard]] std::size_t RendererCount() const { return m_Renderers.size(); }
    // The sun the world is lit by: the first enabled light; null when there is none.
    [[nodiscard]] Light* MainLight() const { return m_Lights.empty() ? nullptr : m_Lights.front(); }

    // The shader of that name (its path below Shaders/ in the content); null, and a warning naming it, when there
    // is none.
    [[nodiscard]] std::shared_ptr<Shader> FindShader(std::string_view name);
    // The placeholder mesh of the shape, made once and shared; null for None.
    [[nodiscard]] std::shared_ptr<Mesh> Primitive(PrimitiveType type);

    [[nodiscard]] RenderSettings& Settings() { return m_Settings; }
    [[nodiscard]] const RenderSettings& Settings() const { return m_Settings; }
    [[nodiscard]] QualitySettings& Quality() { return m_Quality; }
    // The quality level, applied to the settings.
    bool SetQualityLevel(int level, bool applyExpensiveChanges = false);

    [[nodiscard]] DebugLines& Debug() { return m_DebugLines; }

    // Temporary render targets for image effects: see RenderTexturePool.
    [[nodiscard]] std::shared_ptr<RenderTexture> GetTemporary(int width, int height, int depthBits = 0,
                                                              RenderTextureFormat format = RenderTextureFormat::Default);
    bool ReleaseTemporary(const std::shared_ptr<RenderTexture>& texture);
    [[nodiscard]] RenderTexturePool& Temporaries() { return m_Temporaries; }
    // Draws source into destination (null: the screen) through the material's pass (-1: all), or copies it without
    // a material.
    void Blit(const RenderTexture* source, const RenderTexture* destination, const Material* material = nullptr,
              int pass = -1);

    // The render step of a frame: simulate, draw every camera, end the frame.
    void RenderFrame();
    // Draws one camera now (Camera::Render, RenderWithShader). False for a camera whose object is not active.
    bool RenderCamera(Camera& camera, const Shader* replacement, std::string_view replacementTag);

    // The last frame's drawing (and whatever was drawn on request since, until the next frame ends).
    [[nodiscard]] const RenderFrameRecord& LastFrame() const { return m_LastFrame; }
    [[nodiscard]] std::int64_t FramesRendered() const { return m_FramesRendered; }

    // The GPU renderer, made at the first frame drawn with a device that has a context; null headless.
    [[nodiscard]] GlRenderer* Gpu() const { return m_Gpu.get(); }
    // The interface's GPU renderer, made with the other one; null headless.
    [[nodiscard]] GlUiRenderer* UiGpu() const { return m_UiGpu.get(); }
    // The drawable as this frame's drawing left it (before the present), RGBA rows from the bottom; false headless.
    // Slow: for screenshots and tests.
    [[nodiscard]] bool ReadScreen(std::vector<std::uint8_t>& rgba, glm::ivec2& size) const;

private:
    void Simulate();
    // The interface of camera (null: the overlay) over what is bound, into target within pixels.
    void DrawUi(const Camera* camera, const RenderTexture* target, const Rect& into, const Rect& space);
    void DrawCamera(Camera& camera, const Shader* replacement, std::string_view replacementTag, bool onRequest);
    void RunImageEffects(Camera& camera, CameraRenderRecord& record, std::vector<ImageEffect*>& effects,
                         std::shared_ptr<RenderTexture> source);
    [[nodiscard]] bool Draws(const Camera& camera, const Renderer& renderer, const Shader* replacement,
                             std::string_view replacementTag) const;

    const Time* m_Time;
    Resources* m_Resources;
    const IRenderDevice* m_Device = nullptr;
    Vector2 m_ScreenSize = DefaultScreenSize;
    std::vector<Camera*> m_Cameras; // creation order of enabling
    std::vector<Renderer*> m_Renderers;
    std::vector<ParticleSystem*> m_ParticleSystems;
    std::vector<TrailRenderer*> m_Trails;
    std::vector<MuzzleFlash*> m_MuzzleFlashes;
    std::vector<Light*> m_Lights;
    std::vector<Camera*> m_DrawOrder; // scratch, kept between frames
    RenderSettings m_Settings;
    QualitySettings m_Quality;
    DebugLines m_DebugLines;
    RenderTexturePool m_Temporaries;
    std::array<std::shared_ptr<Mesh>, 5> m_Primitives;
    RenderFrameRecord m_CurrentFrame;
    RenderFrameRecord m_LastFrame;
    std::int64_t m_FramesRendered = 0;
    std::unique_ptr<GlRenderer> m_Gpu;
    std::unique_ptr<GlUiRenderer> m_UiGpu;
    IUiDrawSource* m_UiSource = nullptr;
    UiDrawList m_UiList; // scratch, kept between frames
    std::vector<Renderer*> m_Visible; // scratch: what a camera draws
    Rect m_ScreenBlitRect; // where a blit into the screen lands: the pixels of the camera whose effects run
    int m_DrawingDepth = 0; // cameras drawing now: one drawn on request from another's callback nests
};

} // namespace engine
