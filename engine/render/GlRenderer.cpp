/*
 * Draws cameras, image effects and debug lines with OpenGL. A frame runs from BeginFrame through
 * DrawCamera, Blit and DrawDebugLines calls to EndFrame. DrawCamera gathers renderers and emitters
 * into scratch lists, then draws opaque batches, the sky, transparent meshes and streamed
 * triangles in that order. State owns the GL objects: programs and shared buffers are made up
 * front, while copies of meshes, textures and render targets are made on first use and looked up
 * afterwards. Construction, drawing and destruction all need the GL context current on the calling
 * thread.
 */
#include "engine/render/GlRenderer.h"

#include "engine/base/Log.h"
#include "engine/content/DeviceAsset.h"
#include "engine/content/Mesh.h"
#include "engine/content/Texture.h"
#include "engine/object/GameObject.h"
#include "engine/object/LayerMask.h"
#include "engine/object/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/DebugLines.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/PrimitiveMeshes.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Renderer.h"
#include "engine/render/Shader.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/render/TrailRenderer.h"
#include "engine/render/detail/GlProgram.h"

#include <epoxy/gl.h>
#include <glm/gtx/quaternion.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>

namespace engine
{

namespace
{

// The programs the content's shaders are drawn with.
enum class Program : std::uint8_t
{
    Lit, // the specular stand-ins and the skin with its additive emission
    Unlit, // unlit meshes: glow, UI shaders on world geometry, the selective glow's replacement
    Stream, // particles, trails and debug lines, built on the CPU every frame
    Sky,
    Copy,
    Blur,
    Composite,
    FishEye,
    // Not a program: it sizes the per-program arrays and, while batches are drawn, stands for no
    // program chosen yet.
    Count,
};

// Handed to BuildGlProgram with each program's own sources. FogVisibility gives 1 for a clear view
// and 0 for pure fog colour: linear fog from 10 to 110 leaves 0.5 at distance 60, and exponential
// fog of density 0.02 leaves about 0.37 at 50. The max keeps the division finite when start and
// end are equal. The grey weights add up to 1, so white stays white.
constexpr std::string_view FogFunction = R"(
uniform int fogMode; // 0 none, 1 linear, 2 exponential, 3 exponential squared
uniform vec3 fogParams; // density, start, end
uniform vec3 fogColor;
float FogVisibility(float distance)
{
    if (fogMode == 1)
        return clamp((fogParams.z - distance) / max(fogParams.z - fogParams.y, 0.0001), 0.0, 1.0);
    if (fogMode == 2)
        return exp(-fogParams.x * distance);
    if (fogMode == 3)
    {
        float amount = fogParams.x * distance;
        return exp(-amount * amount);
    }
    return 1.0;
}
vec3 Greyscale(vec3 color)
{
    return vec3(dot(color, vec3(0.299, 0.587, 0.114)));
}
)";

// The attribute locations are a contract with GlMesh: 0 to 2 come from the mesh's own vertices, 3
// to 6 are the model matrix's columns and 7 to 9 the normal matrix's, both read once per instance.
// Changing a location here means changing it there too.
constexpr std::string_view SurfaceVertex = R"(
layout(location = 0) in vec3 position;
layout(location = 1) in vec3 normal;
layout(location = 2) in vec2 uv;
layout(location = 3) in vec4 model0;
layout(location = 4) in vec4 model1;
layout(location = 5) in vec4 model2;
layout(location = 6) in vec4 model3;
layout(location = 7) in vec3 normal0;
layout(location = 8) in vec3 normal1;
layout(location = 9) in vec3 normal2;
uniform mat4 viewProjection;
out vec3 worldPosition;
out vec3 worldNormal;
out vec2 texCoord;
void main()
{
    vec4 world = mat4(model0, model1, model2, model3) * vec4(position, 1.0);
    worldPosition = world.xyz;
    worldNormal = mat3(normal0, normal1, normal2) * normal;
    texCoord = uv;
    gl_Position = viewProjection * world;
}
)";

// The order of the steps matters: light scales only the base colour, emission is added after it
// and so shows in the dark, greyscale then takes out the colour of both, and fog comes last so
// that its own colour is kept. The normal is normalised again because interpolation and scale
// change its length.
constexpr std::string_view SurfaceFragment = R"(
in vec3 worldPosition;
in vec3 worldNormal;
in vec2 texCoord;
uniform vec4 color;
uniform vec4 emission; // added, scaled by its alpha
uniform sampler2D mainTexture;
uniform bool hasTexture;
uniform bool lit;
uniform bool greyscale;
uniform vec3 lightDirection; // towards the light
uniform vec3 lightColor;
uniform vec3 ambient;
uniform vec3 cameraPosition;
out vec4 fragmentColor;
void main()
{
    vec4 base = color;
    if (hasTexture)
        base *= texture(mainTexture, texCoord);
    vec3 rgb = base.rgb;
    if (lit)
    {
        vec3 n = normalize(worldNormal);
        rgb = base.rgb * (ambient + lightColor * max(dot(n, lightDirection), 0.0));
    }
    rgb += emission.rgb * emission.a;
    if (greyscale)
        rgb = Greyscale(rgb);
    rgb = mix(fogColor, rgb, FogVisibility(distance(worldPosition, cameraPosition)));
    fragmentColor = vec4(rgb, base.a);
}
)";

// Positions are in world space already, so there is no model matrix, and the colour comes with
// each vertex.
constexpr std::string_view StreamVertex = R"(
layout(location = 0) in vec3 position;
layout(location = 1) in vec4 vertexColor;
layout(location = 2) in vec2 uv;
uniform mat4 viewProjection;
out vec3 worldPosition;
out vec4 tint;
out vec2 texCoord;
void main()
{
    worldPosition = position;
    tint = vertexColor;
    texCoord = uv;
    gl_Position = viewProjection * vec4(position, 1.0);
}
)";

// Without a texture a round sprite fades from its middle: the alpha factor is 1 at uv (0.5, 0.5),
// 0.5 at (0.75, 0.5) and 0 at the edge's middle, and the clamp keeps the corners at 0. Ribbons and
// debug lines leave roundSprite off and keep their full alpha.
constexpr std::string_view StreamFragment = R"(
in vec3 worldPosition;
in vec4 tint;
in vec2 texCoord;
uniform vec4 color;
uniform sampler2D mainTexture;
uniform bool hasTexture;
uniform bool roundSprite; // a soft dot where no texture gives the particle its shape
uniform bool greyscale;
uniform bool fogged;
uniform vec3 cameraPosition;
out vec4 fragmentColor;
void main()
{
    vec4 result = color * tint;
    if (hasTexture)
        result *= texture(mainTexture, texCoord);
    else if (roundSprite)
        result.a *= clamp(1.0 - length(texCoord * 2.0 - 1.0), 0.0, 1.0);
    if (greyscale)
        result.rgb = Greyscale(result.rgb);
    if (fogged)
        result.rgb = mix(fogColor, result.rgb, FogVisibility(distance(worldPosition, cameraPosition)));
    fragmentColor = result;
}
)";

// One triangle over the whole viewport, from its vertex ids alone.
constexpr std::string_view FullScreenVertex = R"(
out vec2 ndc;
out vec2 uv;
uniform float depth;
void main()
{
    vec2 corner = vec2(float((gl_VertexID & 1) << 2) - 1.0, float((gl_VertexID & 2) << 1) - 1.0);
    ndc = corner;
    uv = corner * 0.5 + 0.5;
    gl_Position = vec4(corner, depth, 1.0);
}
)";

// Each pixel is unprojected at the far plane to get its view direction, which is turned by the
// rotation before the lookup. The texture is read as a longitude and latitude map: +Z lands on u
// 0.5, +X on 0.75, and straight up on v 1. Without a texture a gradient and a sun glow are
// computed; the power of 48 leaves about half the glow ten degrees from the sun. Fog is not
// applied here, and the tint's alpha is unused.
constexpr std::string_view SkyFragment = R"(
in vec2 ndc;
uniform mat4 inverseViewProjection; // of the camera's rotation alone
uniform vec4 tint;
uniform float rotation; // radians about +Y
uniform sampler2D mainTexture;
uniform bool hasTexture;
out vec4 fragmentColor;
void main()
{
    vec4 far = inverseViewProjection * vec4(ndc, 1.0, 1.0);
    vec3 direction = normalize(far.xyz / far.w);
    float c = cos(rotation);
    float s = sin(rotation);
    direction = vec3(c * direction.x - s * direction.z, direction.y, s * direction.x + c * direction.z);
    vec3 sky;
    if (hasTexture)
    {
        vec2 at = vec2(atan(direction.x, direction.z) / 6.2831853 + 0.5, asin(clamp(direction.y, -1.0, 1.0)) / 3.1415927 + 0.5);
        sky = texture(mainTexture, at).rgb;
    }
    else
    {
        vec3 zenith = vec3(0.20, 0.38, 0.72);
        vec3 horizon = vec3(0.68, 0.78, 0.88);
        vec3 ground = vec3(0.32, 0.30, 0.28);
        sky = direction.y >= 0.0 ? mix(horizon, zenith, pow(direction.y, 0.6))
                                 : mix(horizon, ground, pow(-direction.y, 0.4));
        // The sun, low ahead along +Z of the sky: turning the sky moves it.
        vec3 sun = normalize(vec3(0.0, 0.3, 1.0));
        sky += vec3(1.0, 0.85, 0.6) * pow(max(dot(direction, sun), 0.0), 48.0);
    }
    fragmentColor = vec4(sky * tint.rgb, 1.0);
}
)";

