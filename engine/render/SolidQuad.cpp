/*
 * Draws a filled rectangle by stretching one fixed unit square in the vertex shader. The
 * constructor builds the program and uploads the square once; after that Draw changes just two
 * uniforms, the rectangle and the colour. The program id doubles as the ready state, so a failed
 * build turns Draw into a no-op.
 */
#include "engine/render/SolidQuad.h"

#include "engine/render/detail/GlProgram.h"

#include <epoxy/gl.h>

#include <array>

namespace engine
{

namespace
{

// corner runs from 0 to 1 on both axes, so it picks a point between the rectangle's lower left and
// its opposite corner.
constexpr const char* VertexSource = R"(layout(location = 0) in vec2 corner;
uniform vec4 rect; // x, y, width, height in clip space
void main()
{
    gl_Position = vec4(rect.xy + corner * rect.zw, 0.0, 1.0);
}
)";

constexpr const char* FragmentSource = R"(uniform vec4 color;
out vec4 fragmentColor;
void main()
{
    fragmentColor = color;
}
)";

} // namespace

SolidQuad::SolidQuad()
{
    const GLuint program = detail::BuildGlProgram(VertexSource, FragmentSource, {}, "solid quad");
    // Leaves all the ids at 0, which the destructor takes as nothing to delete.
    if (program == 0)
        return;
    m_Program = program;
    m_RectLocation = glGetUniformLocation(program, "rect");
    m_ColorLocation = glGetUniformLocation(program, "color");

    // Ordered for a triangle strip: lower left, lower right, upper left, upper right.
    static constexpr std::array<float, 8> Corners{0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f};
    glGenVertexArrays(1, &m_VertexArray);
    glGenBuffers(1, &m_Buffer);
    glBindVertexArray(m_VertexArray);
    // The buffer has to be bound before glVertexAttribPointer, which records the current array
    // buffer in the vertex array; Draw can then bind the vertex array alone.
    glBindBuffer(GL_ARRAY_BUFFER, m_Buffer);
    glBufferData(GL_ARRAY_BUFFER, sizeof(Corners), Corners.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 2 * sizeof(float), nullptr);
    glBindVertexArray(0);
}

SolidQuad::~SolidQuad()
{
    if (m_Buffer != 0)
        glDeleteBuffers(1, &m_Buffer);
    if (m_VertexArray != 0)
        glDeleteVertexArrays(1, &m_VertexArray);
    if (m_Program != 0)
        glDeleteProgram(m_Program);
}

void SolidQuad::Draw(const Rect& pixels, const Color& color, glm::ivec2 drawableSize) const
{
    // The size check also keeps the divisions below from dividing by zero.
    if (!IsReady() || drawableSize.x <= 0 || drawableSize.y <= 0)
        return;
    // Pixels to clip space, which runs from -1 to 1 across the drawable.
    const float scaleX = 2.0f / static_cast<float>(drawableSize.x);
    const float scaleY = 2.0f / static_cast<float>(drawableSize.y);
    glUseProgram(m_Program);
    // In a drawable 800 wide, a rectangle from x 200 to 600 starts at 200 * 0.0025 - 1 = -0.5 and
    // is 1.0 wide. The offset of -1 applies to the position and not to the size. The uniforms go
    // to the program in use, hence glUseProgram first.
    glUniform4f(m_RectLocation, pixels.XMin() * scaleX - 1.0f, pixels.YMin() * scaleY - 1.0f,
                (pixels.XMax() - pixels.XMin()) * scaleX, (pixels.YMax() - pixels.YMin()) * scaleY);
    glUniform4f(m_ColorLocation, color.r, color.g, color.b, color.a);
    glBindVertexArray(m_VertexArray);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    glBindVertexArray(0);
    glUseProgram(0);
}

} // namespace engine
