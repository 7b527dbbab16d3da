#pragma once

#include "engine/math/Color.h"
#include "engine/object/Component.h"

namespace engine
{

template <typename T>
class FieldTable;

/// The sun of a level: a directional light shining along its object's forward axis (+Z), in its colour times its
/// intensity. The renderer lights the world with the first enabled one and the render settings' ambient light;
/// without one, only the ambient light is there.
class Light final : public Component
{
    ENGINE_TYPE(Light)

public:
    Color color{1.0f, 0.96f, 0.88f, 1.0f};
    float intensity = 1.0f; // at least 0

    static void DeclareFields(FieldTable<Light>& fields);

    void OnEnabled() override;
    void OnDisabled() override;
};

} // namespace engine