// The source is stretched over the viewport, so a blit between targets of different sizes scales
// the picture.
constexpr std::string_view CopyFragment = R"(
in vec2 uv;
uniform sampler2D source;
out vec4 fragmentColor;
void main()
{
    fragmentColor = texture(source, uv);
}
)";

constexpr std::string_view BlurFragment = R"(
in vec2 uv;
uniform sampler2D source;
uniform vec4 offsets; // two tap offsets in texture coordinates, each taken both ways
uniform float spread;
out vec4 fragmentColor;
void main()
{
    vec4 o = offsets * spread;
    fragmentColor = (texture(source, uv) + texture(source, uv + o.xy) + texture(source, uv - o.xy) +
                     texture(source, uv + o.zw) + texture(source, uv - o.zw)) * 0.2;
}
)";

// With glowOnly off the result is source plus scaled glow, written over the destination. With it
// on the source is left out, because the blending in Blit adds the output to what the destination
// already holds.
constexpr std::string_view CompositeFragment = R"(
in vec2 uv;
uniform sampler2D source;
uniform sampler2D glow;
uniform vec4 tint;
uniform float intensity;
uniform bool glowOnly; // the second pass, added over what the first drew
out vec4 fragmentColor;
void main()
{
    vec4 added = texture(glow, uv) * vec4(tint.rgb, 1.0) * intensity;
    fragmentColor = glowOnly ? vec4(added.rgb, 1.0) : vec4(texture(source, uv).rgb + added.rgb, 1.0);
}
)";

// The scale on the offset is 1 in the corners, where r2 is 0.5, and 1 minus the intensity in the
// centre. With intensity 0.3 the middle of the right edge reads at 0.5 + 0.5 * 0.85 = 0.925. A
// negative intensity reaches beyond the picture there, at 1.075 for -0.3, and such pixels turn
// black.
constexpr std::string_view FishEyeFragment = R"(
in vec2 uv;
uniform sampler2D source;
uniform vec2 intensity;
out vec4 fragmentColor;
void main()
{
    vec2 fromCentre = uv - 0.5;
    float r2 = dot(fromCentre, fromCentre);
    // The middle swells and the corners stay: what is near the centre is read from nearer it.
    vec2 at = 0.5 + fromCentre * (1.0 - intensity * (0.5 - r2) * 2.0);
    if (any(lessThan(at, vec2(0.0))) || any(greaterThan(at, vec2(1.0))))
        fragmentColor = vec4(0.0, 0.0, 0.0, 1.0);
    else
        fragmentColor = texture(source, at);
}
)";

// The views point at the string constants above, which live as long as the program does, so copies
// of this struct stay valid.
struct ProgramSource
{
    std::string_view vertex;
    std::string_view fragment;
    const char* name;
};

// A new Program value needs a case here, since the constructor builds whatever this returns for
// it. Count gives empty sources and is not reached from that loop.
ProgramSource SourceOf(Program program)
{
    switch (program)
    {
    case Program::Lit:
    case Program::Unlit:
        return {SurfaceVertex, SurfaceFragment, "surface"};
    case Program::Stream:
        return {StreamVertex, StreamFragment, "particle and trail"};
    case Program::Sky:
        return {FullScreenVertex, SkyFragment, "sky"};
    case Program::Copy:
        return {FullScreenVertex, CopyFragment, "copy"};
    case Program::Blur:
        return {FullScreenVertex, BlurFragment, "glow blur"};
    case Program::Composite:
        return {FullScreenVertex, CompositeFragment, "glow composite"};
    case Program::FishEye:
        return {FullScreenVertex, FishEyeFragment, "fish-eye"};
    case Program::Count:
        break;
    }
    return {};
}

// The program a shader of the content draws with, by its name.
Program ProgramFor(const Shader* shader)
{
    // A renderer without a material or shader is still drawn, lit and in white, and so is one
    // whose shader name matches nothing below.
    if (shader == nullptr)
        return Program::Lit;
    const std::string name = shader->ShaderName();
    if (name == "Zentu/Skybox")
        return Program::Sky;
    if (name == "Zentu/Glow/Blur")
        return Program::Blur;
    if (name == "Zentu/Glow/Composite")
        return Program::Composite;
    if (name == "Zentu/ImageEffects/FishEye")
        return Program::FishEye;
    if (name.starts_with("Zentu/Unlit/") || name.starts_with("UI/") || name == "Zentu/Glow/SelectiveRender")
        return Program::Unlit;
    return Program::Lit;
}

// This shader also matches the "UI/" prefix in ProgramFor, so its meshes are unlit as well as
// grey.
bool IsGreyscale(const Shader* shader)
{
    return shader != nullptr && shader->ShaderName() == "UI/Greyscale";
}

// The tag alone decides, not the colour's alpha: an untagged material with alpha 0.5 is drawn with
// the opaque ones, without blending.
bool IsTransparent(const Material* material)
{
    return material != nullptr && material->GetTag("RenderType") == "Transparent";
}

// The constructor takes a result of 0 for a failed build.
GLuint BuildProgram(const ProgramSource& source)
{
    return detail::BuildGlProgram(source.vertex, source.fragment, FogFunction, source.name);
}

// Per instance: the model matrix, then the normal matrix.
constexpr int InstanceFloats = 16 + 9;
// Per streamed vertex: position, colour, texture coordinates.
constexpr int StreamFloats = 3 + 4 + 2;

// A mesh's copy on the device: interleaved vertices, indices and a vertex array that remembers how
// to read them together with the instance data. It owns its three GL objects but not the instance
// buffer, which must stay alive while the vertex array is in use.
class GlMesh final : public DeviceCopy
{
public:
    GlMesh(const Mesh& mesh, GLuint instanceBuffer)
    {
        const auto& positions = mesh.Positions();
        const auto& normals = mesh.Normals();
        const auto& uvs = mesh.Uvs();
        std::vector<float> vertices;
        vertices.reserve(positions.size() * 8);
        for (std::size_t i = 0; i < positions.size(); ++i)
        {
            // Short or absent normals and texture coordinates are filled in, so the interleaved
            // layout holds for each vertex: up for the normal, zero for the uv.
            const Vector3 normal = i < normals.size() ? normals[i] : Vector3(0.0f, 1.0f, 0.0f);
            const Vector2 uv = i < uvs.size() ? uvs[i] : Vector2(0.0f);
            vertices.insert(vertices.end(), {positions[i].x, positions[i].y, positions[i].z, normal.x, normal.y,
                                             normal.z, uv.x, uv.y});
        }
        indexCount = static_cast<GLsizei>(mesh.Indices().size());
        glGenVertexArrays(1, &vertexArray);
        glGenBuffers(1, &vertexBuffer);
        glGenBuffers(1, &indexBuffer);
        glBindVertexArray(vertexArray);
        glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(float)), vertices.data(),
                     GL_STATIC_DRAW);
        // Eight floats make 32 bytes per vertex: position at byte 0, normal at 12, uv at 24.
        constexpr GLsizei stride = 8 * sizeof(float);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(3 * sizeof(float)));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(6 * sizeof(float)));
        // The vertex array records this binding, so it must happen while the array is bound;
        // drawing later needs only the vertex array.
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.Indices().size() * sizeof(std::uint32_t)),
                     mesh.Indices().data(), GL_STATIC_DRAW);
        // The instances' matrices come from the renderer's one instance buffer.
        glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
        // An instance takes 25 floats, or 100 bytes, with the model columns at bytes 0, 16, 32 and
        // 48. glVertexAttribPointer records the buffer bound at the time of the call, which is why
        // the instance buffer is bound just before.
        constexpr GLsizei instanceStride = InstanceFloats * sizeof(float);
        for (GLuint column = 0; column < 4; ++column)
        {
            glEnableVertexAttribArray(3 + column);
            glVertexAttribPointer(3 + column, 4, GL_FLOAT, GL_FALSE, instanceStride,
                                  reinterpret_cast<const void*>(column * 4 * sizeof(float)));
            // A divisor of 1 moves on once per instance instead of once per vertex.
            glVertexAttribDivisor(3 + column, 1);
        }
        for (GLuint column = 0; column < 3; ++column)
        {
            glEnableVertexAttribArray(7 + column);
            // The three normal columns follow the 16 floats of the model matrix, at bytes 64, 76
            // and 88.
            glVertexAttribPointer(7 + column, 3, GL_FLOAT, GL_FALSE, instanceStride,
                                  reinterpret_cast<const void*>((16 + column * 3) * sizeof(float)));
            glVertexAttribDivisor(7 + column, 1);
        }
        glBindVertexArray(0);
    }
    ~GlMesh() override
    {
        glDeleteBuffers(1, &indexBuffer);
        glDeleteBuffers(1, &vertexBuffer);
        glDeleteVertexArrays(1, &vertexArray);
    }
    GlMesh(const GlMesh&) = delete;
    GlMesh& operator=(const GlMesh&) = delete;

    GLuint vertexArray = 0;
    GLuint vertexBuffer = 0;
    GLuint indexBuffer = 0;
    GLsizei indexCount = 0;
};

