/*
 * Answers lookups by name in a shader's authored tags and property defaults, and works out the
 * name the shader goes by. The lookups share one search helper over lists of name and value pairs.
 */
#include "engine/render/Shader.h"

#include "engine/render/detail/NamedValues.h"
#include "engine/serial/FieldTable.h"

namespace engine
{

Shader::Shader(std::string name)
    : m_Name(std::move(name))
{
}

void Shader::DeclareFields(FieldTable<Shader>& fields)
{
    fields.Add("tags", &Shader::tags);
    fields.Add("passes", &Shader::passes).AtLeast(1);
    fields.Add("floats", &Shader::floats);
    fields.Add("colors", &Shader::colors);
    fields.Add("vectors", &Shader::vectors);
}

std::string Shader::ShaderName() const
{
    // A path of "Shaders/UI/Default" gives "UI/Default". A path outside the folder is returned
    // whole, and the name given in code counts only when there is no path.
    const std::string_view path = Path();
    if (path.starts_with(Folder))
        return std::string(path.substr(Folder.size()));
    return path.empty() ? m_Name : std::string(path);
}

std::string_view Shader::Tag(std::string_view key) const
{
    const std::string* value = detail::FindNamed(tags, key);
    // A missing tag and a tag with an empty value look the same to the caller.
    return value != nullptr ? std::string_view(*value) : std::string_view();
}

const float* Shader::DefaultFloat(std::string_view name) const
{
    return detail::FindNamed(floats, name);
}

const Color* Shader::DefaultColor(std::string_view name) const
{
    return detail::FindNamed(colors, name);
}

const Vector4* Shader::DefaultVector(std::string_view name) const
{
    return detail::FindNamed(vectors, name);
}

} // namespace engine
