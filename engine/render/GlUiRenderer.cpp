/*
 * Turns a UI draw list into GL calls. The constructor builds one program, one vertex array and a
 * white texel; Draw then streams the list's vertices and indices into shared buffers and walks the
 * batches in list order, setting scissor, texture and greyscale flag before each indexed draw. The
 * caller binds framebuffer and viewport first, because Draw reads the viewport back to scale
 * clips. Counts gather across Draw calls from BeginFrame on and show in LastFrameStats after
 * EndFrame.
 */
#include "engine/render/GlUiRenderer.h"

#include "engine/content/DeviceAsset.h"
#include "engine/content/Texture.h"
#include "engine/render/GlyphAtlas.h"
#include "engine/render/UiDrawList.h"
#include "engine/render/detail/GlProgram.h"

#include <epoxy/gl.h>

#include <array>
#include <cmath>
#include <cstddef>
#include <unordered_map>

namespace engine
{

namespace
{

// Maps the space rectangle onto clip coordinates without flipping y, so y grows upwards. With
// space (0, 0, 800, 600), position (400, 150) lands at (0, -0.5).
constexpr std::string_view UiVertex = R"(
layout(location = 0) in vec2 position;
layout(location = 1) in vec4 vertexColor;
layout(location = 2) in vec2 uv;
uniform vec4 space; // the pixels the viewport shows: x, y, width, height
out vec4 tint;
out vec2 texCoord;
void main()
{
    tint = vertexColor;
    texCoord = uv;
    gl_Position = vec4((position - space.xy) / space.zw * 2.0 - 1.0, 0.0, 1.0);
}
)";

// The grey is weighted after tinting, so the vertex colour counts too, and alpha is untouched:
// opaque pure red becomes grey 0.299.
constexpr std::string_view UiFragment = R"(
in vec4 tint;
in vec2 texCoord;
uniform sampler2D mainTexture;
uniform bool greyscale;
out vec4 fragmentColor;
void main()
{
    vec4 result = texture(mainTexture, texCoord) * tint;
    if (greyscale)
        result.rgb = vec3(dot(result.rgb, vec3(0.299, 0.587, 0.114)));
    fragmentColor = result;
}
)";

// A sprite atlas's GPU copy: no mipmaps (the interface is drawn near its native size), edges clamped so a sprite at
// the atlas's border does not bleed the other side in.
class GlUiTexture final : public DeviceCopy
{
public:
    explicit GlUiTexture(const Texture& texture)
    {
        glGenTextures(1, &name);
        glBindTexture(GL_TEXTURE_2D, name);
        // Pixel rows are tightly packed. A larger alignment left by other code would skew them: at
        // 8, a 3-pixel row of 12 bytes would be read as 16.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, static_cast<GLsizei>(texture.Width()),
                     static_cast<GLsizei>(texture.Height()), 0, GL_RGBA, GL_UNSIGNED_BYTE, texture.Pixels().data());
        // GL's default minifying filter wants mipmaps; without this line the texture would be
        // incomplete and not sample properly.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glBindTexture(GL_TEXTURE_2D, 0);
    }
    ~GlUiTexture() override { glDeleteTextures(1, &name); }
    GlUiTexture(const GlUiTexture&) = delete;
    GlUiTexture& operator=(const GlUiTexture&) = delete;

    GLuint name = 0;
};

struct GlyphTexture
{
    GLuint name = 0;
    // Starts below an atlas's first revision of 1, so the first use uploads even an atlas nothing
    // was written to.
    std::uint64_t revision = 0;
};

} // namespace

struct GlUiRenderer::State
{
    GLuint program = 0;
    GLint spaceLocation = -1;
    GLint textureLocation = -1;
    GLint greyscaleLocation = -1;
    GLuint vertexArray = 0;
    GLuint vertexBuffer = 0;
    GLuint indexBuffer = 0;
    // One white texel for batches without a texture: multiplied by it, the tint comes through
    // unchanged.
    GLuint white = 0;
    DeviceUploads uploads{"interface renderer"};
    std::unordered_map<std::uint64_t, GlyphTexture> glyphTextures; // by atlas id

