#pragma once

#include "engine/math/Math.h"
#include "engine/serial/Asset.h"

#include <string_view>
#include <vector>

namespace engine
{

template <typename T>
class FieldTable;

// Where the game's physics settings sit under the content root.
inline constexpr std::string_view PhysicsSettingsPath = "Settings/Physics";

/// The physics of the game as authored (PhysicsSettingsPath): gravity and which layers pass through each other.
/// Every pair of layers collides unless it is listed; a listed pair neither touches nor sets off triggers.
class PhysicsSettings final : public Asset
{
    ENGINE_TYPE(PhysicsSettings)

public:
    struct LayerPair
    {
        int layerA = 0;
        int layerB = 0;

        static void DeclareFields(FieldTable<LayerPair>& fields);
    };

    Vector3 gravity{0.0f, -9.81f, 0.0f}; // metres per second squared
    std::vector<LayerPair> ignoredLayerPairs;

    static void DeclareFields(FieldTable<PhysicsSettings>& fields);
};

} // namespace engine
