/*
 * Registers the physics components and the settings asset with the content system, and names the
 * settings' fields for reading.
 */
#include "engine/physics/PhysicsComponents.h"

#include "engine/content/ComponentRegistry.h"
#include "engine/content/DataAsset.h"
#include "engine/physics/Collider.h"
#include "engine/physics/ConeTwistJoint.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/physics/PhysicsSettings.h"
#include "engine/serial/FieldTable.h"

namespace engine
{

void PhysicsSettings::LayerPair::DeclareFields(FieldTable<LayerPair>& fields)
{
    // PhysicsWorld keeps a 32-bit row for each of 32 layers, so 31 is the highest number it
    // accepts.
    fields.Add("layerA", &LayerPair::layerA).Range(0, 31);
    fields.Add("layerB", &LayerPair::layerB).Range(0, 31);
}

void PhysicsSettings::DeclareFields(FieldTable<PhysicsSettings>& fields)
{
    fields.Add("gravity", &PhysicsSettings::gravity);
    // One entry covers both directions: 3 with 5 also stops layer 5 from meeting layer 3.
    fields.Add("ignoredLayerPairs", &PhysicsSettings::ignoredLayerPairs);
}

void RegisterPhysicsComponents(ComponentRegistry& registry)
{
    registry.Register<Collider>();
    registry.Register<PhysicsBody>();
    registry.Register<ConeTwistJoint>();
}

void RegisterPhysicsAssets(Resources& resources)
{
    RegisterDataAsset<PhysicsSettings>(resources);
}

} // namespace engine