// A content texture's copy on the device, uploaded once as 8-bit RGBA; it owns the GL name.
class GlTexture final : public DeviceCopy
{
public:
    explicit GlTexture(const Texture& texture)
    {
        glGenTextures(1, &name);
        glBindTexture(GL_TEXTURE_2D, name);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, static_cast<GLsizei>(texture.Width()),
                     static_cast<GLsizei>(texture.Height()), 0, GL_RGBA, GL_UNSIGNED_BYTE, texture.Pixels().data());
        // The minifying filter below reads mipmaps; without the full chain the texture would be
        // incomplete and not sample as its image.
        glGenerateMipmap(GL_TEXTURE_2D);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glBindTexture(GL_TEXTURE_2D, 0);
    }
    ~GlTexture() override { glDeleteTextures(1, &name); }
    GlTexture(const GlTexture&) = delete;
    GlTexture& operator=(const GlTexture&) = delete;

    GLuint name = 0;
};

// A render texture's GPU side: a colour texture with a depth buffer behind a framebuffer.
struct GlTarget
{
    GLuint framebuffer = 0;
    GLuint color = 0;
    GLuint depth = 0;
    int width = 0;
    int height = 0;
    // Set by each TargetOf lookup and compared with the frame counter in EndFrame.
    std::int64_t lastUsedFrame = 0;
};

// Frames a render target may go unused before its GPU side is let go (its texture is gone, or a temporary
// of another size took its place).
constexpr std::int64_t UnusedTargetFrames = 30;

// One struct serves all programs, so a given program lacks many of these names. Their locations
// stay -1, and GL ignores a glUniform call on -1, which lets shared code such as SetFog and
// useSurfaceProgram set values without asking what the program has.
struct Uniforms
{
    GLint viewProjection = -1;
    GLint color = -1;
    GLint emission = -1;
    GLint mainTexture = -1;
    GLint hasTexture = -1;
    GLint lit = -1;
    GLint greyscale = -1;
    GLint lightDirection = -1;
    GLint lightColor = -1;
    GLint ambient = -1;
    GLint cameraPosition = -1;
    GLint fogMode = -1;
    GLint fogParams = -1;
    GLint fogColor = -1;
    GLint roundSprite = -1;
    GLint fogged = -1;
    GLint depth = -1;
    GLint inverseViewProjection = -1;
    GLint tint = -1;
    GLint rotation = -1;
    GLint source = -1;
    GLint glow = -1;
    GLint offsets = -1;
    GLint spread = -1;
    GLint intensity = -1;
    GLint glowOnly = -1;
};

// Locations belong to one linked program, so this runs once for each entry of the program array;
// the lit and unlit entries come out equal.
Uniforms LocateUniforms(GLuint program)
{
    const auto at = [program](const char* name) { return glGetUniformLocation(program, name); };
    Uniforms u;
    u.viewProjection = at("viewProjection");
    u.color = at("color");
    u.emission = at("emission");
    u.mainTexture = at("mainTexture");
    u.hasTexture = at("hasTexture");
    u.lit = at("lit");
    u.greyscale = at("greyscale");
    u.lightDirection = at("lightDirection");
    u.lightColor = at("lightColor");
    u.ambient = at("ambient");
    u.cameraPosition = at("cameraPosition");
    u.fogMode = at("fogMode");
    u.fogParams = at("fogParams");
    u.fogColor = at("fogColor");
    u.roundSprite = at("roundSprite");
    u.fogged = at("fogged");
    u.depth = at("depth");
    u.inverseViewProjection = at("inverseViewProjection");
    u.tint = at("tint");
    u.rotation = at("rotation");
    u.source = at("source");
    u.glow = at("glow");
    u.offsets = at("offsets");
    u.spread = at("spread");
    u.intensity = at("intensity");
    u.glowOnly = at("glowOnly");
    return u;
}

// One mesh to draw: batched with the others of its key when opaque.
struct DrawItem
{
    Program program = Program::Lit;
    bool greyscale = false;
    const Material* material = nullptr;
    GlMesh* mesh = nullptr;
    // Stored ready for the instance buffer, so a batch only has to copy these floats one after
    // another.
    std::array<float, InstanceFloats> instance{};
    float distance = 0.0f; // from the camera, for the transparent order
};

// A run of streamed vertices: a particle emitter's sprites or a trail's ribbon.
struct StreamItem
{
    const Material* material = nullptr;
    std::size_t first = 0; // vertex index
    std::size_t count = 0;
    bool roundSprite = false;
    float distance = 0.0f;
};

// The six planes of a view, taken from its view-projection matrix. A clip-space point is inside
// when -w <= x <= w, and likewise for y and z; each inequality becomes the sum or difference of
// two matrix rows. glm indexes by column first, hence the row helper.
struct Frustum
{
    std::array<Vector4, 6> planes{};

    explicit Frustum(const Matrix4& m)
    {
        const auto row = [&m](int i) { return Vector4(m[0][i], m[1][i], m[2][i], m[3][i]); };
        planes = {row(3) + row(0), row(3) - row(0), row(3) + row(1),
                  row(3) - row(1), row(3) + row(2), row(3) - row(2)};
    }

    // Tests, for each plane, only the corner that lies farthest to its inner side. For a left
    // plane (0.2, 0, 0, 1), a box from x -8 to -6 gives -0.2 and is dropped, while one from -8 to
    // -4 gives 0.2 and stays. A box near a corner of the view can pass all six planes unseen,
    // which costs a draw but hides nothing.
    [[nodiscard]] bool Sees(const Bounds& bounds) const
    {
        const Vector3 low = bounds.Min();
        const Vector3 high = bounds.Max();
        for (const Vector4& plane : planes)
        {
            const Vector3 farthest{plane.x >= 0.0f ? high.x : low.x, plane.y >= 0.0f ? high.y : low.y,
                                   plane.z >= 0.0f ? high.z : low.z};
            if (glm::dot(Vector3(plane), farthest) + plane.w < 0.0f)
                return false;
        }
        return true;
    }
};

// Packs the two matrices in glm's column order, which the attribute layout in GlMesh expects. The
// inverse transpose keeps normals at right angles to a surface under uneven scale: a scale of (2,
// 1, 1) multiplies a normal's x by 0.5.
std::array<float, InstanceFloats> InstanceOf(const Matrix4& model)
{
    std::array<float, InstanceFloats> instance{};
    const float* m = &model[0][0];
    std::copy(m, m + 16, instance.begin());
    const glm::mat3 normal = glm::transpose(glm::inverse(glm::mat3(model)));
    const float* n = &normal[0][0];
    std::copy(n, n + 9, instance.begin() + 16);
    return instance;
}

// White is the neutral answer for a missing material or property, as the shaders multiply by this
// colour.
Color MaterialColor(const Material* material, std::string_view name = Material::ColorName)
{
    if (material == nullptr || !material->HasProperty(name))
        return Color::White();
    return material->GetColor(name);
}

} // namespace

