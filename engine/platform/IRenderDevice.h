#pragma once

#include "engine/math/Color.h"
#include "engine/platform/DeviceFacts.h"

#include <glm/glm.hpp>

#include <cstdint>
#include <optional>

namespace engine
{

/// The drawing side of a backend, as the render systems see it: the OpenGL context they draw with and the drawable
/// they draw into. The window backend's has an OpenGL 3.3 core context, current on the main thread for the
/// backend's whole life; the headless one has none, and the render systems keep their state and record instead.
/// The main loop begins the drawing of each frame right before the render step (the drawable cleared once, so what
/// is drawn then survives to the screen), and the backend presents it afterwards.
class IRenderDevice
{
public:
    virtual ~IRenderDevice() = default;

    // True when draws reach a screen (a GL context is current).
    [[nodiscard]] virtual bool HasContext() const = 0;
    // The drawable in pixels; on a high-DPI screen larger than the window.
    [[nodiscard]] virtual glm::ivec2 DrawableSize() const = 0;
    [[nodiscard]] virtual GraphicsInfo Graphics() const = 0;
    // Frames presented so far.
    [[nodiscard]] virtual std::int64_t PresentedFrames() const = 0;

    // The colour the drawable is cleared to at the start of each frame.
    virtual void SetClearColor(const Color& color) = 0;
    // Main loop only: the whole drawable as the viewport, cleared.
    virtual void BeginDrawing() = 0;
    // The colour at a pixel of the frame presented last (origin at the bottom-left), read back from the screen;
    // none without a context or outside the drawable. Slow: for tests and screenshots.
    [[nodiscard]] virtual std::optional<Color32> ReadPresentedPixel(int x, int y) = 0;
};

} // namespace engine
