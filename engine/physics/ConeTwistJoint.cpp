/*
 * Reports the joint to its world's PhysicsWorld when it is enabled, disabled or to be rebuilt; the
 * constraint itself is handled there. Nothing here watches the fields, so a run-time change needs
 * a call to Rebuild.
 */
#include "engine/physics/ConeTwistJoint.h"

#include "engine/object/Scene.h"
#include "engine/object/World.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/serial/FieldTable.h"

namespace engine
{

void ConeTwistJoint::DeclareFields(FieldTable<ConeTwistJoint>& fields)
{
    fields.Add("connectedBody", &ConeTwistJoint::connectedBody);
    fields.Add("anchor", &ConeTwistJoint::anchor);
    fields.Add("twistAxis", &ConeTwistJoint::twistAxis);
    fields.Add("swingAxis", &ConeTwistJoint::swingAxis);
    // The two twist ranges meet at 0, so values within them keep low at or below high, with zero
    // twist allowed.
    fields.Add("lowTwistLimit", &ConeTwistJoint::lowTwistLimit).Range(-180.0f, 0.0f);
    fields.Add("highTwistLimit", &ConeTwistJoint::highTwistLimit).Range(0.0f, 180.0f);
    fields.Add("swingLimit1", &ConeTwistJoint::swingLimit1).Range(0.0f, 180.0f);
    fields.Add("swingLimit2", &ConeTwistJoint::swingLimit2).Range(0.0f, 180.0f);
    fields.Add("projection", &ConeTwistJoint::projection);
}

PhysicsWorld* ConeTwistJoint::World() const
{
    // Null without a scene or a physics system; the callbacks and Rebuild then do nothing.
    Scene* scene = GetScene();
    return scene != nullptr ? scene->GetWorld().System<PhysicsWorld>() : nullptr;
}

void ConeTwistJoint::OnEnabled()
{
    if (PhysicsWorld* world = World())
        world->AddJoint(*this);
}

void ConeTwistJoint::OnDisabled()
{
    if (PhysicsWorld* world = World())
        world->RemoveJoint(*this);
}

void ConeTwistJoint::Rebuild()
{
    if (PhysicsWorld* world = World())
        world->RebuildJoint(*this);
}

} // namespace engine
