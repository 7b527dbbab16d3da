#pragma once

namespace engine
{

class ComponentRegistry;
class Resources;

// Lets content files name the physics components: Collider, PhysicsBody, ConeTwistJoint.
void RegisterPhysicsComponents(ComponentRegistry& registry);
// Lets resources read "PhysicsSettings" documents ("Settings/Physics").
void RegisterPhysicsAssets(Resources& resources);

} // namespace engine