// Everything that has to do with GL, kept behind a pointer. The lists at the end are refilled by
// each camera or debug draw and keep their capacity; their content means nothing between calls.
struct GlRenderer::State
{
    std::array<GLuint, static_cast<std::size_t>(Program::Count)> programs{};
    std::array<Uniforms, static_cast<std::size_t>(Program::Count)> uniforms{};
    bool ready = false;
    DeviceUploads uploads{"render device"};
    GLuint instanceBuffer = 0;
    GLuint streamArray = 0;
    GLuint streamBuffer = 0;
    GLuint emptyArray = 0; // for the full-screen triangle, which has no attributes
    GLuint blackTexture = 0;
    // Keyed by the render texture's id and not its address, so an entry can outlive its texture
    // until EndFrame drops it.
    std::unordered_map<std::uint64_t, GlTarget> targets;
    std::int64_t frame = 0;
    glm::ivec2 drawable{0, 0};

    // Scratch kept between frames.
    std::vector<DrawItem> opaque;
    std::vector<DrawItem> transparent;
    std::vector<float> instances;
    std::vector<float> stream;
    std::vector<StreamItem> streamItems;
    std::vector<BoneCapsule> capsules;
    std::shared_ptr<Mesh> boneCapsule; // the placeholder bodies' bones

    [[nodiscard]] GLuint ProgramOf(Program program) const { return programs[static_cast<std::size_t>(program)]; }
    [[nodiscard]] const Uniforms& UniformsOf(Program program) const
    {
        return uniforms[static_cast<std::size_t>(program)];
    }

    // Finds the mesh's copy or uploads it on the first call. Null means there is nothing to draw,
    // as the mesh has no indices; callers check for it. The pointer belongs to uploads and is not
    // to be deleted.
    GlMesh* MeshOf(Mesh& mesh)
    {
        if (auto* copy = dynamic_cast<GlMesh*>(uploads.Find(mesh)))
            return copy;
        if (mesh.Indices().empty())
            return nullptr;
        return static_cast<GlMesh*>(uploads.Attach(mesh, std::make_unique<GlMesh>(mesh, instanceBuffer)));
    }

    // Works like MeshOf for textures. An image without pixels gives 0, which BindMaterialTexture
    // turns into the black texture and a result of false.
    GLuint TextureOf(Texture& texture)
    {
        if (auto* copy = dynamic_cast<GlTexture*>(uploads.Find(texture)))
            return copy->name;
        if (texture.Width() == 0 || texture.Height() == 0)
            return 0;
        return static_cast<GlTexture*>(uploads.Attach(texture, std::make_unique<GlTexture>(texture)))->name;
    }

    // Finds or makes the GPU side of a render texture and marks it as used in this frame, which
    // keeps EndFrame from dropping it. Size and format are read only when it is made. The pointer
    // stays good while other targets are added to the map, but not past an EndFrame that removes
    // this one.
    GlTarget* TargetOf(const RenderTexture& texture)
    {
        GlTarget& target = targets[texture.Id()];
        target.lastUsedFrame = frame;
        if (target.framebuffer != 0)
            return &target;
        // GL cannot attach an image of size 0, so the sides are at least one pixel.
        target.width = std::max(texture.Width(), 1);
        target.height = std::max(texture.Height(), 1);
        glGenTextures(1, &target.color);
        glBindTexture(GL_TEXTURE_2D, target.color);
        // Half floats keep values above 1, which 8-bit channels would cut off.
        const bool half = texture.Format() == RenderTextureFormat::ARGBHalf;
        glTexImage2D(GL_TEXTURE_2D, 0, half ? GL_RGBA16F : GL_RGBA8, target.width, target.height, 0, GL_RGBA,
                     half ? GL_HALF_FLOAT : GL_UNSIGNED_BYTE, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glBindTexture(GL_TEXTURE_2D, 0);
        glGenRenderbuffers(1, &target.depth);
        glBindRenderbuffer(GL_RENDERBUFFER, target.depth);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, target.width, target.height);
        glBindRenderbuffer(GL_RENDERBUFFER, 0);
        glGenFramebuffers(1, &target.framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target.color, 0);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, target.depth);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
            ENGINE_LOG_ERROR("A render target of ", target.width, "x", target.height, " is not complete");
        // A new target starts black, as a temporary the camera clears to nothing must not show old memory.
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        return &target;
    }

    // Frees the GL names but leaves them in the struct, so the caller must drop the entry or be
    // done with the map.
    static void DeleteTarget(GlTarget& target)
    {
        glDeleteFramebuffers(1, &target.framebuffer);
        glDeleteRenderbuffers(1, &target.depth);
        glDeleteTextures(1, &target.color);
    }

    // Binds where the drawing goes: a target's framebuffer (whole) or the drawable within pixels.
    void BindDestination(const RenderTexture* destination, const Rect& pixels)
    {
        if (destination != nullptr)
        {
            const GlTarget* target = TargetOf(*destination);
            glBindFramebuffer(GL_FRAMEBUFFER, target->framebuffer);
            // A rectangle without width stands for the whole target, so a caller can draw to one
            // without knowing its size.
            const Rect within = pixels.width > 0.0f ? pixels : Rect{0.0f, 0.0f, float(target->width), float(target->height)};
            glViewport(int(within.x), int(within.y), int(within.width), int(within.height));
            // The viewport only places the drawing; glClear ignores it. The matching scissor box
            // is what keeps a camera's clear inside its own rectangle, once the scissor test is
            // on.
            glScissor(int(within.x), int(within.y), int(within.width), int(within.height));
            return;
        }
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(int(pixels.x), int(pixels.y), int(pixels.width), int(pixels.height));
        glScissor(int(pixels.x), int(pixels.y), int(pixels.width), int(pixels.height));
    }

    // Maps the enum to the numbers FogFunction compares with. glUniform acts on the program in
    // use, so the program belonging to u must be current before this call. Without settings the
    // mode is 0, and the other two values are left alone since the shader does not read them then.
    void SetFog(const Uniforms& u, const RenderSettings* settings) const
    {
        int mode = 0;
        if (settings != nullptr && settings->fog)
        {
            switch (settings->fogMode)
            {
            case FogMode::Linear:
                mode = 1;
                break;
            case FogMode::Exponential:
                mode = 2;
                break;
            case FogMode::ExponentialSquared:
                mode = 3;
                break;
            }
        }
        glUniform1i(u.fogMode, mode);
        if (settings != nullptr)
        {
            glUniform3f(u.fogParams, settings->fogDensity, settings->fogStartDistance, settings->fogEndDistance);
            glUniform3f(u.fogColor, settings->fogColor.r, settings->fogColor.g, settings->fogColor.b);
        }
    }

    // Binds a material's texture of that name (a render target first) to the unit; false when it has none.
    bool BindMaterialTexture(const Material* material, std::string_view name, int unit)
    {
        // The unit gets a texture in any case, black when the material has none, so nothing left
        // over from an earlier draw can be sampled. Unit 0 is made active again because other code
        // here binds without choosing a unit.
        GLuint texture = 0;
        if (material != nullptr)
        {
            if (const auto target = material->GetRenderTexture(name))
                texture = TargetOf(*target)->color;
            else if (const auto image = material->GetTexture(name))
                texture = TextureOf(*image);
        }
        glActiveTexture(GL_TEXTURE0 + unit);
        glBindTexture(GL_TEXTURE_2D, texture != 0 ? texture : blackTexture);
        glActiveTexture(GL_TEXTURE0);
        return texture != 0;
    }
};

