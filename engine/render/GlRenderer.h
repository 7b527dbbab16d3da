#pragma once

#include "engine/math/Math.h"
#include "engine/math/Rect.h"

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace engine
{

class Camera;
class DebugLines;
class Light;
class Material;
class ParticleSystem;
class RenderSettings;
class RenderSystem;
class RenderTexture;
class Renderer;
class Shader;

// What the renderer sent to the GPU in one frame.
struct GlFrameStats
{
    std::int64_t drawCalls = 0;
    std::int64_t triangles = 0;
    std::int64_t instances = 0; // meshes drawn, each placeholder bone counted
    std::int64_t culled = 0; // renderers outside their camera's view
};

/// The forward renderer of the window backend, on OpenGL 3.3 core: it draws what the render system hands it, one
/// camera at a time, into the screen or a render target. Opaque surfaces first, batched by mesh and material and
/// drawn instanced, lit by one directional light and the ambient light; then the skybox behind them; then the
/// transparent surfaces, particles and trails back to front, blended. Fog reaches every surface but the sky. The
/// content's shader names are mapped to a few programs of its own: lit surfaces (the specular and skin shaders,
/// with the skin's additive emission), unlit surfaces (trails, particles, glow, UI, greyscale UI), the sky, and the
/// full-screen passes of the image effects (copy, glow blur and composite, fish-eye).
///
/// Made, used and destroyed only while the GL context is current; meshes and textures keep their GPU copies through
/// DeviceUploads, released when it goes.
class GlRenderer final
{
public:
    GlRenderer();
    ~GlRenderer();
    GlRenderer(const GlRenderer&) = delete;
    GlRenderer& operator=(const GlRenderer&) = delete;

    // False when a program did not build (logged); it then draws nothing.
    [[nodiscard]] bool IsReady() const;

    // The start of a frame's drawing, with the drawable's size in pixels.
    void BeginFrame(glm::ivec2 drawableSize);
    // One camera's drawing of renderers (already picked by its culling mask) and of the emitters on its layers, into
    // target (null: the drawable) within pixels. replacement draws every renderer with that shader's program.
    void DrawCamera(const Camera& camera, RenderSystem& system, const Light* light,
                    std::span<Renderer* const> renderers, std::span<ParticleSystem* const> particles,
                    const Shader* replacement, const RenderTexture* target, const Rect& pixels);
    // A full-screen pass from source into destination (null: the drawable, within screenPixels) through the
    // material's pass (-1: each in turn), or a copy without a material.
    void Blit(const RenderTexture* source, const RenderTexture* destination, const Material* material, int pass,
              const Rect& screenPixels);
    // The debug lines and shapes of the frame, through the camera's view, into the drawable.
    void DrawDebugLines(const Camera& camera, const DebugLines& lines, const Rect& pixels);
    // Points the drawing that follows at target (null: the drawable) within pixels, as a camera's drawing is: what
    // the interface renderer draws over a camera goes there.
    void BindDestination(const RenderTexture* target, const Rect& pixels);
    // The end of the frame's drawing: lets go of the render targets no one used for a while.
    void EndFrame();

    // The drawable as drawn so far (before the present): RGBA rows from the bottom.
    [[nodiscard]] bool ReadDrawable(glm::ivec2 size, std::vector<std::uint8_t>& rgba) const;
    // A render target's pixels, RGBA rows from the bottom; false for one never drawn into.
    [[nodiscard]] bool ReadTarget(const RenderTexture& target, std::vector<std::uint8_t>& rgba);

    [[nodiscard]] const GlFrameStats& LastFrameStats() const { return m_LastStats; }

private:
    struct State;
    std::unique_ptr<State> m_State;
    GlFrameStats m_Stats;
    GlFrameStats m_LastStats;
};

} // namespace engine
