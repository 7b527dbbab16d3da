#include "engine/physics/PhysicsWorld.h"

#include "engine/base/Log.h"
#include "engine/content/Mesh.h"
#include "engine/object/ComponentEvents.h"
#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"
#include "engine/object/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/ConeTwistJoint.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/physics/PhysicsSettings.h"
#include "engine/time/Time.h"

#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>
#include <BulletCollision/CollisionShapes/btEmptyShape.h>
#include <LinearMath/btTransformUtil.h>

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <unordered_set>

namespace engine
{

namespace
{

[[nodiscard]] btVector3 ToBullet(const Vector3& v)
{
    return btVector3(v.x, v.y, v.z);
}

[[nodiscard]] Vector3 FromBullet(const btVector3& v)
{
    return Vector3(v.x(), v.y(), v.z());
}

[[nodiscard]] btQuaternion ToBullet(const Quaternion& q)
{
    return btQuaternion(q.x, q.y, q.z, q.w);
}

[[nodiscard]] Quaternion FromBullet(const btQuaternion& q)
{
    return Quaternion(q.w(), q.x(), q.y(), q.z());
}

[[nodiscard]] bool IsFinite(const Vector3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

[[nodiscard]] bool IsFinite(const Quaternion& q)
{
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}

// The pose of an object as the physics takes it: position, rotation and the scale its shapes grow by.
struct Pose
{
    Vector3 position{0.0f};
    Quaternion rotation = Identity();
    Vector3 scale{1.0f};

    [[nodiscard]] bool operator==(const Pose&) const = default;
    [[nodiscard]] bool IsFinite() const
    {
        return engine::IsFinite(position) && engine::IsFinite(rotation) && engine::IsFinite(scale);
    }
    [[nodiscard]] btTransform Rigid() const { return btTransform(ToBullet(rotation), ToBullet(position)); }
};

[[nodiscard]] Pose ReadPose(const Transform& transform)
{
    return {transform.Position(), transform.Rotation(), transform.LossyScale()};
}

// The pose with the change stamp it goes with: the stamp first, so that a move in between shows as a new one.
[[nodiscard]] Pose ReadPose(const Transform& transform, std::uint64_t& stamp)
{
    stamp = transform.ChangeStamp();
    return ReadPose(transform);
}

// Shapes smaller than this are made this size, so the collision tests never meet a degenerate one.
constexpr float MinShapeSize = 1e-4f;
// A pair counts as touching while its nearest points are no farther apart than this.
constexpr float TouchTolerance = 1e-3f;
// A part whose place on its body moved less than this (metres, and cosine of half the turn) is where it was.
constexpr float PartDrift = 1e-4f;
constexpr float PartTurn = 1e-7f;
// The physics keeps a margin around its shapes: at most this, at most a fifth of the shape's smallest half size.
constexpr float DefaultMargin = 0.04f;

// The values a collider's shape was made from; a change to any of them makes it again.
struct ShapeKey
{
    ColliderShape shape = ColliderShape::Box;
    Vector3 center{0.0f};
    Vector3 size{0.0f};
    float radius = 0.0f;
    float height = 0.0f;
    ColliderAxis axis = ColliderAxis::Y;
    const Mesh* mesh = nullptr;
    Vector3 scale{1.0f};

    [[nodiscard]] bool operator==(const ShapeKey&) const = default;
};

[[nodiscard]] ShapeKey KeyOf(const Collider& collider, const Vector3& scale)
{
    ShapeKey key;
    key.shape = collider.shape;
    key.center = collider.center;
    key.size = collider.size;
    key.radius = collider.radius;
    key.height = collider.height;
    key.axis = collider.axis;
    key.mesh = collider.shape == ColliderShape::Mesh ? collider.mesh.get() : nullptr;
    key.scale = scale;
    return key;
}

// Which way an object moves, for deciding which pairs the physics must look at.
enum class Motion : std::uint8_t
{
    Fixed, // never moved since it joined
    Moving, // follows its transform, or a kinematic body
    Dynamic,
};

enum ObjectKind : int
{
    QueryShape = 0,
    StandaloneCollider = 1,
    BodyObject = 2,
};

} // namespace

namespace detail
{

struct BodyRecord;

struct ColliderRecord
{
    Collider* collider = nullptr;
    std::uint32_t id = 0;
    BodyRecord* body = nullptr; // part of this body's shape, at childIndex
    int childIndex = -1;
    bool trigger = false;
    ShapeKey key;
    std::unique_ptr<btCollisionShape> shape;
    // A mesh shape reads its triangles from these.
    std::vector<btScalar> meshVertices;
    std::vector<int> meshIndices;
    std::unique_ptr<btTriangleIndexVertexArray> meshArray;
    // On its own (not part of a body): its own object.
    std::unique_ptr<btCollisionObject> object;
    Motion motion = Motion::Fixed;
    int layer = 0; // its object's layer when its pairs were last judged
    Pose pose;
    std::uint64_t stamp = ~std::uint64_t{0}; // the transform's change stamp when pose was read
    // A part: where its shape sits in its body object's space, as the body's shape was last made.
    btTransform relative = btTransform::getIdentity();
    bool warnedPose = false;
};

struct JointRecord;

struct BodyRecord
{
    PhysicsBody* body = nullptr;
    std::unique_ptr<btRigidBody> rigid;
    std::unique_ptr<btCompoundShape> compound;
    btEmptyShape empty; // the shape of a body with no colliders
    std::vector<ColliderRecord*> parts;
    // The centre of mass and the axes of inertia, in the object's space: the physics moves the body by them.
    btTransform massFrame = btTransform::getIdentity();
    bool shapeDirty = true;
    bool inWorld = false;
    int layer = 0; // its object's layer when its pairs were last judged
    // Dynamic: the pose last written to the transform; a different one there means the body was placed.
    Pose written;
    std::uint64_t stamp = ~std::uint64_t{0}; // the transform's change stamp when written was read
    bool hasWritten = false;
    // Kinematic: where MovePosition and MoveRotation send it in the next step.
    std::optional<Vector3> targetPosition;
    std::optional<Quaternion> targetRotation;
    std::vector<JointRecord*> joints;
    bool warnedPose = false;
    // Where its object stood when its last step began (written is where it ended): the two poses a body that
    // interpolates is shown between. A placement sets both, so nothing blends from where it was before.
    Vector3 fromPosition{0.0f};
    Quaternion fromRotation = Identity();
    // Its transform shows a pose between steps, not the physics pose; shownStamp is the transform's stamp then.
    bool shown = false;
    std::uint64_t shownStamp = 0;
    bool placing = false; // among the placements being written
};

struct JointRecord
{
    ConeTwistJoint* joint = nullptr;
    std::unique_ptr<btConeTwistConstraint> constraint;
    BodyRecord* bodyA = nullptr;
    BodyRecord* bodyB = nullptr;
    bool dirty = true;
};

} // namespace detail

using detail::BodyRecord;
using detail::ColliderRecord;
using detail::JointRecord;

namespace
{

// Decides which pairs the physics looks at; the collision filter and the dispatcher both ask it.
class PairFilter final : public btOverlapFilterCallback
{
public:
    explicit PairFilter(const PhysicsWorld::Impl* impl)
        : m_Impl(impl)
    {
    }

    bool needBroadphaseCollision(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1) const override;

private:
    const PhysicsWorld::Impl* m_Impl;
};

class PairDispatcher final : public btCollisionDispatcher
{
public:
    PairDispatcher(btCollisionConfiguration* configuration, const PhysicsWorld::Impl* impl)
        : btCollisionDispatcher(configuration)
        , m_Impl(impl)
    {
    }

    bool needsCollision(const btCollisionObject* body0, const btCollisionObject* body1) override;

private:
    const PhysicsWorld::Impl* m_Impl;
};

class Simulation final : public btDiscreteDynamicsWorld
{
public:
    Simulation(btDispatcher* dispatcher, btBroadphaseInterface* broadphase, btConstraintSolver* solver,
               btCollisionConfiguration* configuration)
        : btDiscreteDynamicsWorld(dispatcher, broadphase, solver, configuration)
    {
    }

    void solveConstraints(btContactSolverInfo& solverInfo) override;
};

} // namespace

struct PhysicsWorld::Impl
{
    explicit Impl(PhysicsWorld& owner)
        : world(&owner)
        , filter(this)
        , dispatcher(&configuration, this)
        , simulation(&dispatcher, &broadphase, &solver, &configuration)
    {
        broadphase.getOverlappingPairCache()->setOverlapFilterCallback(&filter);
        // Fixed colliders keep their boxes until they move, when the world refreshes them itself.
        simulation.setForceUpdateAllAabbs(false);
        simulation.getSolverInfo().m_splitImpulse = 1;
    }

    PhysicsWorld* world;
    btDefaultCollisionConfiguration configuration;
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    PairFilter filter;
    PairDispatcher dispatcher;
    Simulation simulation;

    std::unordered_map<const Collider*, std::unique_ptr<ColliderRecord>> colliders;
    std::vector<ColliderRecord*> colliderOrder; // the order they joined, for a repeatable step
    std::unordered_map<const PhysicsBody*, std::unique_ptr<BodyRecord>> bodies;
    std::vector<BodyRecord*> bodyOrder;
    std::unordered_map<const ConeTwistJoint*, std::unique_ptr<JointRecord>> joints;
    std::vector<JointRecord*> jointOrder;
    std::uint32_t nextColliderId = 1;

    // The touching pairs of the last step, in the order they began, and the same pairs as keys.
    struct Pair
    {
        std::uint64_t key;
        Handle<Collider> first;
        Handle<Collider> second;
        bool trigger;
    };
    std::vector<Pair> pairs;
    std::unordered_set<std::uint64_t> pairKeys;
    // A pose to write to a body's transform between steps.
    struct Placement
    {
        BodyRecord* body;
        Vector3 position;
        Quaternion rotation;
        enum Kind : std::uint8_t
        {
            Shown, // a pose between steps
            Physics, // the body's physics pose
            Kept, // where something else put it since the step: left to the next step to take
        } kind;
        std::uint64_t stamp = 0; // the transform's, after the write
    };
    std::vector<BodyRecord*> written; // the write-back's list, kept to spare an allocation a step
    std::vector<Placement> placements; // likewise for the shown poses
    bool anyShown = false;
    float stepSeconds = Time::BaseFixedStep;