    // Picks the GL name for a batch: the glyph atlas wins over a sprite texture, and a missing or
    // zero-sized texture falls back to white. May upload on the way, which changes the texture
    // binding, so the caller binds the result itself.
    GLuint TextureOf(const UiTexture& texture)
    {
        if (texture.glyphs != nullptr)
            return GlyphTextureOf(*texture.glyphs);
        if (texture.texture == nullptr || texture.texture->Width() == 0 || texture.texture->Height() == 0)
            return white;
        // The asset is shared and immutable; its GPU copy is attached to it, released with it or with this.
        auto& asset = const_cast<Texture&>(*texture.texture);
        // The cast yields null both when there is no copy and when the copy is of another kind;
        // either way a new one is attached below.
        if (auto* copy = dynamic_cast<GlUiTexture*>(uploads.Find(asset)))
            return copy->name;
        return static_cast<GlUiTexture*>(uploads.Attach(asset, std::make_unique<GlUiTexture>(asset)))->name;
    }

    GLuint GlyphTextureOf(const GlyphAtlas& atlas)
    {
        // An atlas not met before gets a zeroed entry here, which the test for name 0 then
        // recognises.
        GlyphTexture& texture = glyphTextures[atlas.Id()];
        if (texture.name == 0)
        {
            glGenTextures(1, &texture.name);
            glBindTexture(GL_TEXTURE_2D, texture.name);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
            // One byte of coverage per pixel, read as white of that alpha.
            const std::array<GLint, 4> swizzle{GL_ONE, GL_ONE, GL_ONE, GL_RED};
            glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, swizzle.data());
        }
        else
            glBindTexture(GL_TEXTURE_2D, texture.name);
        // Any number of glyph writes between two draws costs one upload of the whole image. The
        // filters and swizzle belong to the texture object, so they survive it.
        if (texture.revision != atlas.Revision())
        {
            // Rows are one byte per pixel, so GL's default alignment of 4 would skew widths such
            // as 1023, read as 1024 per row.
            glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, atlas.Width(), atlas.Height(), 0, GL_RED, GL_UNSIGNED_BYTE,
                         atlas.Coverage().data());
            texture.revision = atlas.Revision();
        }
        return texture.name;
    }
};

// The buffers and the white texture are made even when the program fails to build, so the
// destructor can delete them unconditionally.
GlUiRenderer::GlUiRenderer()
    : m_State(std::make_unique<State>())
{
    State& s = *m_State;
    s.program = detail::BuildGlProgram(UiVertex, UiFragment, {}, "interface");
    if (s.program != 0)
    {
        s.spaceLocation = glGetUniformLocation(s.program, "space");
        s.textureLocation = glGetUniformLocation(s.program, "mainTexture");
        s.greyscaleLocation = glGetUniformLocation(s.program, "greyscale");
    }
    glGenVertexArrays(1, &s.vertexArray);
    glGenBuffers(1, &s.vertexBuffer);
    glGenBuffers(1, &s.indexBuffer);
    // The vertex array records the attribute layout together with the buffer bound at each pointer
    // call, so Draw only has to bind it.
    glBindVertexArray(s.vertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, s.vertexBuffer);
    constexpr auto stride = static_cast<GLsizei>(sizeof(UiDrawVertex));
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(UiDrawVertex, position)));
    glEnableVertexAttribArray(1);
    // Normalised: the colour bytes 0 to 255 reach the shader as 0.0 to 1.0.
    glVertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                          reinterpret_cast<const void*>(offsetof(UiDrawVertex, color)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offsetof(UiDrawVertex, uv)));
    // The index buffer binding is part of the vertex array's state, so it must be made before the
    // array is unbound.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, s.indexBuffer);
    glBindVertexArray(0);

    const std::array<std::uint8_t, 4> white{255, 255, 255, 255};
    glGenTextures(1, &s.white);
    glBindTexture(GL_TEXTURE_2D, s.white);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glBindTexture(GL_TEXTURE_2D, 0);
}

