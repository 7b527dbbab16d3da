#pragma once

#include "engine/math/Math.h"
#include "engine/object/Component.h"
#include "engine/object/Handle.h"

namespace engine
{

template <typename T>
class FieldTable;
class PhysicsBody;
class PhysicsWorld;

/// Ties the body on its object to another body (or to the world when there is none) at an anchor, letting it
/// twist about an axis and swing within a cone: the limb joint of a ragdoll. The joint holds while both bodies are
/// in the physics; it is made anew whenever one of them comes back. Angles in degrees, anchor and axes in the
/// object's own space. The physics holds a cone much longer than wide (one swing limit several times the other)
/// only loosely.
class ConeTwistJoint final : public Component
{
    ENGINE_TYPE(ConeTwistJoint)

public:
    Handle<PhysicsBody> connectedBody; // none: held to the world
    Vector3 anchor{0.0f};
    Vector3 twistAxis{1.0f, 0.0f, 0.0f};
    Vector3 swingAxis{0.0f, 1.0f, 0.0f};
    float lowTwistLimit = -20.0f; // -180..0
    float highTwistLimit = 70.0f; // 0..180
    float swingLimit1 = 40.0f; // about swingAxis, 0..180
    float swingLimit2 = 40.0f; // about the axis across both, 0..180
    // Holds the joint together harder when bodies pull it apart (approximated by stiffer constraint settings).
    bool projection = false;

    static void DeclareFields(FieldTable<ConeTwistJoint>& fields);

    void OnEnabled() override;
    void OnDisabled() override;
    // Call after changing the fields above at run time: the joint is made again at the next physics step.
    void Rebuild();

private:
    friend class PhysicsWorld;

    [[nodiscard]] PhysicsWorld* World() const;

    void* m_Record = nullptr;
};

} // namespace engine