// Builds the programs and the buffers shared between draws. A failed program does not stop it: the
// rest is still made, so the destructor has the same work either way, and the drawing calls return
// early through IsReady.
GlRenderer::GlRenderer()
    : m_State(std::make_unique<State>())
{
    State& s = *m_State;
    bool built = true;
    // The loop runs in enum order, and Lit has to come before Unlit, whose entry copies the
    // program built for Lit.
    for (std::size_t i = 0; i < s.programs.size(); ++i)
    {
        const auto program = static_cast<Program>(i);
        // Lit and unlit surfaces share one program; only a uniform tells them apart.
        s.programs[i] = program == Program::Unlit ? s.programs[static_cast<std::size_t>(Program::Lit)]
                                                  : BuildProgram(SourceOf(program));
        // One failure keeps this false for good, so the renderer is ready only with the whole set.
        built = built && s.programs[i] != 0;
        if (s.programs[i] != 0)
            s.uniforms[i] = LocateUniforms(s.programs[i]);
    }
    glGenBuffers(1, &s.instanceBuffer);
    glGenVertexArrays(1, &s.emptyArray);
    glGenVertexArrays(1, &s.streamArray);
    glGenBuffers(1, &s.streamBuffer);
    glBindVertexArray(s.streamArray);
    glBindBuffer(GL_ARRAY_BUFFER, s.streamBuffer);
    // Nine floats make 36 bytes per streamed vertex: position at byte 0, colour at 12, uv at 28.
    // These offsets must follow the order in which the stream's vertices are written.
    constexpr GLsizei stride = StreamFloats * sizeof(float);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(3 * sizeof(float)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(7 * sizeof(float)));
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    // One opaque black pixel, bound where a material has no texture and used as the source of a
    // blit that has none.
    const std::array<std::uint8_t, 4> black{0, 0, 0, 255};
    glGenTextures(1, &s.blackTexture);
    glBindTexture(GL_TEXTURE_2D, s.blackTexture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, black.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glBindTexture(GL_TEXTURE_2D, 0);
    s.ready = built;
}

// Releases the mesh and texture copies first and then what State made itself. Closing the GL
// context before this runs would leave these calls without one.
GlRenderer::~GlRenderer()
{
    State& s = *m_State;
    s.uploads.ReleaseAll();
    for (auto& [id, target] : s.targets)
        State::DeleteTarget(target);
    glDeleteTextures(1, &s.blackTexture);
    glDeleteBuffers(1, &s.streamBuffer);
    glDeleteVertexArrays(1, &s.streamArray);
    glDeleteVertexArrays(1, &s.emptyArray);
    glDeleteBuffers(1, &s.instanceBuffer);
    for (std::size_t i = 0; i < s.programs.size(); ++i)
    {
        // The unlit entry repeats the lit one's name, which must be deleted only once.
        if (static_cast<Program>(i) != Program::Unlit && s.programs[i] != 0)
            glDeleteProgram(s.programs[i]);
    }
}

bool GlRenderer::IsReady() const
{
    return m_State->ready;
}

// Advances the counter that target ages are measured in and zeroes the statistics, so it must come
// before the frame's first draw. The size is kept for EndFrame, which sets the viewport back to
// it.
void GlRenderer::BeginFrame(glm::ivec2 drawableSize)
{
    m_State->drawable = drawableSize;
    ++m_State->frame;
    m_Stats = {};
}

// Draws one camera's view into its rectangle of a target, or of the drawable when target is null.
// It works in two halves: the first culls and fills the scratch lists without drawing, the second
// sorts them and issues the draws. With a replacement shader the meshes are drawn with it and
// without blending, and trails and particles are left out. Renderers are tested only against the
// view, so a choice by layer or tag has to be made by the caller.
void GlRenderer::DrawCamera(const Camera& camera, RenderSystem& system, const Light* light,
                            std::span<Renderer* const> renderers, std::span<ParticleSystem* const> particles,
                            const Shader* replacement, const RenderTexture* target, const Rect& pixels)
{
    // A rectangle narrower or lower than one pixel would truncate to a viewport of size 0.
    if (!IsReady() || pixels.width < 1.0f || pixels.height < 1.0f)
        return;
    State& s = *m_State;
    const RenderSettings& settings = system.Settings();
    const Matrix4 view = camera.WorldToCameraMatrix();
    const Matrix4 projection = camera.ProjectionMatrix();
    // Vectors are columns, so the matrix applied first stands on the right.
    const Matrix4 viewProjection = projection * view;
    const Frustum frustum(viewProjection);
    const Transform& eye = camera.GetTransform();
    const Vector3 cameraPosition = eye.Position();
    const Vector3 cameraRight = eye.Right();
    const Vector3 cameraUp = eye.Up();

    s.BindDestination(target, pixels);
    glEnable(GL_SCISSOR_TEST);
    // glClear obeys the depth and colour masks. With depth writes off, the clear below would leave
    // the old depth in place and hide new geometry.
    glDepthMask(GL_TRUE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    const Color background = camera.backgroundColor;
    // Needs a skybox material whose shader is the sky one; otherwise the camera shows just its
    // background colour. The colour is cleared in both cases, and the sky then covers what
    // geometry left open.
    const bool sky = camera.clearFlags == CameraClearFlags::Skybox && settings.skybox != nullptr &&
                     ProgramFor(settings.skybox->GetShader()) == Program::Sky;
    switch (camera.clearFlags)
    {
    case CameraClearFlags::Skybox:
    case CameraClearFlags::SolidColor:
        glClearColor(background.r, background.g, background.b, background.a);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        break;
    case CameraClearFlags::DepthOnly:
        glClear(GL_DEPTH_BUFFER_BIT);
        break;
    case CameraClearFlags::Nothing:
        break;
    }

    // What to draw, culled to the view.
    s.opaque.clear();
    s.transparent.clear();
    s.stream.clear();
    s.streamItems.clear();
    const Program replacementProgram = replacement != nullptr ? ProgramFor(replacement) : Program::Lit;
    // Turns one mesh with its matrix into a DrawItem. The replacement shader wins over the
    // material's own, but the material is kept, since its colours and texture are still read in
    // drawBatch. A replacement pass also sends transparent materials to the opaque list, so they
    // are drawn with depth writes and without blending.
    const auto add = [&](const Material* material, GlMesh* mesh, const Matrix4& model) {
        if (mesh == nullptr)
            return;
        DrawItem item;
        const Shader* shader = replacement != nullptr ? replacement : (material ? material->GetShader() : nullptr);
        item.program = replacement != nullptr ? replacementProgram : ProgramFor(shader);
        if (item.program != Program::Lit && item.program != Program::Unlit)
            item.program = Program::Unlit; // a full-screen shader on a mesh draws it flat
        item.greyscale = IsGreyscale(shader);
        item.material = material;
        item.mesh = mesh;
        item.instance = InstanceOf(model);
        // The matrix's last column is the object's origin in world space, so the sort goes by
        // origins and not by the nearest surface.
        const Vector3 at(model[3]);
        item.distance = glm::distance(at, cameraPosition);
        (replacement == nullptr && IsTransparent(material) ? s.transparent : s.opaque).push_back(item);
    };
    // Builds a ribbon that faces the camera along a trail's points, as plain triangles at the end
    // of the stream. It is rebuilt for each camera because its sides depend on where the camera
    // stands.
    const auto addRibbon = [&](const TrailRenderer& trail) {
        const auto& points = trail.Points();
        std::vector<Vector3> path;
        path.reserve(points.size() + 1);
        for (const auto& point : points)
            path.push_back(point.position);
        // The object's present position closes the gap between the last stored point and the
        // object. A trail with no stored points is left with this one alone and draws nothing.
        path.push_back(trail.GetTransform().Position());
        if (path.size() < 2)
            return;
        StreamItem item;
        item.material = trail.SharedMaterial();
        // The stream counts floats and the draw counts vertices: 162 floats already there make
        // this run start at vertex 18.
        item.first = s.stream.size() / StreamFloats;
        item.distance = glm::distance(trail.GetTransform().Position(), cameraPosition);
        const float halfWidth = trail.widthMultiplier * 0.5f;
        const auto edge = [&](std::size_t i, Vector3& left, Vector3& right, Color& color) {
            // The direction at a point runs from its predecessor to its successor, cut off at the
            // ends. With four points, point 0 uses 1 - 0, point 2 uses 3 - 1 and point 3 uses 3 -
            // 2, which smooths the bends.
            const Vector3 along = path[std::min(i + 1, path.size() - 1)] - path[i > 0 ? i - 1 : 0];
            Vector3 side = glm::cross(along, cameraPosition - path[i]);
            const float length = glm::length(side);
            // The cross product vanishes when the trail runs straight at the camera or its points
            // coincide; dividing by that length would give NaN, so the camera's right stands in.
            side = length > 1e-6f ? side / length * halfWidth : cameraRight * halfWidth;
            left = path[i] - side;
            right = path[i] + side;
            // The head is gradient time 0, the oldest point 1.
            color = trail.colorGradient.Evaluate(1.0f - float(i) / float(path.size() - 1));
        };
        const auto vertex = [&s](const Vector3& p, const Color& c, float u, float v) {
            s.stream.insert(s.stream.end(), {p.x, p.y, p.z, c.r, c.g, c.b, c.a, u, v});
        };
        // Each pair of neighbours makes a quad of two triangles: 5 points give 4 quads and 24
        // vertices. An inner point is computed for both of its quads with the same result, so they
        // join without a gap.
        for (std::size_t i = 0; i + 1 < path.size(); ++i)
        {
            Vector3 l0, r0, l1, r1;
            Color c0, c1;
            edge(i, l0, r0, c0);
            edge(i + 1, l1, r1, c1);
            const float u0 = float(i) / float(path.size() - 1);
            const float u1 = float(i + 1) / float(path.size() - 1);
            vertex(l0, c0, u0, 0.0f);
            vertex(r0, c0, u0, 1.0f);
            vertex(r1, c1, u1, 1.0f);
            vertex(l0, c0, u0, 0.0f);
            vertex(r1, c1, u1, 1.0f);
            vertex(l1, c1, u1, 0.0f);
        }
        item.count = s.stream.size() / StreamFloats - item.first;
        s.streamItems.push_back(item);
    };

    for (Renderer* renderer : renderers)
    {
        // Skips a renderer before any mesh is looked up, so one that is not seen causes no upload.
        // The count goes up once per camera that misses it.
        if (!frustum.Sees(renderer->WorldBounds()))
        {
            ++m_Stats.culled;
            continue;
        }
        const Material* material = renderer->SharedMaterial();
        if (const auto* meshRenderer = dynamic_cast<const MeshRenderer*>(renderer))
        {
            // A renderer without a mesh of its own draws the shared primitive it names, so
            // renderers with the same primitive and material can end up in one batch.
            std::shared_ptr<Mesh> mesh = meshRenderer->GetMesh();
            if (!mesh)
                mesh = system.Primitive(meshRenderer->Primitive());
            if (mesh)
                add(material, s.MeshOf(*mesh), renderer->GetTransform().LocalToWorldMatrix());
        }
        else if (const auto* skinned = dynamic_cast<const SkinnedMeshRenderer*>(renderer))
        {
            // Made once and shared by the skinned renderers. As their bones use one mesh, the
            // bones of one material are drawn as instances of a single call.
            if (!s.boneCapsule)
                s.boneCapsule = MakeCoarseCapsuleMesh();
            GlMesh* mesh = s.MeshOf(*s.boneCapsule);
            s.capsules.clear();
            skinned->BoneCapsules(s.capsules);
            for (const BoneCapsule& bone : s.capsules)
            {
                const Vector3 along = bone.end - bone.start;
                const float length = glm::length(along);
                // A bone without length has no direction; up is taken instead, and the capsule
                // becomes a ball of the bone's radius.
                const Vector3 up = length > 1e-6f ? along / length : Vector3(0.0f, 1.0f, 0.0f);
                // The placeholder capsule is 1 across and 2 high along +Y: stretch it over the bone, caps included.
                const Quaternion turn = glm::rotation(Vector3(0.0f, 1.0f, 0.0f), up);
                // Read from the right: scale, turn, then move to the bone's middle. A bone 0.4
                // long with radius 0.05 gets a scale of 0.1 across and (0.4 + 0.1) / 2 = 0.25
                // along, which makes the 2-high mesh 0.5 high.
                const Matrix4 model = glm::translate(Matrix4(1.0f), (bone.start + bone.end) * 0.5f) *
                                      glm::mat4_cast(turn) *
                                      glm::scale(Matrix4(1.0f), Vector3(bone.radius * 2.0f,
                                                                        (length + bone.radius * 2.0f) * 0.5f,
                                                                        bone.radius * 2.0f));
                add(material, mesh, model);
            }
        }
        else if (const auto* trail = dynamic_cast<const TrailRenderer*>(renderer))
        {
            if (replacement == nullptr)
                addRibbon(*trail);
        }
    }
    if (replacement == nullptr)
    {
        for (const ParticleSystem* emitter : particles)
        {
            // Emitters have their layer checked here against the camera's mask, but they are not
            // tested against the frustum.
            if (!emitter->IsActiveAndEnabled() || emitter->ParticleCount() == 0 ||
                !MaskHasLayer(camera.cullingMask, emitter->Owner().Layer()))
                continue;
            StreamItem item;
            item.material = emitter->material.get();
            item.roundSprite = true;
            item.first = s.stream.size() / StreamFloats;
            item.distance = glm::distance(emitter->GetTransform().Position(), cameraPosition);
            for (const ParticleSystem::Particle& particle : emitter->Particles())
            {
                const Vector3 centre = emitter->WorldPosition(particle);
                const float half = particle.size * 0.5f;
                // The camera's own axes span the sprite, so it is parallel to the picture plane
                // wherever the particle lies.
                const Vector3 right = cameraRight * half;
                const Vector3 up = cameraUp * half;
                const Color& c = particle.color;
                const std::array<Vector3, 4> corners{centre - right - up, centre + right - up, centre + right + up,
                                                     centre - right + up};
                constexpr std::array<Vector2, 4> uvs{Vector2(0, 0), Vector2(1, 0), Vector2(1, 1), Vector2(0, 1)};
                // Two triangles share the diagonal from corner 0 to corner 2, which makes six
                // vertices per particle; 50 particles add 300.
                for (const int corner : {0, 1, 2, 0, 2, 3})
                {
                    const Vector3& p = corners[static_cast<std::size_t>(corner)];
                    const Vector2& uv = uvs[static_cast<std::size_t>(corner)];
                    s.stream.insert(s.stream.end(), {p.x, p.y, p.z, c.r, c.g, c.b, c.a, uv.x, uv.y});
                }
            }
            item.count = s.stream.size() / StreamFloats - item.first;
            if (item.count > 0)
                s.streamItems.push_back(item);
        }
    }

    glEnable(GL_DEPTH_TEST);
    // The sky is drawn at depth 1, exactly what the depth buffer is cleared to, so the test must
    // let equal depths pass or no sky would appear.
    glDepthFunc(GL_LEQUAL);
    // Both sides of a triangle are drawn; ribbons and sprites need no fixed winding for that
    // reason.
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);

    // A light shines along its forward axis while the shader wants the way towards it, hence the
    // minus. Without a light the strength of 0 leaves only the ambient part, and the up vector
    // just keeps the direction valid.
    const Vector3 toLight = light != nullptr ? -light->GetTransform().Forward() : Vector3(0.0f, 1.0f, 0.0f);
    const float strength = light != nullptr ? light->intensity : 0.0f;
    const Color lightColor = light != nullptr ? light->color : Color::Black();
    const Color& ambient = settings.ambientLight;
    // Sets what stays the same for the whole camera. The program must be in use first, because
    // glUniform writes to the current one; drawBatch then sets only what changes with the
    // material.
    const auto useSurfaceProgram = [&](Program program) {
        const Uniforms& u = s.UniformsOf(program);
        glUseProgram(s.ProgramOf(program));
        glUniformMatrix4fv(u.viewProjection, 1, GL_FALSE, &viewProjection[0][0]);
        glUniform3f(u.lightDirection, toLight.x, toLight.y, toLight.z);
        glUniform3f(u.lightColor, lightColor.r * strength, lightColor.g * strength, lightColor.b * strength);
        glUniform3f(u.ambient, ambient.r, ambient.g, ambient.b);
        glUniform3f(u.cameraPosition, cameraPosition.x, cameraPosition.y, cameraPosition.z);
        glUniform1i(u.mainTexture, 0);
        s.SetFog(u, &settings);
        return u;
    };
    // Draws count items in one instanced call. Program, material, mesh and greyscale are read from
    // the first item alone, so the caller must pass a run in which they are equal; only the
    // matrices are taken from each.
    const auto drawBatch = [&](const DrawItem* first, std::size_t count) {
        const Uniforms& u = s.UniformsOf(first->program);
        const Material* material = first->material;
        const bool unlit = first->program == Program::Unlit;
        // The selective glow's replacement draws each object in its glow colour where it has one.
        const bool glowPass = replacement != nullptr && material != nullptr && material->HasProperty("_GlowColor");
        const Color color = glowPass ? material->GetColor("_GlowColor") : MaterialColor(material);
        glUniform4f(u.color, color.r, color.g, color.b, color.a);
        const Color emission = material != nullptr && material->HasProperty("_AdditiveEmmision")
                                   ? material->GetColor("_AdditiveEmmision")
                                   : Color{0.0f, 0.0f, 0.0f, 0.0f};
        // Unlit surfaces get an emission alpha of 0, which cancels the emission in the shader
        // whatever its colour.
        glUniform4f(u.emission, emission.r, emission.g, emission.b, unlit ? 0.0f : emission.a);
        glUniform1i(u.lit, unlit ? 0 : 1);
        glUniform1i(u.greyscale, first->greyscale ? 1 : 0);
        glUniform1i(u.hasTexture, s.BindMaterialTexture(material, Material::MainTextureName, 0) ? 1 : 0);
        s.instances.clear();
        for (std::size_t i = 0; i < count; ++i)
            s.instances.insert(s.instances.end(), first[i].instance.begin(), first[i].instance.end());
        glBindBuffer(GL_ARRAY_BUFFER, s.instanceBuffer);
        // Replacing the whole store for each batch lets the driver hand out fresh memory instead
        // of waiting for earlier draws that still read the old one. The vertex arrays refer to the
        // buffer by name and need no change.
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(s.instances.size() * sizeof(float)), s.instances.data(),
                     GL_STREAM_DRAW);
        glBindVertexArray(first->mesh->vertexArray);
        glDrawElementsInstanced(GL_TRIANGLES, first->mesh->indexCount, GL_UNSIGNED_INT, nullptr,
                                static_cast<GLsizei>(count));
        ++m_Stats.drawCalls;
        m_Stats.instances += static_cast<std::int64_t>(count);
        // A mesh of 36 indices drawn 10 times counts as 12 * 10 = 120 triangles.
        m_Stats.triangles += static_cast<std::int64_t>(first->mesh->indexCount / 3) * static_cast<std::int64_t>(count);
    };

    // Opaque surfaces, in runs of one program, material and mesh.
    std::ranges::sort(s.opaque, [](const DrawItem& a, const DrawItem& b) {
        // These are the same four fields the loop below compares, so equal items end up side by
        // side. The program comes first to keep switches few; the pointers' order has no meaning
        // beyond grouping.
        return std::tie(a.program, a.greyscale, a.material, a.mesh) < std::tie(b.program, b.greyscale, b.material, b.mesh);
    });
    // Count matches no item's program, so the first run sets the program and its uniforms.
    Program current = Program::Count;
    for (std::size_t i = 0; i < s.opaque.size();)
    {
        // Finds the end of the run that starts at i. For items A A B the first pass draws two
        // instances of A and moves on to 2, the second draws B alone.
        std::size_t end = i + 1;
        while (end < s.opaque.size() && s.opaque[end].program == s.opaque[i].program &&
               s.opaque[end].greyscale == s.opaque[i].greyscale && s.opaque[end].material == s.opaque[i].material &&
               s.opaque[end].mesh == s.opaque[i].mesh)
            ++end;
        if (s.opaque[i].program != current)
        {
            current = s.opaque[i].program;
            useSurfaceProgram(current);
        }
        drawBatch(&s.opaque[i], end - i);
        i = end;
    }

    // The sky behind what was drawn: at the far plane, where nothing else is.
    if (sky)
    {
        const Material& skybox = *settings.skybox;
        const Uniforms& u = s.UniformsOf(Program::Sky);
        glUseProgram(s.ProgramOf(Program::Sky));
        // Without the view's translation the unprojected points are directions from the eye, so
        // the sky turns with the camera but does not come nearer as it moves.
        Matrix4 rotationOnly = view;
        rotationOnly[3] = Vector4(0.0f, 0.0f, 0.0f, 1.0f);
        const Matrix4 inverse = glm::inverse(projection * rotationOnly);
        glUniformMatrix4fv(u.inverseViewProjection, 1, GL_FALSE, &inverse[0][0]);
        const Color tint = MaterialColor(&skybox, "_Tint");
        glUniform4f(u.tint, tint.r, tint.g, tint.b, tint.a);
        glUniform1f(u.rotation, skybox.GetFloat("_Rotation") * Deg2Rad);
        // Clip depth 1 becomes depth 1 in the buffer, so pixels covered by anything nearer fail
        // the test and keep their colour.
        glUniform1f(u.depth, 1.0f);
        glUniform1i(u.mainTexture, 0);
        glUniform1i(u.hasTexture, s.BindMaterialTexture(&skybox, Material::MainTextureName, 0) ? 1 : 0);
        glDepthMask(GL_FALSE);
        glBindVertexArray(s.emptyArray);
        glDrawArrays(GL_TRIANGLES, 0, 3);
        glDepthMask(GL_TRUE);
        ++m_Stats.drawCalls;
    }

    // Transparent surfaces, sprites and ribbons, farthest first, blended over what is there.
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // The test stays on, so opaque surfaces still hide these. Writes are off so that one
    // transparent surface does not block another drawn after it.
    glDepthMask(GL_FALSE);
    // Blending depends on the order, so distance alone decides here and materials are not grouped.
    std::ranges::sort(s.transparent, [](const DrawItem& a, const DrawItem& b) { return a.distance > b.distance; });
    current = Program::Count;
    for (const DrawItem& item : s.transparent)
    {
        if (item.program != current)
        {
            current = item.program;
            useSurfaceProgram(current);
        }
        // One item per call, as gathering equal ones would break the distance order.
        drawBatch(&item, 1);
    }
    if (!s.streamItems.empty())
    {
        // Only the descriptions are sorted. The vertices stay where they are, since each item
        // carries its own start and count. These items are ordered among themselves and drawn
        // after the transparent meshes.
        std::ranges::sort(s.streamItems, [](const StreamItem& a, const StreamItem& b) { return a.distance > b.distance; });
        const Uniforms& u = s.UniformsOf(Program::Stream);
        glUseProgram(s.ProgramOf(Program::Stream));
        glUniformMatrix4fv(u.viewProjection, 1, GL_FALSE, &viewProjection[0][0]);
        glUniform3f(u.cameraPosition, cameraPosition.x, cameraPosition.y, cameraPosition.z);
        glUniform1i(u.mainTexture, 0);
        glUniform1i(u.fogged, 1);
        s.SetFog(u, &settings);
        glBindVertexArray(s.streamArray);
        glBindBuffer(GL_ARRAY_BUFFER, s.streamBuffer);
        // One upload serves all the items, and the loop below draws ranges of it.
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(s.stream.size() * sizeof(float)), s.stream.data(),
                     GL_STREAM_DRAW);
        for (const StreamItem& item : s.streamItems)
        {
            const Color color = MaterialColor(item.material);
            glUniform4f(u.color, color.r, color.g, color.b, color.a);
            glUniform1i(u.roundSprite, item.roundSprite ? 1 : 0);
            glUniform1i(u.greyscale, item.material != nullptr && IsGreyscale(item.material->GetShader()) ? 1 : 0);
            glUniform1i(u.hasTexture, s.BindMaterialTexture(item.material, Material::MainTextureName, 0) ? 1 : 0);
            glDrawArrays(GL_TRIANGLES, static_cast<GLint>(item.first), static_cast<GLsizei>(item.count));
            ++m_Stats.drawCalls;
            m_Stats.triangles += static_cast<std::int64_t>(item.count / 3);
        }
    }
    // Puts back the state that others rely on: depth writes for the next clear, and no scissor box
    // for code that draws to the full surface.
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glDisable(GL_SCISSOR_TEST);
    glBindVertexArray(0);
    glUseProgram(0);
}

