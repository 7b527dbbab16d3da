#pragma once

#include "engine/math/Color.h"
#include "engine/math/Math.h"
#include "engine/serial/Asset.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine
{

template <typename T>
class FieldTable;

/// A shader program as the render state knows it: its name ("Zentu/Specular/LightMapped_LQ"), its tags (a "RenderType"
/// of "Glow" marks what the selective glow draws again), its pass count and the defaults of its properties. Authored
/// as Shaders/<name>.json, so the name is the path under Shaders/; the render device compiles the program itself.
/// Shared through Resources and immutable once loaded; a material names one and can be switched to another.
class Shader final : public Asset
{
    ENGINE_TYPE(Shader)

public:
    // The folder of the content tree the shaders live in; a shader's name is its path below it.
    static constexpr std::string_view Folder = "Shaders/";

    std::vector<std::pair<std::string, std::string>> tags; // in authored order, each key once
    int passes = 1; // at least 1; a blit names one of them
    // The value a material of this shader reads for a property it does not set itself.
    std::vector<std::pair<std::string, float>> floats;
    std::vector<std::pair<std::string, Color>> colors;
    std::vector<std::pair<std::string, Vector4>> vectors;

    Shader() = default;
    // A shader made in code (tests, effects that bring their own); loaded ones take their name from their path.
    explicit Shader(std::string name);

    static void DeclareFields(FieldTable<Shader>& fields);

    // The name materials and lookups use: the path below Shaders/ ("UI/Default"), or the name given in code.
    [[nodiscard]] std::string ShaderName() const;
    // The tag's value; empty when the shader has no such tag.
    [[nodiscard]] std::string_view Tag(std::string_view key) const;

    [[nodiscard]] const float* DefaultFloat(std::string_view name) const;
    [[nodiscard]] const Color* DefaultColor(std::string_view name) const;
    [[nodiscard]] const Vector4* DefaultVector(std::string_view name) const;

private:
    std::string m_Name; // for a shader made in code
};

} // namespace engine