GlUiRenderer::~GlUiRenderer()
{
    State& s = *m_State;
    s.uploads.ReleaseAll();
    for (const auto& [id, texture] : s.glyphTextures)
        glDeleteTextures(1, &texture.name);
    glDeleteTextures(1, &s.white);
    glDeleteBuffers(1, &s.indexBuffer);
    glDeleteBuffers(1, &s.vertexBuffer);
    glDeleteVertexArrays(1, &s.vertexArray);
    if (s.program != 0)
        glDeleteProgram(s.program);
}

bool GlUiRenderer::IsReady() const
{
    return m_State->program != 0;
}

void GlUiRenderer::BeginFrame()
{
    m_Stats = GlUiFrameStats{};
}

void GlUiRenderer::Draw(const UiDrawList& list, const Rect& space)
{
    // An empty space would also divide by zero, in the clip scales below and in the vertex shader.
    if (!IsReady() || list.Empty() || space.width <= 0.0f || space.height <= 0.0f)
        return;
    State& s = *m_State;
    std::array<GLint, 4> viewport{};
    glGetIntegerv(GL_VIEWPORT, viewport.data());
    // Clips are in the list's pixels; the scissor is in the framebuffer's.
    const float toViewportX = static_cast<float>(viewport[2]) / space.width;
    // A viewport 1200 pixels high showing a space 600 high gives 2 framebuffer pixels per list
    // pixel.
    const float toViewportY = static_cast<float>(viewport[3]) / space.height;

    // With depth out of play, batch order alone decides what covers what.
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    // Colour blended by alpha; the drawable's own alpha gathers coverage, as a picture of it expects.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(s.program);
    glUniform4f(s.spaceLocation, space.x, space.y, space.width, space.height);
    glUniform1i(s.textureLocation, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(s.vertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, s.vertexBuffer);
    // Respecifying the whole store lets the driver hand out fresh memory while earlier draws still
    // read the old.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(list.vertices.size() * sizeof(UiDrawVertex)),
                 list.vertices.data(), GL_STREAM_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, s.indexBuffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(list.indices.size() * sizeof(std::uint32_t)),
                 list.indices.data(), GL_STREAM_DRAW);

    for (const UiDrawBatch& batch : list.batches)
    {
        if (batch.indexCount == 0)
            continue;
        if (batch.clip)
        {
            // Rounded outwards so partly covered edge pixels stay: at scale 1.5, a clip from 11 to
            // 21 becomes 16.5 to 31.5, then 16 to 32.
            const float x0 = std::floor((batch.clip->XMin() - space.x) * toViewportX);
            const float y0 = std::floor((batch.clip->YMin() - space.y) * toViewportY);
            const float x1 = std::ceil((batch.clip->XMax() - space.x) * toViewportX);
            const float y1 = std::ceil((batch.clip->YMax() - space.y) * toViewportY);
            // An empty or inverted clip shows nothing, and a negative size would be a GL error
            // that leaves the previous scissor in force.
            if (x1 <= x0 || y1 <= y0)
                continue;
            glEnable(GL_SCISSOR_TEST);
            // The scissor counts from the framebuffer's corner, not the viewport's, hence the
            // added origin.
            glScissor(viewport[0] + static_cast<GLint>(x0), viewport[1] + static_cast<GLint>(y0),
                      static_cast<GLsizei>(x1 - x0), static_cast<GLsizei>(y1 - y0));
        }
        else
            glDisable(GL_SCISSOR_TEST);
        glBindTexture(GL_TEXTURE_2D, s.TextureOf(batch.texture));
        glUniform1i(s.greyscaleLocation, batch.material == UiMaterialKind::Greyscale ? 1 : 0);
        // With an index buffer bound, the pointer argument is a byte offset: first index 6 gives
        // 24.
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(batch.indexCount), GL_UNSIGNED_INT,
                       reinterpret_cast<const void*>(static_cast<std::size_t>(batch.firstIndex) * sizeof(std::uint32_t)));
        ++m_Stats.drawCalls;
        m_Stats.triangles += batch.indexCount / 3;
    }

    // A scissor left on by the last clipped batch would cut later drawing and clears; likewise a
    // depth mask left off would block depth clears.
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    glBindTexture(GL_TEXTURE_2D, 0);
    glBindVertexArray(0);
    glUseProgram(0);
}

void GlUiRenderer::EndFrame()
{
    m_LastStats = m_Stats;
}

} // namespace engine
