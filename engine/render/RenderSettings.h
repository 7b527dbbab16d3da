#pragma once

#include "engine/math/Color.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine
{

class Material;

enum class FogMode : std::uint8_t
{
    Linear,
    Exponential, // density per world unit
    ExponentialSquared,
};

/// The world's look that no one object owns: fog, the skybox, the shadow distance and the values every shader can
/// read ("_SkyRotation"). One per render system; the game's quality switches and the mission set it.
class RenderSettings final
{
public:
    bool fog = false;
    FogMode fogMode = FogMode::Exponential;
    float fogDensity = 0.01f; // at least 0
    Color fogColor{0.5f, 0.5f, 0.5f, 1.0f};
    float fogStartDistance = 0.0f; // linear fog, world units
    float fogEndDistance = 300.0f;
    // The light that reaches every surface from all sides, added to the sun's (see Light).
    Color ambientLight{0.35f, 0.37f, 0.42f, 1.0f};
    // The material the skybox clear draws ("_Rotation" in degrees turns it about +Y); null clears to the camera's
    // background colour.
    std::shared_ptr<Material> skybox;
    // Beyond this distance from the camera nothing casts a shadow; 0 draws no shadows. World units, at least 0.
    float shadowDistance = 40.0f;

    // A value every shader sees under the name; a material's own value of that name wins over it.
    void SetGlobalFloat(std::string_view name, float value);
    // 0 for a name never set.
    [[nodiscard]] float GetGlobalFloat(std::string_view name) const;
    [[nodiscard]] const std::vector<std::pair<std::string, float>>& GlobalFloats() const { return m_GlobalFloats; }

    // Negative or non-finite distances are taken as 0.
    void SetShadowDistance(float distance);

private:
    std::vector<std::pair<std::string, float>> m_GlobalFloats;
};

} // namespace engine