// Draws source over destination, or over screenPixels of the drawable when destination is null,
// with the effect the material's shader stands for. A null source counts as black. The pass number
// matters only to the glow composite, where -1 runs both passes.
void GlRenderer::Blit(const RenderTexture* source, const RenderTexture* destination, const Material* material,
                      int pass, const Rect& screenPixels)
{
    if (!IsReady())
        return;
    State& s = *m_State;
    // Sampling a texture while drawing into it is undefined in GL, so such a blit does nothing.
    if (source != nullptr && destination != nullptr && source->Id() == destination->Id())
    {
        ENGINE_LOG_WARNING("A blit from a render target into itself is left out");
        return;
    }
    const Program program = material != nullptr ? ProgramFor(material->GetShader()) : Program::Copy;
    // Lit, unlit, stream and sky programs expect other inputs than a source image, so a material
    // with one of those falls back to a plain copy.
    const bool fullScreen = program == Program::Copy || program == Program::Blur || program == Program::Composite ||
                            program == Program::FishEye;
    const Program used = fullScreen ? program : Program::Copy;
    // Looked up before the destination is bound, because making a new target binds that target's
    // own framebuffer.
    const GLuint sourceTexture = source != nullptr ? s.TargetOf(*source)->color : s.blackTexture;
    s.BindDestination(destination, destination != nullptr ? Rect{} : screenPixels);
    glEnable(GL_SCISSOR_TEST);
    // The picture must cover what is there whatever its depth, and must leave the depth for later
    // drawing.
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_BLEND);
    const Uniforms& u = s.UniformsOf(used);
    glUseProgram(s.ProgramOf(used));
    // With the depth test off, the value only has to lie within the clip range of -1 to 1.
    glUniform1f(u.depth, 0.0f);
    glUniform1i(u.source, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, sourceTexture);
    glBindVertexArray(s.emptyArray);
    const auto draw = [&] {
        glDrawArrays(GL_TRIANGLES, 0, 3);
        ++m_Stats.drawCalls;
    };
    switch (used)
    {
    case Program::Blur:
    {
        // The effect programs are chosen only through a material, so it cannot be null in these
        // cases.
        const Vector4 offsets = material->GetVector("_Offsets");
        glUniform4f(u.offsets, offsets.x, offsets.y, offsets.z, offsets.w);
        // A material without the multiplier blurs with its offsets as given.
        const float spread = material->HasProperty("_VRMultiplier") ? material->GetFloat("_VRMultiplier") : 1.0f;
        glUniform1f(u.spread, spread);
        draw();
        break;
    }
    case Program::Composite:
    {
        glUniform1i(u.glow, 1);
        // The result can be ignored: without a glow texture the black one is bound and adds
        // nothing to the colours.
        s.BindMaterialTexture(material, "_GlowTex", 1);
        const Color tint = MaterialColor(material, "_Tint");
        glUniform4f(u.tint, tint.r, tint.g, tint.b, tint.a);
        // The first pass lays the image with the blurred glow around it, the second adds the glow once more.
        if (pass == -1 || pass == 0)
        {
            glUniform1i(u.glowOnly, 0);
            glUniform1f(u.intensity, material->GetFloat("_IntensityOuter"));
            draw();
        }
        if (pass == -1 || pass == 1)
        {
            // Adding with factors of one puts this pass on top of the first. Run together with
            // outer strength 1 and inner strength 0.5, the glow counts 1.5 times.
            glEnable(GL_BLEND);
            glBlendFunc(GL_ONE, GL_ONE);
            glUniform1i(u.glowOnly, 1);
            glUniform1f(u.intensity, material->GetFloat("_IntensityInner"));
            draw();
            glDisable(GL_BLEND);
        }
        break;
    }
    case Program::FishEye:
        // The two axes have their own strengths, so the picture can swell more in width than in
        // height.
        glUniform2f(u.intensity, material->GetFloat("_Intensity_x"), material->GetFloat("_Intensity_y"));
        draw();
        break;
    default:
        draw();
        break;
    }
    // Releases the source from unit 0, so it is not still bound there when it becomes a
    // destination.
    glBindTexture(GL_TEXTURE_2D, 0);
    glDepthMask(GL_TRUE);
    glDisable(GL_SCISSOR_TEST);
    glBindVertexArray(0);
    glUseProgram(0);
}

