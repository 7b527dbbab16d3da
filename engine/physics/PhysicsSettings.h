#pragma once

#include "engine/math/Math.h"
#include "engine/serial/Asset.h"

#include <vector>

namespace engine
{

template <typename T>
class FieldTable;

/// The physics of the game as authored ("Settings/Physics"): gravity and which layers pass through each other.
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
