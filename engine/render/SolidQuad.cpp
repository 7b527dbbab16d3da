#include "engine/render/SolidQuad.h"

#include "engine/base/Log.h"

#include <epoxy/gl.h>

#include <array>
#include <string>

namespace engine
{

namespace
{

constexpr const char* VertexSource = R"(#version 330 core
layout(location = 0) in vec2 corner;
uniform vec4 rect; // x, y, width, height in clip space
void main()
{
    gl_Position = vec4(rect.xy + corner * rect.zw, 0.0, 1.0);
}
)";

constexpr const char* FragmentSource = R"(#version 330 core
uniform vec4 color;
out vec4 fragmentColor;
void main()
{
    fragmentColor = color;
}
)";

GLuint Compile(GLenum kind, const char* source)
{
    const GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint compiled = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    if (compiled == GL_TRUE)
        return shader;
    std::array<char, 512> message{};
    glGetShaderInfoLog(shader, static_cast<GLsizei>(message.size()), nullptr, message.data());
    ENGINE_LOG_ERROR("The solid quad's shader does not compile: ", message.data());
    glDeleteShader(shader);
    return 0;
}

} // namespace

SolidQuad::SolidQuad()
{
    const GLuint vertex = Compile(GL_VERTEX_SHADER, VertexSource);
    const GLuint fragment = Compile(GL_FRAGMENT_SHADER, FragmentSource);
    if (vertex == 0 || fragment == 0)
    {
        glDeleteShader(vertex);
        glDeleteShader(fragment);
        return;
    }
    const GLuint program = glCreateProgram();
    glAttachShader(program, vertex);
    glAttachShader(program, fragment);
    glLinkProgram(program);
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    GLint linked = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (linked != GL_TRUE)
    {
        ENGINE_LOG_ERROR("The solid quad's shader program does not link");
        glDeleteProgram(program);
        return;
    }
    m_Program = program;
    m_RectLocation = glGetUniformLocation(program, "rect");
    m_ColorLocation = glGetUniformLocation(program, "color");

    static constexpr std::array<float, 8> Corners{0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f};
    glGenVertexArrays(1, &m_VertexArray);
    glGenBuffers(1, &m_Buffer);
    glBindVertexArray(m_VertexArray);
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
    if (!IsReady() || drawableSize.x <= 0 || drawableSize.y <= 0)
        return;
    // Pixels to clip space, which runs from -1 to 1 across the drawable.
    const float scaleX = 2.0f / static_cast<float>(drawableSize.x);
    const float scaleY = 2.0f / static_cast<float>(drawableSize.y);
    glUseProgram(m_Program);
    glUniform4f(m_RectLocation, pixels.XMin() * scaleX - 1.0f, pixels.YMin() * scaleY - 1.0f,
                (pixels.XMax() - pixels.XMin()) * scaleX, (pixels.YMax() - pixels.YMin()) * scaleY);
    glUniform4f(m_ColorLocation, color.r, color.g, color.b, color.a);
    glBindVertexArray(m_VertexArray);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    glBindVertexArray(0);
    glUseProgram(0);
}

} // namespace engine