    [[nodiscard]] static std::uint64_t PairKey(std::uint32_t a, std::uint32_t b)
    {
        return a < b ? (std::uint64_t(a) << 32) | b : (std::uint64_t(b) << 32) | a;
    }

    // The collider an object of the physics stands for, its child number telling the parts of a body apart.
    [[nodiscard]] ColliderRecord* ColliderOf(const btCollisionObject* object, int childIndex) const
    {
        if (object == nullptr)
            return nullptr;
        if (object->getUserIndex() == StandaloneCollider)
            return static_cast<ColliderRecord*>(object->getUserPointer());
        if (object->getUserIndex() == BodyObject)
        {
            const auto* body = static_cast<const BodyRecord*>(object->getUserPointer());
            if (childIndex >= 0 && std::size_t(childIndex) < body->parts.size())
                return body->parts[std::size_t(childIndex)];
        }
        return nullptr;
    }

    [[nodiscard]] Motion MotionOf(const btCollisionObject* object) const
    {
        if (object->getUserIndex() == BodyObject)
        {
            const auto* body = static_cast<const BodyRecord*>(object->getUserPointer());
            return body->body->IsKinematic() ? Motion::Moving : Motion::Dynamic;
        }
        if (object->getUserIndex() == StandaloneCollider)
            return static_cast<const ColliderRecord*>(object->getUserPointer())->motion;
        return Motion::Moving;
    }

    // Whether the physics must look at the pair at all: layers that collide, a trigger with something that may
    // move, or a dynamic body with anything.
    [[nodiscard]] bool NeedsContact(const btCollisionObject* a, const btCollisionObject* b) const
    {
        if (a->getUserIndex() == QueryShape || b->getUserIndex() == QueryShape)
            return false;
        const auto side = [this](const btCollisionObject* object, int& layer, bool& trigger, bool& empty) {
            if (object->getUserIndex() == StandaloneCollider)
            {
                const auto* record = static_cast<const ColliderRecord*>(object->getUserPointer());
                layer = record->collider->Layer();
                trigger = record->trigger;
                empty = false;
            }
            else
            {
                const auto* body = static_cast<const BodyRecord*>(object->getUserPointer());
                layer = body->body->Owner().Layer();
                trigger = false;
                empty = body->parts.empty();
            }
        };
        int layerA = 0;
        int layerB = 0;
        bool triggerA = false;
        bool triggerB = false;
        bool emptyA = false;
        bool emptyB = false;
        side(a, layerA, triggerA, emptyA);
        side(b, layerB, triggerB, emptyB);
        if (emptyA || emptyB || !world->LayersCollide(layerA, layerB))
            return false;
        const Motion motionA = MotionOf(a);
        const Motion motionB = MotionOf(b);
        if (triggerA || triggerB)
            return !(motionA == Motion::Fixed && motionB == Motion::Fixed);
        return motionA == Motion::Dynamic || motionB == Motion::Dynamic;
    }

