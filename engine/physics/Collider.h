#pragma once

#include "engine/math/Bounds.h"
#include "engine/math/Math.h"
#include "engine/object/Component.h"
#include "engine/serial/EnumNames.h"

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace engine
{

template <typename T>
class FieldTable;
class Mesh;
class PhysicsBody;
class PhysicsWorld;

enum class ColliderShape : std::uint8_t
{
    Box, // size: the edges
    Sphere, // radius
    Capsule, // radius and height (end to end), along axis
    Mesh, // the triangles of mesh; for level geometry, never part of a moving body
};

enum class ColliderAxis : std::uint8_t
{
    X,
    Y,
    Z,
};

/// A solid (or, as a trigger, a volume that only notices what enters it) that its object takes up in its world's
/// physics. Its shape sits at center in the object's space and grows with the object's scale. Enabled, it is in
/// the physics; disabled or inactive, nothing touches or finds it. A collider on a dynamic or kinematic body's
/// object, or below it with no nearer body, is part of that body and moves with it (triggers and mesh colliders
/// stay on their own); any other collider follows its object's transform at every physics step. Moved to another
/// parent, it leaves its body or joins another as its new place says.
/// Changes to the fields below take effect at the next physics step; casts see colliders as they stood at the
/// last step.
class Collider final : public Component
{
    ENGINE_TYPE(Collider)

public:
    ColliderShape shape = ColliderShape::Box;
    Vector3 center{0.0f};
    Vector3 size{1.0f}; // metres, each at least 0
    float radius = 0.5f; // metres, at least 0
    float height = 2.0f; // metres, at least 0
    ColliderAxis axis = ColliderAxis::Y;
    std::shared_ptr<Mesh> mesh;
    bool trigger = false;

    static void DeclareFields(FieldTable<Collider>& fields);

    void OnEnabled() override;
    void OnDisabled() override;
    void OnParentChanged(const ParentChange& change) override;

    // Its object's layer and tag, as queries and callbacks see them.
    [[nodiscard]] int Layer() const;
    [[nodiscard]] std::string_view Tag() const;
    // The box in world space around the whole shape, as its transform places it now.
    [[nodiscard]] Bounds WorldBounds() const;
    [[nodiscard]] Vector3 WorldCenter() const { return WorldBounds().Center(); }
    // The point of the shape nearest to point: point itself when it is inside (a mesh has no inside).
    [[nodiscard]] Vector3 NearestPoint(const Vector3& point) const;
    // The body it is part of, if it is part of one.
    [[nodiscard]] PhysicsBody* AttachedBody() const;
    // The surface of the shape as triangles in world space (a sphere or capsule as a faceted one), appended to
    // the lists; for the content tools. Each triangle's corners run clockwise seen from outside.
    void AppendWorldTriangles(std::vector<Vector3>& vertices, std::vector<int>& indices) const;

private:
    friend class PhysicsWorld;

    [[nodiscard]] PhysicsWorld* World() const;

    void* m_Record = nullptr; // the physics world's record of it while it is in the world
    bool m_Moved = false; // it has moved while in the physics: it is taken as moving from then on
};

template <>
struct EnumNames<ColliderShape>
{
    static constexpr EnumName<ColliderShape> entries[] = {
        {ColliderShape::Box, "Box"},
        {ColliderShape::Sphere, "Sphere"},
        {ColliderShape::Capsule, "Capsule"},
        {ColliderShape::Mesh, "Mesh"},
    };
};

template <>
struct EnumNames<ColliderAxis>
{
    static constexpr EnumName<ColliderAxis> entries[] = {
        {ColliderAxis::X, "X"},
        {ColliderAxis::Y, "Y"},
        {ColliderAxis::Z, "Z"},
    };
};

} // namespace engine
