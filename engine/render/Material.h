#pragma once

#include "engine/math/Color.h"
#include "engine/math/Math.h"
#include "engine/serial/Asset.h"

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine
{

class RenderTexture;
class Shader;
class Texture;
template <typename T>
class FieldTable;

/// The look of a surface: a shader and the values of its named properties (floats, colours, vectors, textures) with
/// the keywords that pick its variants. Authored as Materials/<name>.json and shared through Resources by every
/// renderer that names it; a renderer's own copy (Renderer::GetMaterial) is what gameplay changes, so a tint or a
/// blink on one alien leaves the others alone. Main thread only.
class Material final : public Asset
{
    ENGINE_TYPE(Material)

public:
    static constexpr std::string_view MainTextureName = "_MainTex";
    static constexpr std::string_view ColorName = "_Color";

    // Authored: the shader's path ("Shaders/Zentu/Specular/LightMapped_Normal_HQ") and the values it sets.
    std::shared_ptr<Shader> shader;
    std::vector<std::pair<std::string, float>> floats;
    std::vector<std::pair<std::string, Color>> colors;
    std::vector<std::pair<std::string, Vector4>> vectors;
    std::vector<std::pair<std::string, std::shared_ptr<Texture>>> textures;
    std::vector<std::string> keywords; // the enabled ones, each once
    // Images drawn this run that a pass reads by name (an image effect's blurred glow); never authored.
    std::vector<std::pair<std::string, std::shared_ptr<RenderTexture>>> renderTextures;

    Material() = default;
    // A material made in code from a shader (the hidden passes of an image effect), named for the log.
    Material(std::shared_ptr<Shader> shader, std::string name);
    // A copy with every value of other, named "<other's name> (Instance)"; it shares other's shader and textures.
    Material(const Material& other);
    Material& operator=(const Material&) = delete;

    static void DeclareFields(FieldTable<Material>& fields);

    // For messages: the asset's name, or the name given in code.
    [[nodiscard]] std::string MaterialName() const;

    // Keeps every property value; what the new shader does not use is kept for a later switch back.
    void SetShader(std::shared_ptr<Shader> newShader) { shader = std::move(newShader); }
    [[nodiscard]] const Shader* GetShader() const { return shader.get(); }
    // The shader's tag ("RenderType"); empty without a shader or without that tag.
    [[nodiscard]] std::string_view GetTag(std::string_view key) const;

    // A property the material does not set reads as its shader's default, and without one as zero (a colour of
    // all-zero channels, no texture).
    [[nodiscard]] float GetFloat(std::string_view name) const;
    void SetFloat(std::string_view name, float value);
    [[nodiscard]] Color GetColor(std::string_view name) const;
    void SetColor(std::string_view name, const Color& value);
    [[nodiscard]] Vector4 GetVector(std::string_view name) const;
    void SetVector(std::string_view name, const Vector4& value);
    [[nodiscard]] std::shared_ptr<Texture> GetTexture(std::string_view name) const;
    void SetTexture(std::string_view name, std::shared_ptr<Texture> texture);
    // A render target read as a texture of that name; null clears it. Wins over a texture of the same name.
    [[nodiscard]] std::shared_ptr<RenderTexture> GetRenderTexture(std::string_view name) const;
    void SetRenderTexture(std::string_view name, std::shared_ptr<RenderTexture> texture);
    // Set on the material itself, or given a default by its shader.
    [[nodiscard]] bool HasProperty(std::string_view name) const;

    [[nodiscard]] std::shared_ptr<Texture> MainTexture() const { return GetTexture(MainTextureName); }
    void SetMainTexture(std::shared_ptr<Texture> texture) { SetTexture(MainTextureName, std::move(texture)); }
    [[nodiscard]] Color GetColor() const { return GetColor(ColorName); }
    void SetColor(const Color& value) { SetColor(ColorName, value); }

    void EnableKeyword(std::string_view keyword);
    void DisableKeyword(std::string_view keyword);
    [[nodiscard]] bool IsKeywordEnabled(std::string_view keyword) const;

private:
    std::string m_Name; // given in code; a loaded material is named by its path
};

} // namespace engine
