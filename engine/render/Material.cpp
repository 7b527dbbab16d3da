/*
 * Keeps a material's property values as lists of names and values, one list per value type, beside
 * an optional shader. A number, colour or vector is looked up in the material's own list, then
 * among the shader's defaults, and reads as zero when neither has it; textures and render textures
 * have no shader default and read as null. Setters write only to this material's lists. Defaults
 * are looked up on each read, so swapping the shader changes what an unset property returns.
 */
#include "engine/render/Material.h"

#include "engine/content/Texture.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Shader.h"
#include "engine/render/detail/NamedValues.h"
#include "engine/serial/FieldTable.h"

#include <algorithm>

namespace engine
{

Material::Material(std::shared_ptr<Shader> shader, std::string name)
    : shader(std::move(shader))
    , m_Name(std::move(name))
{
}

// The Asset base is built fresh rather than copied from other. The lists are copied, so a later
// set on either material leaves the other alone, though the pointers in them still lead to the
// same textures.
Material::Material(const Material& other)
    : Asset()
    , shader(other.shader)
    , floats(other.floats)
    , colors(other.colors)
    , vectors(other.vectors)
    , textures(other.textures)
    , keywords(other.keywords)
    , renderTextures(other.renderTextures)
    , m_Name(other.MaterialName() + " (Instance)")
{
}

// Only the shader must be present. renderTextures and m_Name are not declared, as they are filled
// in at run time.
void Material::DeclareFields(FieldTable<Material>& fields)
{
    fields.Add("shader", &Material::shader).Required();
    fields.Add("floats", &Material::floats);
    fields.Add("colors", &Material::colors);
    fields.Add("vectors", &Material::vectors);
    fields.Add("textures", &Material::textures);
    fields.Add("keywords", &Material::keywords);
}

std::string Material::MaterialName() const
{
    return Path().empty() ? m_Name : std::string(Name());
}

std::string_view Material::GetTag(std::string_view key) const
{
    return shader ? shader->Tag(key) : std::string_view();
}

float Material::GetFloat(std::string_view name) const
{
    // The lookup gives a pointer, so a value set to 0 differs from one not set: a stored 0 is
    // returned even if the shader's default is 1.
    if (const float* value = detail::FindNamed(floats, name))
        return *value;
    if (const float* fallback = shader ? shader->DefaultFloat(name) : nullptr)
        return *fallback;
    return 0.0f;
}

void Material::SetFloat(std::string_view name, float value)
{
    detail::SetNamed(floats, name, value);
}

Color Material::GetColor(std::string_view name) const
{
    if (const Color* value = detail::FindNamed(colors, name))
        return *value;
    if (const Color* fallback = shader ? shader->DefaultColor(name) : nullptr)
        return *fallback;
    return Color::Clear();
}

void Material::SetColor(std::string_view name, const Color& value)
{
    detail::SetNamed(colors, name, value);
}

Vector4 Material::GetVector(std::string_view name) const
{
    if (const Vector4* value = detail::FindNamed(vectors, name))
        return *value;
    if (const Vector4* fallback = shader ? shader->DefaultVector(name) : nullptr)
        return *fallback;
    return Vector4(0.0f);
}

void Material::SetVector(std::string_view name, const Vector4& value)
{
    detail::SetNamed(vectors, name, value);
}

std::shared_ptr<Texture> Material::GetTexture(std::string_view name) const
{
    const auto* value = detail::FindNamed(textures, name);
    // An entry that holds null and a missing entry read the same here.
    return value != nullptr ? *value : nullptr;
}

void Material::SetTexture(std::string_view name, std::shared_ptr<Texture> texture)
{
    detail::SetNamed(textures, name, std::move(texture));
}

std::shared_ptr<RenderTexture> Material::GetRenderTexture(std::string_view name) const
{
    const auto* value = detail::FindNamed(renderTextures, name);
    return value != nullptr ? *value : nullptr;
}

void Material::SetRenderTexture(std::string_view name, std::shared_ptr<RenderTexture> texture)
{
    // Null removes the entry instead of storing an empty one.
    if (texture)
        detail::SetNamed(renderTextures, name, std::move(texture));
    else
        std::erase_if(renderTextures, [name](const auto& entry) { return entry.first == name; });
}

// Tests for an entry, not its value, so a float of 0 counts. Render textures are not looked at.
bool Material::HasProperty(std::string_view name) const
{
    if (detail::FindNamed(floats, name) || detail::FindNamed(colors, name) || detail::FindNamed(vectors, name) ||
        detail::FindNamed(textures, name))
        return true;
    return shader && (shader->DefaultFloat(name) || shader->DefaultColor(name) || shader->DefaultVector(name));
}

void Material::EnableKeyword(std::string_view keyword)
{
    if (!IsKeywordEnabled(keyword))
        keywords.emplace_back(keyword);
}

void Material::DisableKeyword(std::string_view keyword)
{
    // Removes every match, so a keyword listed twice in an authored file is gone too.
    std::erase(keywords, keyword);
}

bool Material::IsKeywordEnabled(std::string_view keyword) const
{
    return std::ranges::find(keywords, keyword) != keywords.end();
}

} // namespace engine
