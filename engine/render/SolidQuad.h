#pragma once

#include "engine/math/Color.h"
#include "engine/math/Rect.h"

#include <glm/glm.hpp>

#include <cstdint>

namespace engine
{

/// A rectangle of one colour drawn into the current drawable with the OpenGL 3.3 core pipeline: a placeholder until
/// the renderers come, and what proves that drawing reaches the screen. Made, used and destroyed only while a GL
/// context is current (inside the render step of a backend that has one); its GL objects go with it.
class SolidQuad final
{
public:
    // Builds its shader program and vertex buffer; IsReady() says whether that worked (a failure is logged).
    SolidQuad();
    ~SolidQuad();
    SolidQuad(const SolidQuad&) = delete;
    SolidQuad& operator=(const SolidQuad&) = delete;

    [[nodiscard]] bool IsReady() const { return m_Program != 0; }
    // pixels: in the drawable, origin at the bottom-left. Does nothing when not ready.
    void Draw(const Rect& pixels, const Color& color, glm::ivec2 drawableSize) const;

private:
    std::uint32_t m_Program = 0;
    std::uint32_t m_VertexArray = 0;
    std::uint32_t m_Buffer = 0;
    int m_RectLocation = -1;
    int m_ColorLocation = -1;
};

} // namespace engine