    void BuildShape(ColliderRecord& record, const Pose& pose);
    // The body a collider is part of: the nearest one above it that is in the physics, when it can be one's part.
    [[nodiscard]] BodyRecord* BodyFor(const ColliderRecord& record) const;
    void AttachCollider(ColliderRecord& record);
    // Takes the collider out of the physics; its touching pairs end with it unless it only moves to another body.
    void DetachCollider(ColliderRecord& record, bool keepPairs = false);
    void PlaceStandalone(ColliderRecord& record, const Pose& pose);
    // The physics judges whether two objects make a pair when their boxes first meet; an object whose layer or
    // motion changed is taken out and put back, so that its pairs are judged again.
    void Rejudge(btCollisionObject& object);
    void RebuildBody(BodyRecord& body);
    void AddBodyToWorld(BodyRecord& body);
    void RemoveBodyFromWorld(BodyRecord& body);
    void DropJoints(BodyRecord& body);
    void BuildJoint(JointRecord& joint);
    void SyncBeforeStep(float deltaSeconds);
    void WriteBack();
    void WritePose(BodyRecord& body);
    // The poses bodies that blend are shown at between steps, and the physics poses put back before the next.
    void ShowPoses(float fraction);
    void RestorePoses();
    // Where a body that blends is shown by the fraction of a step; false when that is its physics pose.
    [[nodiscard]] bool ShownPose(const BodyRecord& body, float fraction, Vector3& position, Quaternion& rotation) const;
    // Writes the placements to their bodies' transforms, keeping every other body where it stands: a body below
    // one that moves is dragged along, and put back until each stands where it should.
    void Place(std::vector<Placement>& moves);
    void FindContacts(std::vector<ContactEvent>& events);
    void ForgetPairs(const Collider& collider);
    [[nodiscard]] btTransform ObjectToBody(const BodyRecord& body, const Pose& pose) const
    {
        return pose.Rigid() * body.massFrame;
    }
};

namespace
{

bool PairFilter::needBroadphaseCollision(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1) const
{
    const auto* a = static_cast<const btCollisionObject*>(proxy0->m_clientObject);
    const auto* b = static_cast<const btCollisionObject*>(proxy1->m_clientObject);
    if (a == nullptr || b == nullptr)
        return false;
    return m_Impl->NeedsContact(a, b);
}

bool PairDispatcher::needsCollision(const btCollisionObject* body0, const btCollisionObject* body1)
{
    // Two resting objects have nothing new to say to each other; the pair keeps what it last found.
    if (!body0->isActive() && !body1->isActive())
        return false;
    if (!body0->checkCollideWith(body1) || !body1->checkCollideWith(body0))
        return false;
    return m_Impl->NeedsContact(body0, body1);
}

void Simulation::solveConstraints(btContactSolverInfo& solverInfo)
{
    // The push out of an overlap is a change of position (split impulses); a body's depenetration speed caps it
    // by limiting how deep the solver sees the overlap, per contact, at the smaller limit of the two bodies.
    const float erp = solverInfo.m_erp2 > 0.0f ? solverInfo.m_erp2 : solverInfo.m_erp;
    const auto limitOf = [](const btCollisionObject* object) {
        if (object->getUserIndex() != BodyObject)
            return std::numeric_limits<float>::infinity();
        const auto* body = static_cast<const BodyRecord*>(object->getUserPointer());
        return body->body->IsKinematic() ? std::numeric_limits<float>::infinity()
                                         : body->body->MaxDepenetrationSpeed();
    };
    btDispatcher* dispatcher = getDispatcher();
    for (int i = 0; i < dispatcher->getNumManifolds(); ++i)
    {
        btPersistentManifold* manifold = dispatcher->getManifoldByIndexInternal(i);
        const float limit = std::min(limitOf(manifold->getBody0()), limitOf(manifold->getBody1()));
        if (!std::isfinite(limit) || erp <= 0.0f)
            continue;
        const float deepest = -limit * solverInfo.m_timeStep / erp;
        for (int p = 0; p < manifold->getNumContacts(); ++p)
        {
            btManifoldPoint& point = manifold->getContactPoint(p);
            if (point.m_distance1 < deepest)
                point.m_distance1 = deepest;
        }
    }
    btDiscreteDynamicsWorld::solveConstraints(solverInfo);
}

[[nodiscard]] float Volume(const btCollisionShape& shape)
{
    btVector3 min;
    btVector3 max;
    shape.getAabb(btTransform::getIdentity(), min, max);
    const btVector3 extent = max - min;
    return std::max(extent.x() * extent.y() * extent.z(), 1e-9f);
}

} // namespace

void PhysicsWorld::Impl::BuildShape(ColliderRecord& record, const Pose& pose)
{
    const Collider& collider = *record.collider;
    record.key = KeyOf(collider, pose.scale);
    record.trigger = collider.trigger;
    record.shape.reset();
    record.meshArray.reset();
    record.meshVertices.clear();
    record.meshIndices.clear();
    const Vector3 scale = glm::abs(pose.scale);
    switch (collider.shape)
    {
    case ColliderShape::Box:
    {
        const Vector3 half = glm::max(glm::abs(collider.size * scale) * 0.5f, Vector3(MinShapeSize));
        auto box = std::make_unique<btBoxShape>(ToBullet(half));
        box->setMargin(std::min(DefaultMargin, 0.2f * std::min({half.x, half.y, half.z})));
        record.shape = std::move(box);
        break;
    }
    case ColliderShape::Sphere:
        record.shape = std::make_unique<btSphereShape>(
            std::max(std::abs(collider.radius) * std::max({scale.x, scale.y, scale.z}), MinShapeSize));
        break;
    case ColliderShape::Capsule:
    {
        const int along = static_cast<int>(collider.axis);
        const float acrossScale = along == 0 ? std::max(scale.y, scale.z)
                                             : (along == 1 ? std::max(scale.x, scale.z) : std::max(scale.x, scale.y));
        const float radius = std::max(std::abs(collider.radius) * acrossScale, MinShapeSize);
        const float length = std::abs(collider.height) * scale[along];
        const float cylinder = std::max(length - 2.0f * radius, 0.0f);
        if (along == 0)
            record.shape = std::make_unique<btCapsuleShapeX>(radius, cylinder);
        else if (along == 1)
            record.shape = std::make_unique<btCapsuleShape>(radius, cylinder);
        else
            record.shape = std::make_unique<btCapsuleShapeZ>(radius, cylinder);
        break;
    }
    case ColliderShape::Mesh:
    {
        const Mesh* mesh = collider.mesh.get();
        if (mesh == nullptr || mesh->TriangleCount() == 0)
        {
            ENGINE_LOG_WARNING("Collider on '", collider.Owner().Name(), "': a mesh collider without ",
                               mesh == nullptr ? "a mesh" : "triangles", " takes up no space");
            record.shape = std::make_unique<btEmptyShape>();
            break;
        }
        // The scale goes into the vertices (mirroring included), so the shape needs no scaling of its own.
        record.meshVertices.reserve(mesh->Positions().size() * 3);
        for (const Vector3& position : mesh->Positions())
        {
            const Vector3 scaled = (position + collider.center) * pose.scale;
            record.meshVertices.insert(record.meshVertices.end(), {scaled.x, scaled.y, scaled.z});
        }
        record.meshIndices.assign(mesh->Indices().begin(), mesh->Indices().end());
        record.meshArray = std::make_unique<btTriangleIndexVertexArray>(
            int(mesh->TriangleCount()), record.meshIndices.data(), int(3 * sizeof(int)),
            int(mesh->Positions().size()), record.meshVertices.data(), int(3 * sizeof(btScalar)));
        record.shape = std::make_unique<btBvhTriangleMeshShape>(record.meshArray.get(), true);
        break;
    }
    }
}

// The pose of a collider's shape in the world: its object's, moved to its centre (a mesh carries its centre in
// its vertices).
[[nodiscard]] static btTransform ShapePose(const ColliderRecord& record, const Pose& pose)
{
    Vector3 center(0.0f);
    if (record.key.shape != ColliderShape::Mesh)
        center = pose.rotation * (record.key.center * pose.scale);
    return btTransform(ToBullet(pose.rotation), ToBullet(pose.position + center));
}

void PhysicsWorld::Impl::PlaceStandalone(ColliderRecord& record, const Pose& pose)
{
    record.pose = pose;
    record.object->setWorldTransform(ShapePose(record, pose));
    record.object->setInterpolationWorldTransform(record.object->getWorldTransform());
    if (record.object->getBroadphaseHandle() != nullptr)
        simulation.updateSingleAabb(record.object.get());
}

void PhysicsWorld::Impl::Rejudge(btCollisionObject& object)
{
    if (object.getBroadphaseHandle() == nullptr)
        return;
    const int group = object.getBroadphaseHandle()->m_collisionFilterGroup;
    const int mask = object.getBroadphaseHandle()->m_collisionFilterMask;
    if (auto* rigid = btRigidBody::upcast(&object))
    {
        simulation.removeRigidBody(rigid);
        simulation.addRigidBody(rigid, group, mask);
        // Going back in hands it the world's gravity.
        world->RefreshBodyGravity(*static_cast<BodyRecord*>(rigid->getUserPointer())->body);
    }
    else
    {
        simulation.removeCollisionObject(&object);
        simulation.addCollisionObject(&object, group, mask);
    }
}

BodyRecord* PhysicsWorld::Impl::BodyFor(const ColliderRecord& record) const
{
    // A body's shape is made of solid primitives only.
    const Collider& collider = *record.collider;
    if (record.trigger || collider.shape == ColliderShape::Mesh)
        return nullptr;
    PhysicsBody* owner = collider.Owner().GetComponentInParent<PhysicsBody>();
    if (owner == nullptr)
        return nullptr;
    const auto found = bodies.find(owner);
    return found != bodies.end() ? found->second.get() : nullptr;
}

void PhysicsWorld::Impl::AttachCollider(ColliderRecord& record)
{
    Collider& collider = *record.collider;
    Pose pose = ReadPose(collider.GetTransform(), record.stamp);
    if (!pose.IsFinite())
    {
        ENGINE_LOG_WARNING("Collider on '", collider.Owner().Name(), "' stands at a pose that is not finite; it ",
                           "stays out of the physics until its object moves somewhere real");
        record.warnedPose = true;
        pose = Pose{};
    }
    BuildShape(record, pose);

    BodyRecord* body = BodyFor(record);
    if (body != nullptr)
    {
        record.body = body;
        record.pose = pose;
        body->parts.push_back(&record);
        body->shapeDirty = true;
        RebuildBody(*body);
        return;
    }

    record.object = std::make_unique<btCollisionObject>();
    record.object->setCollisionShape(record.shape.get());
    record.object->setUserIndex(StandaloneCollider);
    record.object->setUserPointer(&record);
    record.layer = collider.Layer();
    // A collider that has moved before (a pooled hit box back in play) is taken as moving at once.
    record.motion = collider.m_Moved ? Motion::Moving : Motion::Fixed;
    int flags = record.motion == Motion::Moving ? btCollisionObject::CF_KINEMATIC_OBJECT
                                                : btCollisionObject::CF_STATIC_OBJECT;
    if (record.trigger)
        flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    record.object->setCollisionFlags(flags);
    record.object->setActivationState(record.motion == Motion::Moving ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
    PlaceStandalone(record, pose);
    if (!record.warnedPose)
        simulation.addCollisionObject(record.object.get(), btBroadphaseProxy::DefaultFilter,
                                      btBroadphaseProxy::AllFilter);
}

void PhysicsWorld::Impl::DetachCollider(ColliderRecord& record, bool keepPairs)
{
    if (record.body != nullptr)
    {
        BodyRecord& body = *record.body;
        std::erase(body.parts, &record);
        record.body = nullptr;
        record.childIndex = -1;
        body.shapeDirty = true;
        RebuildBody(body);
    }
    if (record.object)
    {
        if (record.object->getBroadphaseHandle() != nullptr)
            simulation.removeCollisionObject(record.object.get());
        record.object.reset();
    }
    if (!keepPairs)
        ForgetPairs(*record.collider);
}

void PhysicsWorld::Impl::RemoveBodyFromWorld(BodyRecord& body)
{
    if (!body.inWorld)
        return;
    DropJoints(body);
    simulation.removeRigidBody(body.rigid.get());
    body.inWorld = false;
}

void PhysicsWorld::Impl::AddBodyToWorld(BodyRecord& body)
{
    if (body.inWorld || body.warnedPose)
        return;
    simulation.addRigidBody(body.rigid.get(), btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
    body.inWorld = true;
    body.layer = body.body->Owner().Layer();
    // addRigidBody hands a dynamic body the world's gravity.
    world->RefreshBodyGravity(*body.body);
    for (JointRecord* joint : body.joints)
        joint->dirty = true;
}

void PhysicsWorld::Impl::DropJoints(BodyRecord& body)
{
    for (JointRecord* joint : jointOrder)
    {
        if ((joint->bodyA == &body || joint->bodyB == &body) && joint->constraint)
        {
            simulation.removeConstraint(joint->constraint.get());
            joint->constraint.reset();
            joint->bodyA = nullptr;
            joint->bodyB = nullptr;
            joint->dirty = true;
        }
    }
}

void PhysicsWorld::Impl::RebuildBody(BodyRecord& body)
{
    // Made again from its physics pose, not from the one it is shown at.
    if (body.shown)
        RestorePoses();
    PhysicsBody& component = *body.body;
    // A body that stays dynamic keeps its motion; one that just stopped being kinematic starts from rest.
    const bool keepMotion = body.rigid && !body.rigid->isKinematicObject() && !component.IsKinematic();
    const btVector3 velocity = keepMotion ? body.rigid->getLinearVelocity() : btVector3(0, 0, 0);
    const btVector3 spin = keepMotion ? body.rigid->getAngularVelocity() : btVector3(0, 0, 0);
    RemoveBodyFromWorld(body);

    Pose pose = ReadPose(component.GetTransform(), body.stamp);
    body.warnedPose = !pose.IsFinite();
    if (body.warnedPose)
    {
        ENGINE_LOG_WARNING("PhysicsBody on '", component.Owner().Name(), "' stands at a pose that is not finite; ",
                           "it stays out of the physics until its object moves somewhere real");
        pose = Pose{};
    }

    // The parts in the body object's space, then the centre of mass and the axes of inertia from their volumes
    // (one density for the whole body), then the parts again around that centre.
    const btTransform objectInverse = pose.Rigid().inverse();
    std::vector<btTransform> local;
    std::vector<btScalar> masses;
    float totalVolume = 0.0f;
    for (ColliderRecord* part : body.parts)
    {
        part->pose = ReadPose(part->collider->GetTransform(), part->stamp);
        part->relative = objectInverse * ShapePose(*part, part->pose);
        local.push_back(part->relative);
        totalVolume += Volume(*part->shape);
    }
    btVector3 inertia(0.0f, 0.0f, 0.0f);
    body.massFrame.setIdentity();
    const float mass = component.IsKinematic() ? 0.0f : component.Mass();
    if (!body.parts.empty())
    {
        btCompoundShape draft(false, int(body.parts.size()));
        for (std::size_t i = 0; i < body.parts.size(); ++i)
        {
            draft.addChildShape(local[i], body.parts[i]->shape.get());
            masses.push_back(component.Mass() * Volume(*body.parts[i]->shape) / totalVolume);
        }
        draft.calculatePrincipalAxisTransform(masses.data(), body.massFrame, inertia);
        const btTransform massInverse = body.massFrame.inverse();
        body.compound = std::make_unique<btCompoundShape>(true, int(body.parts.size()));
        for (std::size_t i = 0; i < body.parts.size(); ++i)
        {
            body.compound->addChildShape(massInverse * local[i], body.parts[i]->shape.get());
            body.parts[i]->childIndex = int(i);
        }
    }
    else
    {
        body.compound.reset();
        // A body with nothing to collide with still falls: it turns like a small ball.
        inertia.setValue(0.1f, 0.1f, 0.1f);
        inertia *= component.Mass();
    }
    btCollisionShape* shape = body.compound ? static_cast<btCollisionShape*>(body.compound.get()) : &body.empty;
    if (component.IsKinematic())
        inertia.setZero();

    if (!body.rigid)
    {
        btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape, inertia);
        info.m_linearDamping = 0.0f; // drag is applied by the world, see SyncBeforeStep
        info.m_angularDamping = 0.0f;
        body.rigid = std::make_unique<btRigidBody>(info);
        body.rigid->setUserIndex(BodyObject);
        body.rigid->setUserPointer(&body);
    }
    else
    {
        body.rigid->setCollisionShape(shape);
        body.rigid->setMassProps(mass, inertia);
    }
    int flags = body.rigid->getCollisionFlags() & ~(btCollisionObject::CF_KINEMATIC_OBJECT);
    if (component.IsKinematic())
        flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    body.rigid->setCollisionFlags(flags);
    body.rigid->setActivationState(component.IsKinematic() ? DISABLE_DEACTIVATION : ACTIVE_TAG);
    body.rigid->setWorldTransform(ObjectToBody(body, pose));
    body.rigid->setInterpolationWorldTransform(body.rigid->getWorldTransform());
    body.rigid->setLinearVelocity(velocity);
    body.rigid->setAngularVelocity(spin);
    body.rigid->updateInertiaTensor();
    body.written = pose;
    body.fromPosition = pose.position;
    body.fromRotation = pose.rotation;
    body.hasWritten = true;
    body.shapeDirty = false;
    world->RefreshBodyCollisionDetection(component);
    AddBodyToWorld(body);
}

void PhysicsWorld::Impl::BuildJoint(JointRecord& record)
{
    record.dirty = false;
    ConeTwistJoint& joint = *record.joint;
    PhysicsBody* own = joint.Owner().GetComponent<PhysicsBody>();
    const auto ownFound = own != nullptr ? bodies.find(own) : bodies.end();
    if (ownFound == bodies.end() || !ownFound->second->inWorld)
        return;
    BodyRecord* other = nullptr;
    if (!joint.connectedBody.IsEmpty())
    {
        PhysicsBody* connected = joint.connectedBody.Get();
        const auto found = connected != nullptr ? bodies.find(connected) : bodies.end();
        if (found == bodies.end() || !found->second->inWorld)
            return;
        other = found->second.get();
    }
    BodyRecord& self = *ownFound->second;

    // The joint's frame in the world: at the anchor, its x along the twist axis and its y along the swing axis,
    // turned about the twist axis to the middle of the twist range (the library's range is symmetric).
    const Transform& transform = joint.GetTransform();
    const Vector3 anchor = transform.TransformPoint(joint.anchor);
    Vector3 twist = Normalize(transform.TransformDirection(joint.twistAxis));
    Vector3 swing = transform.TransformDirection(joint.swingAxis);
    swing = Normalize(swing - twist * Dot(swing, twist));
    if (Magnitude(twist) < 0.5f || Magnitude(swing) < 0.5f)
    {
        ENGINE_LOG_WARNING("ConeTwistJoint on '", joint.Owner().Name(), "': its axes are zero or parallel; no joint");
        return;
    }
    const Vector3 across = Cross(twist, swing);
    btMatrix3x3 basis(twist.x, swing.x, across.x, twist.y, swing.y, across.y, twist.z, swing.z, across.z);
    const float low = std::clamp(joint.lowTwistLimit, -180.0f, 0.0f);
    const float high = std::clamp(joint.highTwistLimit, 0.0f, 180.0f);
    const btTransform centre(btQuaternion(btVector3(1, 0, 0), 0.5f * (low + high) * Deg2Rad));
    const btTransform frame = btTransform(basis, ToBullet(anchor)) * centre;

    const btTransform frameInSelf = self.rigid->getWorldTransform().inverse() * frame;
    if (other != nullptr)
    {
        const btTransform frameInOther = other->rigid->getWorldTransform().inverse() * frame;
        record.constraint =
            std::make_unique<btConeTwistConstraint>(*self.rigid, *other->rigid, frameInSelf, frameInOther);
    }
    else
    {
        record.constraint = std::make_unique<btConeTwistConstraint>(*self.rigid, frameInSelf);
    }
    // The library's swing 1 turns about the frame's z, swing 2 about its y (our swing axis).
    const float swingAcross = std::clamp(joint.swingLimit2, 0.0f, 180.0f) * Deg2Rad;
    const float swingAbout = std::clamp(joint.swingLimit1, 0.0f, 180.0f) * Deg2Rad;
    record.constraint->setLimit(swingAcross, swingAbout, 0.5f * (high - low) * Deg2Rad);
    // Projection pulls a stretched joint back together: a stiffer correction of the anchor's drift.
    if (joint.projection)
    {
        for (int axis = 0; axis < 3; ++axis)
            record.constraint->setParam(BT_CONSTRAINT_ERP, 0.8f, axis);
    }
    record.bodyA = &self;
    record.bodyB = other;
    simulation.addConstraint(record.constraint.get(), true);
}

void PhysicsWorld::Impl::ForgetPairs(const Collider& collider)
{
    const Handle<Collider> handle(const_cast<Collider*>(&collider));
    std::erase_if(pairs, [&](const Pair& pair) {
        if (pair.first == handle || pair.second == handle || !pair.first || !pair.second)
        {
            pairKeys.erase(pair.key);
            return true;
        }
        return false;
    });
}

void PhysicsWorld::Impl::SyncBeforeStep(float deltaSeconds)
{
    // The step goes on from the physics poses, never from what was shown between steps.
    RestorePoses();
    stepSeconds = deltaSeconds;
    // Colliders whose shape or trigger flag changed are made again (leaving or joining a body as they must); a
    // transform that did not change since the last read is not read again.
    for (ColliderRecord* record : std::vector<ColliderRecord*>(colliderOrder))
    {
        Collider& collider = *record->collider;
        const Transform& transform = collider.GetTransform();
        const bool moved = transform.ChangeStamp() != record->stamp;
        std::uint64_t stamp = record->stamp;
        const Pose pose = moved ? ReadPose(transform, stamp) : record->pose;
        if (!pose.IsFinite())
        {
            if (!record->warnedPose)
                ENGINE_LOG_WARNING("Collider on '", collider.Owner().Name(), "' stands at a pose that is not finite; ",
                                   "it keeps its last pose");
            record->warnedPose = true;
            continue;
        }
        const bool wasOut = record->warnedPose && record->object && record->object->getBroadphaseHandle() == nullptr;
        record->warnedPose = false;
        if (!(KeyOf(collider, pose.scale) == record->key) || collider.trigger != record->trigger || wasOut)
        {
            if (moved && !(pose == record->pose))
                collider.m_Moved = true;
            DetachCollider(*record);
            AttachCollider(*record);
            continue;
        }
        if (record->body != nullptr)
            continue;
        if (collider.Layer() != record->layer)
        {
            record->layer = collider.Layer();
            Rejudge(*record->object);
        }
        if (!moved)
            continue;
        record->stamp = stamp;
        if (pose == record->pose)
            continue;
        PlaceStandalone(*record, pose);
        if (record->motion == Motion::Fixed)
        {
            // Moved once, it may move again: from now on the physics treats it as moving.
            record->motion = Motion::Moving;
            collider.m_Moved = true;
            record->object->setCollisionFlags((record->object->getCollisionFlags() &
                                               ~btCollisionObject::CF_STATIC_OBJECT) |
                                              btCollisionObject::CF_KINEMATIC_OBJECT);
            record->object->setActivationState(DISABLE_DEACTIVATION);
            Rejudge(*record->object);
        }
    }

    for (BodyRecord* body : bodyOrder)
    {
        PhysicsBody& component = *body->body;
        const Transform& transform = component.GetTransform();
        const bool moved = transform.ChangeStamp() != body->stamp;
        std::uint64_t stamp = body->stamp;
        const Pose pose = moved ? ReadPose(transform, stamp) : body->written;
        if (!pose.IsFinite())
        {
            if (!body->warnedPose)
                ENGINE_LOG_WARNING("PhysicsBody on '", component.Owner().Name(), "' stands at a pose that is not ",
                                   "finite; it keeps its last pose");
            body->warnedPose = true;
            continue;
        }
        if (body->shapeDirty || body->warnedPose || !(pose.scale == body->written.scale))
        {
            RebuildBody(*body);
            continue;
        }
        if (body->inWorld && component.Owner().Layer() != body->layer)
        {
            body->layer = component.Owner().Layer();
            Rejudge(*body->rigid);
        }
        // The parts of a body may move on it (the hit boxes of a kinematic rig): their places in its shape follow.
        const btTransform objectInverse = pose.Rigid().inverse();
        const btTransform massInverse = body->massFrame.inverse();
        for (ColliderRecord* part : body->parts)
        {
            const Transform& partTransform = part->collider->GetTransform();
            if (partTransform.ChangeStamp() == part->stamp && !moved)
                continue;
            part->pose = ReadPose(partTransform, part->stamp);
            const btTransform relative = objectInverse * ShapePose(*part, part->pose);
            if (relative.getOrigin().distance2(part->relative.getOrigin()) > PartDrift * PartDrift ||
                std::abs(relative.getRotation().dot(part->relative.getRotation())) < 1.0f - PartTurn)
            {
                part->relative = relative;
                body->compound->updateChildTransform(part->childIndex, massInverse * relative, true);
            }
        }
        if (component.IsKinematic())
        {
            // Moved by its transform it starts the step there; sent by MovePosition it blends on its way.
            body->fromPosition = pose.position;
            body->fromRotation = pose.rotation;
            if (!moved && !body->targetPosition && !body->targetRotation)
                continue;
            Pose target = pose;
            if (body->targetPosition)
                target.position = *body->targetPosition;
            if (body->targetRotation)
                target.rotation = *body->targetRotation;
            body->rigid->setWorldTransform(ObjectToBody(*body, target));
            body->written = target;
            body->stamp = stamp;
            continue;
        }
        if (moved)
        {
            body->stamp = stamp;
            if (!(pose == body->written))
            {
                // Placed by its transform: the body goes there and keeps its speed.
                body->rigid->setWorldTransform(ObjectToBody(*body, pose));
                body->rigid->setInterpolationWorldTransform(body->rigid->getWorldTransform());
                body->rigid->activate(true);
                body->written = pose;
            }
        }
        body->fromPosition = body->written.position;
        body->fromRotation = body->written.rotation;
        // Drag as a fraction of speed per second: v / (1 + drag x dt) per step.
        if (body->rigid->isActive())
        {
            body->rigid->setLinearVelocity(body->rigid->getLinearVelocity() / (1.0f + component.Drag() * deltaSeconds));
            body->rigid->setAngularVelocity(body->rigid->getAngularVelocity() /
                                            (1.0f + component.AngularDrag() * deltaSeconds));
        }
    }

    for (JointRecord* joint : jointOrder)
    {
        if (joint->dirty)
        {
            if (joint->constraint)
            {
                simulation.removeConstraint(joint->constraint.get());
                joint->constraint.reset();
            }
            BuildJoint(*joint);
        }
    }
}

void PhysicsWorld::Impl::WriteBack()
{
    for (BodyRecord* body : bodyOrder)
    {
        PhysicsBody& component = *body->body;
        if (!body->inWorld)
            continue;
        if (component.IsKinematic())
        {
            // A kinematic body sent by MovePosition takes its transform along when it gets there.
            if (body->targetPosition || body->targetRotation)
            {
                Transform& transform = component.GetTransform();
                if (body->targetPosition)
                    transform.SetPosition(*body->targetPosition);
                if (body->targetRotation)
                    transform.SetRotation(*body->targetRotation);
                body->targetPosition.reset();
                body->targetRotation.reset();
                body->written = ReadPose(transform, body->stamp);
            }
            continue;
        }
        btRigidBody& rigid = *body->rigid;
        // The fastest turn the body is allowed.
        const float maxSpin = component.MaxAngularSpeed() * Deg2Rad;
        const btVector3 spin = rigid.getAngularVelocity();
        if (spin.length2() > maxSpin * maxSpin)
            rigid.setAngularVelocity(spin * (maxSpin / spin.length()));
        if (!rigid.isActive() && body->hasWritten)
            continue;
        WritePose(*body);
        written.push_back(body);
    }
    // A body below another one (a ragdoll's bones) is dragged along when the one above is written after it: it is
    // written again, until every body stands where the simulation put it.
    for (int pass = 0; pass < 8; ++pass)
    {
        bool dragged = false;
        for (BodyRecord* body : written)
        {
            if (body->body->GetTransform().ChangeStamp() != body->stamp)
            {
                WritePose(*body);
                dragged = true;
            }
        }
        if (!dragged)
            break;
    }
    written.clear();
}

void PhysicsWorld::Impl::WritePose(BodyRecord& body)
{
    const btTransform objectPose = body.rigid->getWorldTransform() * body.massFrame.inverse();
    Transform& transform = body.body->GetTransform();
    transform.SetPosition(FromBullet(objectPose.getOrigin()));
    transform.SetRotation(FromBullet(objectPose.getRotation()));
    // Kept as the transform reads it back, so that the next step tells a placement from our own write.
    body.written = ReadPose(transform, body.stamp);
    body.hasWritten = true;
    // The parts moved with the body and stay where they were on it (any move of their own was seen before the
    // step): their poses need no reading until something else moves them.
    for (ColliderRecord* part : body.parts)
        part->stamp = part->collider->GetTransform().ChangeStamp();
}

bool PhysicsWorld::Impl::ShownPose(const BodyRecord& body, float fraction, Vector3& position,
                                   Quaternion& rotation) const
{
    const BodyInterpolation mode = body.body->Interpolation();
    if (mode == BodyInterpolation::Interpolate)
    {
        if (body.fromPosition == body.written.position && body.fromRotation == body.written.rotation)
            return false;
        position = LerpUnclamped(body.fromPosition, body.written.position, fraction);
        rotation = Slerp(body.fromRotation, body.written.rotation, fraction);
        return true;
    }
    if (mode != BodyInterpolation::Extrapolate)
        return false;
    if (body.body->IsKinematic())
    {
        // A kinematic body has no speed of its own: it goes on as it moved in its last step.
        if (body.fromPosition == body.written.position && body.fromRotation == body.written.rotation)
            return false;
        position = LerpUnclamped(body.fromPosition, body.written.position, 1.0f + fraction);
        rotation = SlerpUnclamped(body.fromRotation, body.written.rotation, 1.0f + fraction);
        return true;
    }
    const btRigidBody& rigid = *body.rigid;
    if (!rigid.isActive() || (rigid.getLinearVelocity().isZero() && rigid.getAngularVelocity().isZero()))
        return false;
    // Ahead along its velocity and spin, its centre of mass carrying the object with it.
    btTransform ahead;
    btTransformUtil::integrateTransform(rigid.getWorldTransform(), rigid.getLinearVelocity(),
                                        rigid.getAngularVelocity(), fraction * stepSeconds, ahead);
    const btTransform objectPose = ahead * body.massFrame.inverse();
    position = FromBullet(objectPose.getOrigin());
    rotation = Normalize(FromBullet(objectPose.getRotation()));
    return true;
}

void PhysicsWorld::Impl::ShowPoses(float fraction)
{
    placements.clear();
    for (BodyRecord* body : bodyOrder)
    {
        if (!body->inWorld || body->warnedPose || body->body->Interpolation() == BodyInterpolation::None)
            continue;
        // Moved since its step (a teleport, a tween): it is shown where it was put until the next step takes it.
        if (body->body->GetTransform().ChangeStamp() != body->stamp)
            continue;
        Vector3 position;
        Quaternion rotation;
        if (ShownPose(*body, fraction, position, rotation))
            placements.push_back({body, position, rotation, Placement::Shown});
    }
    if (placements.empty())
        return;
    Place(placements);
    for (const Placement& placement : placements)
    {
        if (placement.kind == Placement::Shown)
        {
            placement.body->shown = true;
            placement.body->shownStamp = placement.stamp;
        }
    }
    anyShown = true;
}

void PhysicsWorld::Impl::RestorePoses()
{
    if (!anyShown)
        return;
    anyShown = false;
    placements.clear();
    for (BodyRecord* body : bodyOrder)
    {
        if (!body->shown)
            continue;
        body->shown = false;
        // Moved since it was shown: where it was put wins, and the next step takes it from there.
        if (!body->inWorld || body->body->GetTransform().ChangeStamp() != body->shownStamp)
            continue;
        placements.push_back({body, body->written.position, body->written.rotation, Placement::Physics});
    }
    if (!placements.empty())
        Place(placements);
}

void PhysicsWorld::Impl::Place(std::vector<Placement>& moves)
{
    // The other bodies, as they stand now: at their physics poses, or where something put them since.
    const std::size_t own = moves.size();
    for (const Placement& move : moves)
        move.body->placing = true;
    for (BodyRecord* body : bodyOrder)
    {
        if (!body->inWorld || body->placing)
            continue;
        const Transform& transform = body->body->GetTransform();
        const std::uint64_t stamp = transform.ChangeStamp();
        if (stamp == body->stamp)
            moves.push_back({body, body->written.position, body->written.rotation, Placement::Physics, stamp});
        else
            moves.push_back({body, transform.Position(), transform.Rotation(), Placement::Kept, stamp});
    }
    const auto write = [](Placement& move) {
        Transform& transform = move.body->body->GetTransform();
        transform.SetPosition(move.position);
        transform.SetRotation(move.rotation);
        move.stamp = transform.ChangeStamp();
        if (move.kind != Placement::Physics)
            return;
        // Kept as the transform reads it back, as after a step; its parts moved with it.
        move.body->written = ReadPose(transform, move.body->stamp);
        for (ColliderRecord* part : move.body->parts)
            part->stamp = part->collider->GetTransform().ChangeStamp();
    };
    for (std::size_t i = 0; i < own; ++i)
        write(moves[i]);
    for (int pass = 0; pass < 8; ++pass)
    {
        bool dragged = false;
        for (Placement& move : moves)
        {
            if (move.body->body->GetTransform().ChangeStamp() != move.stamp)
            {
                write(move);
                dragged = true;
            }
        }
        if (!dragged)
            break;
    }
    moves.resize(own);
    for (const Placement& move : moves)
        move.body->placing = false;
}

void PhysicsWorld::Impl::FindContacts(std::vector<ContactEvent>& events)
{
    struct Touch
    {
        std::uint64_t key;
        ColliderRecord* first;
        ColliderRecord* second;
        bool trigger;
        Vector3 point;
        Vector3 normal;
    };
    std::vector<Touch> touches;
    std::unordered_set<std::uint64_t> touching;
    for (int i = 0; i < dispatcher.getNumManifolds(); ++i)
    {
        const btPersistentManifold* manifold = dispatcher.getManifoldByIndexInternal(i);
        for (int p = 0; p < manifold->getNumContacts(); ++p)
        {
            const btManifoldPoint& point = manifold->getContactPoint(p);
            if (point.getDistance() > TouchTolerance)
                continue;
            ColliderRecord* a = ColliderOf(manifold->getBody0(), point.m_index0);
            ColliderRecord* b = ColliderOf(manifold->getBody1(), point.m_index1);
            if (a == nullptr || b == nullptr || a == b ||
                !world->LayersCollide(a->collider->Layer(), b->collider->Layer()))
                continue;
            const bool trigger = a->trigger || b->trigger;
            const bool dynamic =
                MotionOf(manifold->getBody0()) == Motion::Dynamic || MotionOf(manifold->getBody1()) == Motion::Dynamic;
            if (!trigger && !dynamic)
                continue;
            const std::uint64_t key = PairKey(a->id, b->id);
            if (!touching.insert(key).second)
                continue;
            const Vector3 where = FromBullet((point.getPositionWorldOnA() + point.getPositionWorldOnB()) * 0.5f);
            touches.push_back({key, a, b, trigger, where, FromBullet(point.m_normalWorldOnB)});
        }
    }

    // Ended first (the pairs of the last step that no longer touch), in the order they began; then begun, in
    // the order found.
    std::vector<Pair> kept;
    kept.reserve(pairs.size());
    for (Pair& pair : pairs)
    {
        if (touching.contains(pair.key))
        {
            kept.push_back(std::move(pair));
            continue;
        }
        pairKeys.erase(pair.key);
        if (pair.trigger && pair.first && pair.second)
            events.push_back({ContactKind::TriggerExit, pair.first, pair.second, Vector3(0.0f), Vector3(0.0f)});
    }
    pairs = std::move(kept);
    for (const Touch& touch : touches)
    {
        if (pairKeys.contains(touch.key))
            continue;
        Handle<Collider> first(touch.first->collider);
        Handle<Collider> second(touch.second->collider);
        events.push_back({touch.trigger ? ContactKind::TriggerEnter : ContactKind::CollisionEnter, first, second,
                          touch.point, touch.normal});
        pairs.push_back({touch.key, std::move(first), std::move(second), touch.trigger});
        pairKeys.insert(touch.key);
    }
}

PhysicsWorld::PhysicsWorld()
    : m_Impl(std::make_unique<Impl>(*this))
{
    std::fill(std::begin(m_LayerMatrix), std::end(m_LayerMatrix), 0xFFFFFFFFu);
    m_Impl->simulation.setGravity(ToBullet(m_Gravity));
}

PhysicsWorld::~PhysicsWorld()
{
    // Whatever is still in (the world normally outlives its scenes, so nothing is) leaves before the simulation.
    for (JointRecord* joint : m_Impl->jointOrder)
    {
        if (joint->constraint)
            m_Impl->simulation.removeConstraint(joint->constraint.get());
        joint->joint->m_Record = nullptr;
    }
    for (BodyRecord* body : m_Impl->bodyOrder)
    {
        if (body->inWorld)
            m_Impl->simulation.removeRigidBody(body->rigid.get());
        body->body->m_Record = nullptr;
    }
    for (ColliderRecord* record : m_Impl->colliderOrder)
    {
        if (record->object && record->object->getBroadphaseHandle() != nullptr)
            m_Impl->simulation.removeCollisionObject(record->object.get());
        record->collider->m_Record = nullptr;
    }
}

void PhysicsWorld::SetGravity(const Vector3& gravity)
{
    if (!IsFinite(gravity))
    {
        ENGINE_LOG_WARNING("Physics: gravity (", gravity.x, ", ", gravity.y, ", ", gravity.z, ") refused");
        return;
    }
    m_Gravity = gravity;
    m_Impl->simulation.setGravity(ToBullet(gravity));
    for (BodyRecord* body : m_Impl->bodyOrder)
        RefreshBodyGravity(*body->body);
}

bool PhysicsWorld::LayersCollide(int layerA, int layerB) const
{
    if (layerA < 0 || layerA >= 32 || layerB < 0 || layerB >= 32)
        return false;
    return (m_LayerMatrix[layerA] >> layerB) & 1u;
}

void PhysicsWorld::SetLayersCollide(int layerA, int layerB, bool collide)
{
    if (layerA < 0 || layerA >= 32 || layerB < 0 || layerB >= 32)
    {
        ENGINE_LOG_WARNING("Physics: layers ", layerA, " and ", layerB, " refused; layers are 0 to 31");
        return;
    }
    if (collide)
    {
        m_LayerMatrix[layerA] |= 1u << layerB;
        m_LayerMatrix[layerB] |= 1u << layerA;
    }
    else
    {
        m_LayerMatrix[layerA] &= ~(1u << layerB);
        m_LayerMatrix[layerB] &= ~(1u << layerA);
    }
}

void PhysicsWorld::ApplySettings(const PhysicsSettings& settings)
{
    SetGravity(settings.gravity);
    std::fill(std::begin(m_LayerMatrix), std::end(m_LayerMatrix), 0xFFFFFFFFu);
    for (const PhysicsSettings::LayerPair& pair : settings.ignoredLayerPairs)
        SetLayersCollide(pair.layerA, pair.layerB, false);
}

SystemSteps PhysicsWorld::Steps() const
{
    return StepBit(SystemStep::BeforeFixedSteps) | StepBit(SystemStep::Physics) | StepBit(SystemStep::Contacts) |
           StepBit(SystemStep::AfterFixedSteps);
}

void PhysicsWorld::RunStep(SystemStep step, World& world)
{
    if (step == SystemStep::BeforeFixedSteps)
        RestorePhysicsPoses();
    else if (step == SystemStep::Physics)
        Step(world.GetTime().FixedDeltaTime());
    else if (step == SystemStep::Contacts)
        DispatchContacts();
    else if (step == SystemStep::AfterFixedSteps)
        ShowBetweenSteps(world.GetTime().FixedStepFraction());
}

void PhysicsWorld::ShowBetweenSteps(float fraction)
{
    m_Impl->RestorePoses();
    m_Impl->ShowPoses(std::isfinite(fraction) ? std::clamp(fraction, 0.0f, 1.0f) : 0.0f);
}

void PhysicsWorld::RestorePhysicsPoses()
{
    m_Impl->RestorePoses();
}

namespace
{

// Whether a collider may still take part in a contact: in play, and neither it nor an object above it about to go.
[[nodiscard]] bool InPlay(const Collider* collider)
{
    if (collider == nullptr || !collider->IsActiveAndEnabled() || collider->IsPendingDestroy())
        return false;
    for (const GameObject* object = &collider->Owner(); object != nullptr; object = object->Parent())
    {
        if (object->IsPendingDestroy())
            return false;
    }
    return true;
}

// Sends one side of a contact: to the collider's object, then to its body's object when that is another one.
template <typename Send, typename Payload>
void SendToSide(Collider& receiver, const Payload& payload, const Send& send)
{
    GameObject& object = receiver.Owner();
    PhysicsBody* body = receiver.AttachedBody();
    send(object, payload);
    if (body != nullptr && &body->Owner() != &object && InPlay(&receiver))
        send(body->Owner(), payload);
}

} // namespace

void PhysicsWorld::DispatchContacts()
{
    // Handlers may start and end colliders; they never step the physics, so the list holds still.
    const std::vector<ContactEvent> events = m_StepContacts;
    for (const ContactEvent& event : events)
    {
        for (int side = 0; side < 2; ++side)
        {
            Collider* receiver = side == 0 ? event.first.Get() : event.second.Get();
            Collider* other = side == 0 ? event.second.Get() : event.first.Get();
            if (!InPlay(receiver) || !InPlay(other))
                break;
            PhysicsBody* otherBody = other->AttachedBody();
            if (event.kind == ContactKind::CollisionEnter)
            {
                const ContactPoint point{event.point, side == 0 ? event.normal : -event.normal};
                Collision collision;
                collision.otherCollider = Handle<Component>(other);
                collision.otherBody = Handle<Component>(otherBody);
                collision.contacts = std::span<const ContactPoint>(&point, 1);
                SendToSide(*receiver, collision, [](GameObject& to, const Collision& payload) {
                    (void)SendCollisionEntered(to, payload);
                });
                continue;
            }
            TriggerContact contact;
            contact.otherCollider = Handle<Component>(other);
            contact.otherBody = Handle<Component>(otherBody);
            if (event.kind == ContactKind::TriggerEnter)
                SendToSide(*receiver, contact,
                           [](GameObject& to, const TriggerContact& payload) { (void)SendTriggerEntered(to, payload); });
            else
                SendToSide(*receiver, contact,
                           [](GameObject& to, const TriggerContact& payload) { (void)SendTriggerExited(to, payload); });
        }
    }
}

void PhysicsWorld::Step(float deltaSeconds)
{
    m_StepContacts.clear();
    if (!(deltaSeconds > 0.0f) || !std::isfinite(deltaSeconds))
        return;
    m_Impl->SyncBeforeStep(deltaSeconds);
    m_Impl->simulation.stepSimulation(deltaSeconds, 0, deltaSeconds);
    m_Impl->WriteBack();
    m_Impl->FindContacts(m_StepContacts);
}

void PhysicsWorld::AddCollider(Collider& collider)
{
    if (m_Impl->colliders.contains(&collider))
        return;
    auto record = std::make_unique<ColliderRecord>();
    record->collider = &collider;
    record->id = m_Impl->nextColliderId++;
    ColliderRecord& added = *record;
    collider.m_Record = record.get();
    m_Impl->colliders.emplace(&collider, std::move(record));
    m_Impl->colliderOrder.push_back(&added);
    m_Impl->AttachCollider(added);
}

void PhysicsWorld::RemoveCollider(Collider& collider)
{
    const auto found = m_Impl->colliders.find(&collider);
    if (found == m_Impl->colliders.end())
        return;
    m_Impl->DetachCollider(*found->second);
    std::erase(m_Impl->colliderOrder, found->second.get());
    collider.m_Record = nullptr;
    m_Impl->colliders.erase(found);
}

void PhysicsWorld::MoveColliderInHierarchy(Collider& collider)
{
    auto* record = static_cast<ColliderRecord*>(collider.m_Record);
    if (record == nullptr || m_Impl->BodyFor(*record) == record->body)
        return;
    // Out from under its body, or in below another one: it goes where it now belongs, and what it touches it
    // still touches. Off a body it has been moving, and is taken as moving on.
    if (record->body != nullptr)
        collider.m_Moved = true;
    m_Impl->DetachCollider(*record, true);
    m_Impl->AttachCollider(*record);
}

void PhysicsWorld::AddBody(PhysicsBody& body)
{
    if (m_Impl->bodies.contains(&body))
        return;
    auto record = std::make_unique<BodyRecord>();
    record->body = &body;
    BodyRecord& added = *record;
    body.m_Record = record.get();
    m_Impl->bodies.emplace(&body, std::move(record));
    m_Impl->bodyOrder.push_back(&added);

    // The colliders below it that have no nearer body become its parts.
    std::vector<Collider*> below;
    body.Owner().GetComponentsInChildren<Collider>(below);
    for (Collider* collider : below)
    {
        const auto found = m_Impl->colliders.find(collider);
        if (found == m_Impl->colliders.end() || collider->Owner().GetComponentInParent<PhysicsBody>() != &body)
            continue;
        m_Impl->DetachCollider(*found->second);
        if (found->second->trigger || collider->shape == ColliderShape::Mesh)
        {
            m_Impl->AttachCollider(*found->second);
            continue;
        }
        found->second->body = &added;
        found->second->pose = ReadPose(collider->GetTransform());
        m_Impl->BuildShape(*found->second, found->second->pose);
        added.parts.push_back(found->second.get());
    }
    m_Impl->RebuildBody(added);
    for (JointRecord* joint : m_Impl->jointOrder)
        joint->dirty = true;
}

void PhysicsWorld::RemoveBody(PhysicsBody& body)
{
    const auto found = m_Impl->bodies.find(&body);
    if (found == m_Impl->bodies.end())
        return;
    BodyRecord& record = *found->second;
    m_Impl->RemoveBodyFromWorld(record);
    // Its parts stay behind as colliders of their own.
    const std::vector<ColliderRecord*> parts = std::move(record.parts);
    record.parts.clear();
    for (ColliderRecord* part : parts)
    {
        part->body = nullptr;
        part->childIndex = -1;
        m_Impl->ForgetPairs(*part->collider);
    }
    std::erase(m_Impl->bodyOrder, &record);
    body.m_Record = nullptr;
    for (JointRecord* joint : m_Impl->jointOrder)
    {
        if (joint->bodyA == &record || joint->bodyB == &record)
        {
            joint->bodyA = nullptr;
            joint->bodyB = nullptr;
        }
    }
    m_Impl->bodies.erase(found);
    for (ColliderRecord* part : parts)
        m_Impl->AttachCollider(*part);
}

void PhysicsWorld::AddJoint(ConeTwistJoint& joint)
{
    if (m_Impl->joints.contains(&joint))
        return;
    auto record = std::make_unique<JointRecord>();
    record->joint = &joint;
    joint.m_Record = record.get();
    m_Impl->jointOrder.push_back(record.get());
    m_Impl->joints.emplace(&joint, std::move(record));
}

void PhysicsWorld::RemoveJoint(ConeTwistJoint& joint)
{
    const auto found = m_Impl->joints.find(&joint);
    if (found == m_Impl->joints.end())
        return;
    if (found->second->constraint)
        m_Impl->simulation.removeConstraint(found->second->constraint.get());
    std::erase(m_Impl->jointOrder, found->second.get());
    joint.m_Record = nullptr;
    m_Impl->joints.erase(found);
}

void PhysicsWorld::RebuildJoint(ConeTwistJoint& joint)
{
    if (auto* record = static_cast<JointRecord*>(joint.m_Record))
        record->dirty = true;
}

void PhysicsWorld::RefreshBodyKind(PhysicsBody& body)
{
    if (auto* record = static_cast<BodyRecord*>(body.m_Record))
        m_Impl->RebuildBody(*record);
}

void PhysicsWorld::RefreshBodyMass(PhysicsBody& body)
{
    if (auto* record = static_cast<BodyRecord*>(body.m_Record))
        m_Impl->RebuildBody(*record);
}

void PhysicsWorld::RefreshBodyGravity(PhysicsBody& body)
{
    auto* record = static_cast<BodyRecord*>(body.m_Record);
    if (record == nullptr || !record->rigid)
        return;
    btRigidBody& rigid = *record->rigid;
    if (body.UseGravity())
    {
        rigid.setFlags(rigid.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
        rigid.setGravity(ToBullet(m_Gravity));
    }
    else
    {
        rigid.setFlags(rigid.getFlags() | BT_DISABLE_WORLD_GRAVITY);
        rigid.setGravity(btVector3(0, 0, 0));
    }
}

void PhysicsWorld::RefreshBodyCollisionDetection(PhysicsBody& body)
{
    auto* record = static_cast<BodyRecord*>(body.m_Record);
    if (record == nullptr || !record->rigid)
        return;
    if (body.GetCollisionDetection() == CollisionDetection::Discrete || record->parts.empty())
    {
        record->rigid->setCcdMotionThreshold(0.0f);
        return;
    }
    // Swept when it moves more than half its smallest size in a step, with a sphere well inside it.
    btVector3 min;
    btVector3 max;
    record->rigid->getCollisionShape()->getAabb(btTransform::getIdentity(), min, max);
    const btVector3 extent = (max - min) * 0.5f;
    const float smallest = std::max(std::min({extent.x(), extent.y(), extent.z()}), MinShapeSize);
    record->rigid->setCcdMotionThreshold(smallest * 0.5f);
    record->rigid->setCcdSweptSphereRadius(smallest * 0.8f);
}

void PhysicsWorld::SetBodyVelocity(PhysicsBody& body, const Vector3& velocity, const Vector3* angularDegrees)
{
    auto* record = static_cast<BodyRecord*>(body.m_Record);
    if (record == nullptr || body.IsKinematic())
        return;
    if (angularDegrees != nullptr)
        record->rigid->setAngularVelocity(ToBullet(*angularDegrees * Deg2Rad));
    else
        record->rigid->setLinearVelocity(ToBullet(velocity));
    record->rigid->activate(true);
}

void PhysicsWorld::AddBodyForce(PhysicsBody& body, const Vector3& force, ForceMode mode, bool torque)
{
    auto* record = static_cast<BodyRecord*>(body.m_Record);
    if (record == nullptr || body.IsKinematic())
        return;
    btRigidBody& rigid = *record->rigid;
    btVector3 amount = ToBullet(force);
    if (torque)
    {
        // About the body's own axes, in the world for the physics: as its transform has them, unless that shows it
        // between steps.
        const Transform& transform = body.GetTransform();
        const bool shown = record->shown && transform.ChangeStamp() == record->shownStamp;
        const Quaternion rotation = shown ? record->written.rotation : transform.Rotation();
        amount = ToBullet(rotation * force);
    }
    switch (mode)
    {
    case ForceMode::Force:
        torque ? rigid.applyTorque(amount) : rigid.applyCentralForce(amount);
        break;
    case ForceMode::Impulse:
        torque ? rigid.applyTorqueImpulse(amount) : rigid.applyCentralImpulse(amount);
        break;
    case ForceMode::VelocityChange:
        if (torque)
            rigid.setAngularVelocity(rigid.getAngularVelocity() + amount * Deg2Rad);
        else
            rigid.setLinearVelocity(rigid.getLinearVelocity() + amount);
        break;
    }
    rigid.activate(true);
}

void PhysicsWorld::MoveBody(PhysicsBody& body, const Vector3* position, const Quaternion* rotation)
{
    auto* record = static_cast<BodyRecord*>(body.m_Record);
    if (record == nullptr)
        return;
    if (body.IsKinematic())
    {
        if (position != nullptr)
            record->targetPosition = *position;
        if (rotation != nullptr)
            record->targetRotation = Normalize(*rotation);
        return;
    }
    Transform& transform = body.GetTransform();
    if (position != nullptr)
        transform.SetPosition(*position);
    if (rotation != nullptr)
        transform.SetRotation(Normalize(*rotation));
    const Pose pose = ReadPose(transform, record->stamp);
    record->rigid->setWorldTransform(m_Impl->ObjectToBody(*record, pose));
    record->rigid->setInterpolationWorldTransform(record->rigid->getWorldTransform());
    record->rigid->activate(true);
    record->written = pose;
    record->fromPosition = pose.position;
    record->fromRotation = pose.rotation;
    // Placed where it is shown: nothing is put back over it.
    record->shown = false;
    if (record->rigid->getBroadphaseHandle() != nullptr)
        m_Impl->simulation.updateSingleAabb(record->rigid.get());
}

Vector3 PhysicsWorld::BodyVelocity(const PhysicsBody& body, bool angular) const
{
    const auto* record = static_cast<const BodyRecord*>(body.m_Record);
    if (record == nullptr || !record->rigid)
        return Vector3(0.0f);
    return angular ? FromBullet(record->rigid->getAngularVelocity()) * Rad2Deg
                   : FromBullet(record->rigid->getLinearVelocity());
}

Vector3 PhysicsWorld::BodyPosition(const PhysicsBody& body) const
{
    const auto* record = static_cast<const BodyRecord*>(body.m_Record);
    if (record == nullptr || !record->rigid)
        return body.GetTransform().Position();
    if (record->targetPosition)
        return *record->targetPosition;
    return FromBullet((record->rigid->getWorldTransform() * record->massFrame.inverse()).getOrigin());
}

Quaternion PhysicsWorld::BodyRotation(const PhysicsBody& body) const
{
    const auto* record = static_cast<const BodyRecord*>(body.m_Record);
    if (record == nullptr || !record->rigid)
        return body.GetTransform().Rotation();
    if (record->targetRotation)
        return *record->targetRotation;
    return FromBullet((record->rigid->getWorldTransform() * record->massFrame.inverse()).getRotation());
}

namespace
{

// The part of a cast that lies inside the physics' bounds, where anything can be met: an unbounded cast stops
// where it leaves them. False when the cast misses them.
[[nodiscard]] bool ClipToBounds(const btBroadphaseInterface& broadphase, const Vector3& origin, const Vector3& direction,
                                float grow, float& length)
{
    btVector3 min;
    btVector3 max;
    broadphase.getBroadphaseAabb(min, max);
    if (!(min.x() <= max.x()))
        return false;
    float enter = 0.0f;
    float leave = length;
    for (int axis = 0; axis < 3; ++axis)
    {
        const float low = min[axis] - grow - 1.0f;
        const float high = max[axis] + grow + 1.0f;
        if (std::abs(direction[axis]) < 1e-12f)
        {
            if (origin[axis] < low || origin[axis] > high)
                return false;
            continue;
        }
        float t0 = (low - origin[axis]) / direction[axis];
        float t1 = (high - origin[axis]) / direction[axis];
        if (t0 > t1)
            std::swap(t0, t1);
        enter = std::max(enter, t0);
        leave = std::min(leave, t1);
        if (enter > leave)
            return false;
    }
    length = leave;
    return length > 0.0f;
}

// Whether a cast may see a collider: a solid on a layer of the mask.
[[nodiscard]] bool Visible(const ColliderRecord* record, LayerMask layers)
{
    return record != nullptr && !record->trigger && (LayerBit(record->collider->Layer()) & layers) != 0;
}

[[nodiscard]] bool CastArguments(const Vector3& origin, const Vector3& direction, float maxDistance, Vector3& unit)
{
    if (!IsFinite(origin) || !IsFinite(direction) || std::isnan(maxDistance) || maxDistance < 0.0f)
        return false;
    const float length = Magnitude(direction);
    if (!(length > 1e-12f) || !std::isfinite(length))
        return false;
    unit = direction / length;
    return true;
}

// Asks the physics only about objects that may hold a collider the cast can see.
[[nodiscard]] bool MayHold(const btCollisionObject* object)
{
    return object != nullptr &&
           (object->getUserIndex() == StandaloneCollider || object->getUserIndex() == BodyObject);
}

struct NearestRay final : btCollisionWorld::RayResultCallback
{
    NearestRay(const PhysicsWorld::Impl& impl, LayerMask layers)
        : m_Impl(impl)
        , m_Layers(layers)
    {
    }

    bool needsCollision(btBroadphaseProxy* proxy) const override
    {
        return MayHold(static_cast<const btCollisionObject*>(proxy->m_clientObject));
    }

    btScalar addSingleResult(btCollisionWorld::LocalRayResult& result, bool normalInWorldSpace) override
    {
        const int child = result.m_localShapeInfo != nullptr ? result.m_localShapeInfo->m_triangleIndex : -1;
        ColliderRecord* record = m_Impl.ColliderOf(result.m_collisionObject, child);
        if (!Visible(record, m_Layers) || result.m_hitFraction > m_closestHitFraction)
            return m_closestHitFraction;
        m_closestHitFraction = result.m_hitFraction;
        m_collisionObject = result.m_collisionObject;
        m_Record = record;
        m_Normal = normalInWorldSpace ? result.m_hitNormalLocal
                                      : result.m_collisionObject->getWorldTransform().getBasis() *
                                            result.m_hitNormalLocal;
        return m_closestHitFraction;
    }

    const PhysicsWorld::Impl& m_Impl;
    LayerMask m_Layers;
    ColliderRecord* m_Record = nullptr;
    btVector3 m_Normal{0, 0, 0};
};

// Gathers every collider a swept sphere meets, the nearest meeting of each.
struct SweepAll final : btCollisionWorld::ConvexResultCallback
{
    SweepAll(const PhysicsWorld::Impl& impl, LayerMask layers, std::vector<std::pair<ColliderRecord*, btScalar>>& met,
             std::vector<std::pair<btVector3, btVector3>>& where)
        : m_Impl(impl)
        , m_Layers(layers)
        , m_Met(met)
        , m_Where(where)
    {
    }

    bool needsCollision(btBroadphaseProxy* proxy) const override
    {
        return MayHold(static_cast<const btCollisionObject*>(proxy->m_clientObject));
    }

    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& result, bool normalInWorldSpace) override
    {
        const int child = result.m_localShapeInfo != nullptr ? result.m_localShapeInfo->m_triangleIndex : -1;
        ColliderRecord* record = m_Impl.ColliderOf(result.m_hitCollisionObject, child);
        if (!Visible(record, m_Layers))
            return m_closestHitFraction;
        const btVector3 normal = normalInWorldSpace ? result.m_hitNormalLocal
                                                    : result.m_hitCollisionObject->getWorldTransform().getBasis() *
                                                          result.m_hitNormalLocal;
        for (std::size_t i = 0; i < m_Met.size(); ++i)
        {
            if (m_Met[i].first != record)
                continue;
            if (result.m_hitFraction < m_Met[i].second)
            {
                m_Met[i].second = result.m_hitFraction;
                m_Where[i] = {result.m_hitPointLocal, normal};
            }
            return m_closestHitFraction;
        }
        m_Met.emplace_back(record, result.m_hitFraction);
        m_Where.emplace_back(result.m_hitPointLocal, normal);
        // Every meeting counts, not only the nearest: the whole length stays open.
        return m_closestHitFraction;
    }

    const PhysicsWorld::Impl& m_Impl;
    LayerMask m_Layers;
    std::vector<std::pair<ColliderRecord*, btScalar>>& m_Met;
    std::vector<std::pair<btVector3, btVector3>>& m_Where;
};

// Gathers every collider that touches a shape standing still, each once, in the order found.
struct Touching final : btCollisionWorld::ContactResultCallback
{
    Touching(const PhysicsWorld::Impl& impl, LayerMask layers, std::vector<Collider*>& found)
        : m_Impl(impl)
        , m_Layers(layers)
        , m_Found(found)
    {
    }

    bool needsCollision(btBroadphaseProxy* proxy) const override
    {
        return MayHold(static_cast<const btCollisionObject*>(proxy->m_clientObject));
    }

    btScalar addSingleResult(btManifoldPoint& point, const btCollisionObjectWrapper* wrapper0, int partId0, int index0,
                             const btCollisionObjectWrapper* wrapper1, int partId1, int index1) override
    {
        (void)partId0;
        (void)partId1;
        // The query's own shape is one side; the other side is what it touches.
        const bool queryFirst = wrapper0->getCollisionObject()->getUserIndex() == QueryShape;
        const btCollisionObject* other = queryFirst ? wrapper1->getCollisionObject() : wrapper0->getCollisionObject();
        ColliderRecord* record = m_Impl.ColliderOf(other, queryFirst ? index1 : index0);
        if (point.getDistance() > 0.0f || !Visible(record, m_Layers))
            return 0.0f;
        if (std::find(m_Found.begin(), m_Found.end(), record->collider) == m_Found.end())
            m_Found.push_back(record->collider);
        return 0.0f;
    }

    const PhysicsWorld::Impl& m_Impl;
    LayerMask m_Layers;
    std::vector<Collider*>& m_Found;
};

} // namespace

std::optional<RayHit> PhysicsWorld::CastRay(const Vector3& origin, const Vector3& direction, float maxDistance,
                                            LayerMask layers) const
{
    Vector3 unit;
    if (!CastArguments(origin, direction, maxDistance, unit))
        return std::nullopt;
    float length = maxDistance;
    if (!ClipToBounds(m_Impl->broadphase, origin, unit, 0.0f, length))
        return std::nullopt;
    const btVector3 from = ToBullet(origin);
    const btVector3 to = ToBullet(origin + unit * length);
    NearestRay nearest(*m_Impl, layers);
    m_Impl->simulation.rayTest(from, to, nearest);
    if (nearest.m_Record == nullptr)
        return std::nullopt;
    RayHit hit;
    hit.distance = nearest.m_closestHitFraction * length;
    hit.point = origin + unit * hit.distance;
    hit.normal = Normalize(FromBullet(nearest.m_Normal));
    hit.collider = nearest.m_Record->collider;
    return hit;
}

std::vector<RayHit> PhysicsWorld::CastSphereAll(const Vector3& origin, float radius, const Vector3& direction,
                                                float maxDistance, LayerMask layers) const
{
    std::vector<RayHit> hits;
    Vector3 unit;
    if (!CastArguments(origin, direction, maxDistance, unit) || !std::isfinite(radius) || radius < 0.0f)
        return hits;
    const float sphereRadius = std::max(radius, MinShapeSize);

    // What the sphere overlaps where it starts is met at once.
    const std::vector<Collider*> overlapped = FindInSphere(origin, sphereRadius, layers);
    for (Collider* collider : overlapped)
        hits.push_back({origin, -unit, 0.0f, collider});

    float length = maxDistance;
    if (ClipToBounds(m_Impl->broadphase, origin, unit, sphereRadius, length))
    {
        btSphereShape sphere(sphereRadius);
        const btTransform from(btQuaternion::getIdentity(), ToBullet(origin));
        const btTransform to(btQuaternion::getIdentity(), ToBullet(origin + unit * length));
        std::vector<std::pair<ColliderRecord*, btScalar>> met;
        std::vector<std::pair<btVector3, btVector3>> where;
        SweepAll sweep(*m_Impl, layers, met, where);
        m_Impl->simulation.convexSweepTest(&sphere, from, to, sweep);
        for (std::size_t i = 0; i < met.size(); ++i)
        {
            if (std::find(overlapped.begin(), overlapped.end(), met[i].first->collider) != overlapped.end())
                continue;
            RayHit hit;
            hit.distance = met[i].second * length;
            hit.point = FromBullet(where[i].first);
            hit.normal = Normalize(FromBullet(where[i].second));
            hit.collider = met[i].first->collider;
            hits.push_back(hit);
        }
    }
    std::stable_sort(hits.begin(), hits.end(),
                     [](const RayHit& a, const RayHit& b) { return a.distance < b.distance; });
    return hits;
}

std::optional<RayHit> PhysicsWorld::CastSphere(const Vector3& origin, float radius, const Vector3& direction,
                                               float maxDistance, LayerMask layers) const
{
    std::vector<RayHit> hits = CastSphereAll(origin, radius, direction, maxDistance, layers);
    if (hits.empty())
        return std::nullopt;
    return hits.front();
}

std::vector<Collider*> PhysicsWorld::FindInSphere(const Vector3& center, float radius, LayerMask layers) const
{
    std::vector<Collider*> found;
    if (!IsFinite(center) || !std::isfinite(radius) || radius < 0.0f)
        return found;
    btSphereShape sphere(std::max(radius, MinShapeSize));
    btCollisionObject probe;
    probe.setCollisionShape(&sphere);
    probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBullet(center)));
    probe.setUserIndex(QueryShape);
    Touching touching(*m_Impl, layers, found);
    m_Impl->simulation.contactTest(&probe, touching);
    return found;
}

} // namespace engine
