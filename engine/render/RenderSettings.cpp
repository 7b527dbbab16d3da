/*
 * Keeps the shader-wide floats in a list searched by name, and cleans the shadow distance on its
 * way in.
 */
#include "engine/render/RenderSettings.h"

#include "engine/render/detail/NamedValues.h"

#include <cmath>

namespace engine
{

void RenderSettings::SetGlobalFloat(std::string_view name, float value)
{
    detail::SetNamed(m_GlobalFloats, name, value);
}

float RenderSettings::GetGlobalFloat(std::string_view name) const
{
    const float* value = detail::FindNamed(m_GlobalFloats, name);
    return value != nullptr ? *value : 0.0f;
}

void RenderSettings::SetShadowDistance(float distance)
{
    // The finite test matters for infinity, which is above 0 yet becomes 0, not unlimited shadows.
    shadowDistance = std::isfinite(distance) && distance > 0.0f ? distance : 0.0f;
}

} // namespace engine