// Expands the entries into line segments and draws them in one call to the drawable, seen through
// the camera. It uses the same scratch stream and buffer as DrawCamera, which is fine because both
// refill them before use. The list itself is not changed; DebugLines::EndFrame removes entries.
void GlRenderer::DrawDebugLines(const Camera& camera, const DebugLines& lines, const Rect& pixels)
{
    if (!IsReady() || lines.Entries().empty())
        return;
    State& s = *m_State;
    s.stream.clear();
    const auto line = [&s](const Vector3& a, const Vector3& b, const Color& c) {
        s.stream.insert(s.stream.end(), {a.x, a.y, a.z, c.r, c.g, c.b, c.a, 0.0f, 0.0f});
        s.stream.insert(s.stream.end(), {b.x, b.y, b.z, c.r, c.g, c.b, c.a, 0.0f, 0.0f});
    };
    for (const DebugLines::Entry& entry : lines.Entries())
    {
        switch (entry.kind)
        {
        case DebugLines::Kind::Line:
            line(entry.a, entry.b, entry.color);
            break;
        case DebugLines::Kind::Cube:
        {
            // The absolute value lets a negative edge length draw the same box.
            const Vector3 h = glm::abs(entry.b) * 0.5f;
            for (int axis = 0; axis < 3; ++axis)
            {
                // Three axes with four sign pairs give the 12 edges. For size (2, 4, 6) around the
                // origin the first edge runs along x from (-1, -2, -3) to (1, -2, -3).
                const int u = (axis + 1) % 3;
                const int v = (axis + 2) % 3;
                for (const float su : {-1.0f, 1.0f})
                {
                    for (const float sv : {-1.0f, 1.0f})
                    {
                        Vector3 from = entry.a;
                        from[u] += su * h[u];
                        from[v] += sv * h[v];
                        Vector3 to = from;
                        from[axis] -= h[axis];
                        to[axis] += h[axis];
                        line(from, to, entry.color);
                    }
                }
            }
            break;
        }
        case DebugLines::Kind::Sphere:
        {
            // Three circles, one around each axis, stand for the sphere. At 24 segments a step is
            // 15 degrees, and the sphere takes 72 lines or 144 vertices.
            constexpr int Segments = 24;
            const float r = entry.b.x;
            for (int axis = 0; axis < 3; ++axis)
            {
                for (int i = 0; i < Segments; ++i)
                {
                    const float a0 = float(i) / Segments * 6.2831853f;
                    const float a1 = float(i + 1) / Segments * 6.2831853f;
                    Vector3 p0(0.0f);
                    Vector3 p1(0.0f);
                    p0[(axis + 1) % 3] = std::cos(a0) * r;
                    p0[(axis + 2) % 3] = std::sin(a0) * r;
                    // The end is computed from i + 1 by the same formula as the next segment's
                    // start, so neighbours meet.
                    p1[(axis + 1) % 3] = std::cos(a1) * r;
                    p1[(axis + 2) % 3] = std::sin(a1) * r;
                    line(entry.a + p0, entry.a + p1, entry.color);
                }
            }
            break;
        }
        }
    }
    const Matrix4 viewProjection = camera.ProjectionMatrix() * camera.WorldToCameraMatrix();
    s.BindDestination(nullptr, pixels);
    // A blit leaves the depth test off, so it is turned on again here; lines are compared with the
    // depth the drawable holds at this moment.
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    const Uniforms& u = s.UniformsOf(Program::Stream);
    glUseProgram(s.ProgramOf(Program::Stream));
    glUniformMatrix4fv(u.viewProjection, 1, GL_FALSE, &viewProjection[0][0]);
    glUniform4f(u.color, 1.0f, 1.0f, 1.0f, 1.0f);
    // Uniforms keep their values between draws, so what the last particle or trail set has to be
    // undone, or the lines would take on its texture, grey or fog.
    glUniform1i(u.hasTexture, 0);
    glUniform1i(u.roundSprite, 0);
    glUniform1i(u.greyscale, 0);
    glUniform1i(u.fogged, 0);
    glUniform1i(u.fogMode, 0);
    glBindVertexArray(s.streamArray);
    glBindBuffer(GL_ARRAY_BUFFER, s.streamBuffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(s.stream.size() * sizeof(float)), s.stream.data(),
                 GL_STREAM_DRAW);
    // GL_LINES takes the vertices in pairs, the way the line helper writes them.
    glDrawArrays(GL_LINES, 0, static_cast<GLsizei>(s.stream.size() / StreamFloats));
    ++m_Stats.drawCalls;
    glBindVertexArray(0);
    glUseProgram(0);
}

