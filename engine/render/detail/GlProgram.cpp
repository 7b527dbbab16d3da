/*
 * Compiles two shader stages from text and links them into one GL program. BuildGlProgram gets
 * both stages from CompileStage, and each failing path logs the driver's message, deletes the GL
 * objects made so far and returns 0, so a caller that gets 0 has nothing to release.
 */
#include "engine/render/detail/GlProgram.h"

#include "engine/base/Log.h"

#include <epoxy/gl.h>

#include <array>
#include <string>

namespace engine::detail
{

namespace
{

GLuint CompileStage(GLenum kind, std::string_view body, std::string_view shared, std::string_view name)
{
    // GLSL accepts only blanks and comments ahead of #version, so it must precede shared and body.
    std::string source = "#version 330 core\n";
    source += shared;
    source += body;
    const char* text = source.c_str();
    const GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint compiled = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    if (compiled == GL_TRUE)
        return shader;
    // A longer log is cut to fit, its terminating null included.
    std::array<char, 1024> message{};
    glGetShaderInfoLog(shader, static_cast<GLsizei>(message.size()), nullptr, message.data());
    ENGINE_LOG_ERROR("The ", name, " program's ", kind == GL_VERTEX_SHADER ? "vertex" : "fragment",
                     " shader does not compile: ", message.data());
    glDeleteShader(shader);
    return 0;
}

} // namespace

std::uint32_t BuildGlProgram(std::string_view vertexBody, std::string_view fragmentBody, std::string_view shared,
                             std::string_view name)
{
    const GLuint vertex = CompileStage(GL_VERTEX_SHADER, vertexBody, shared, name);
    const GLuint fragment = CompileStage(GL_FRAGMENT_SHADER, fragmentBody, shared, name);
    // Tested only after both compiles, so one run logs the errors of both stages.
    if (vertex == 0 || fragment == 0)
    {
        // glDeleteShader ignores 0, so the stage that failed needs no check.
        glDeleteShader(vertex);
        glDeleteShader(fragment);
        return 0;
    }
    const GLuint program = glCreateProgram();
    glAttachShader(program, vertex);
    glAttachShader(program, fragment);
    glLinkProgram(program);
    // While attached, the shaders are only flagged for deletion; GL frees them along with the
    // program.
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    GLint linked = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (linked != GL_TRUE)
    {
        std::array<char, 1024> message{};
        glGetProgramInfoLog(program, static_cast<GLsizei>(message.size()), nullptr, message.data());
        ENGINE_LOG_ERROR("The ", name, " program does not link: ", message.data());
        glDeleteProgram(program);
        return 0;
    }
    return program;
}

} // namespace engine::detail
