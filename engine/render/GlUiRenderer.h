#pragma once

#include "engine/math/Rect.h"

#include <cstdint>
#include <memory>

namespace engine
{

struct UiDrawList;

// What the interface renderer sent to the GPU since the frame began.
struct GlUiFrameStats
{
    std::int64_t drawCalls = 0;
    std::int64_t triangles = 0;
};

/// The interface's renderer of the window backend, on OpenGL 3.3 core: draws a UI system's batches over what is
/// there, blended, without depth, one draw call per batch, each cut to its clip by the scissor. Sprite atlases are
/// uploaded on first use and kept through DeviceUploads; a font's glyph atlas is uploaded again whenever glyphs were
/// added to it.
///
/// Made, used and destroyed only while the GL context is current.
class GlUiRenderer final
{
public:
    GlUiRenderer();
    ~GlUiRenderer();
    GlUiRenderer(const GlUiRenderer&) = delete;
    GlUiRenderer& operator=(const GlUiRenderer&) = delete;

    // False when its program did not build (logged); it then draws nothing.
    [[nodiscard]] bool IsReady() const;

    void BeginFrame();
    // Draws the list into the framebuffer and viewport bound now; space is the rectangle of the list's pixel
    // coordinates that the viewport shows (the drawable's whole size for the overlay, a camera's pixel rect for
    // its canvases).
    void Draw(const UiDrawList& list, const Rect& space);
    void EndFrame();

    [[nodiscard]] const GlUiFrameStats& LastFrameStats() const { return m_LastStats; }

private:
    struct State;
    std::unique_ptr<State> m_State;
    GlUiFrameStats m_Stats;
    GlUiFrameStats m_LastStats;
};

} // namespace engine