void GlRenderer::BindDestination(const RenderTexture* target, const Rect& pixels)
{
    m_State->BindDestination(target, pixels);
}

// Ends the frame: frees targets that have gone unused, returns to the full drawable and publishes
// the statistics. Target pointers from before this call may be dead after it.
void GlRenderer::EndFrame()
{
    State& s = *m_State;
    for (auto it = s.targets.begin(); it != s.targets.end();)
    {
        // With the limit at 30, a target last used in frame 70 is still kept in frame 100, and one
        // last used in frame 69 goes.
        if (s.frame - it->second.lastUsedFrame > UnusedTargetFrames)
        {
            State::DeleteTarget(it->second);
            // erase returns the next element, so the loop advances only in the other branch.
            it = s.targets.erase(it);
        }
        else
            ++it;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, s.drawable.x, s.drawable.y);
    // A copy taken here holds a finished frame, while m_Stats starts again from zero at the next
    // BeginFrame.
    m_LastStats = m_Stats;
}

// Copies the drawable's pixels to rgba, 4 bytes each, with the bottom row first as GL delivers
// them. An empty size returns false and leaves rgba as it was.
bool GlRenderer::ReadDrawable(glm::ivec2 size, std::vector<std::uint8_t>& rgba) const
{
    if (size.x <= 0 || size.y <= 0)
        return false;
    rgba.assign(static_cast<std::size_t>(size.x) * static_cast<std::size_t>(size.y) * 4, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // The back buffer holds the frame only until the swap, after which its content is undefined,
    // so this has to be called before it.
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, size.x, size.y, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    return glGetError() == GL_NO_ERROR;
}

bool GlRenderer::ReadTarget(const RenderTexture& target, std::vector<std::uint8_t>& rgba)
{
    // Only looks the target up, unlike TargetOf: one that has not been drawn or sampled yet, or
    // was dropped for lack of use, gives false instead of a fresh black image. Reading does not
    // count as use.
    const auto found = m_State->targets.find(target.Id());
    if (found == m_State->targets.end())
        return false;
    const GlTarget& gl = found->second;
    // Uses the size the target was made with: 320 by 180 pixels need 230,400 bytes.
    rgba.assign(static_cast<std::size_t>(gl.width) * static_cast<std::size_t>(gl.height) * 4, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, gl.framebuffer);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // Asking for bytes makes GL convert a half-float target, and values above 1 come out as 255.
    glReadPixels(0, 0, gl.width, gl.height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return glGetError() == GL_NO_ERROR;
}

} // namespace engine
