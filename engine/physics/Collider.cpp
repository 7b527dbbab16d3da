/*
 * Turns a collider's fields and its object's transform into world-space bounds, nearest points and
 * triangles, worked out anew on each call. Spheres and capsules take their measures from
 * SphereRadius and CapsuleOf, so all three queries apply scale alike, while boxes and meshes go
 * through the full transform. The component callbacks only report to the PhysicsWorld, and do
 * nothing when World finds none. AttachedBody applies the rules for which body, if any, the
 * collider belongs to.
 */
#include "engine/physics/Collider.h"

#include "engine/content/Mesh.h"
#include "engine/object/GameObject.h"
#include "engine/object/Scene.h"
#include "engine/object/Transform.h"
#include "engine/object/World.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/serial/FieldTable.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace engine
{

namespace
{

// The capsule's two end-sphere centres and its radius, in world space.
struct WorldCapsule
{
    Vector3 a;
    Vector3 b;
    float radius;
};

[[nodiscard]] Vector3 AxisVector(ColliderAxis axis)
{
    return axis == ColliderAxis::X ? Right() : (axis == ColliderAxis::Y ? Up() : Forward());
}

[[nodiscard]] WorldCapsule CapsuleOf(const Collider& collider)
{
    const Transform& transform = collider.GetTransform();
    // Mirrored objects have negative scale; lengths need its absolute value.
    const Vector3 scale = glm::abs(transform.LossyScale());
    // The enum order X, Y, Z doubles as the component index into scale.
    const int along = static_cast<int>(collider.axis);
    // The larger of the two scales across the axis is used, so the cross-section stays round.
    // Along Y with scale (1, 2, 3), a radius of 0.5 becomes 1.5.
    const float acrossScale = along == 0 ? std::max(scale.y, scale.z)
                                         : (along == 1 ? std::max(scale.x, scale.z) : std::max(scale.x, scale.y));
    const float radius = std::abs(collider.radius) * acrossScale;
    // Height includes both caps, so the radius comes off each half: height 2 and radius 0.5 at
    // scale 1 give 0.5. A height below the diameter gives 0, and the capsule becomes a sphere.
    const float half = std::max(std::abs(collider.height) * scale[along] * 0.5f - radius, 0.0f);
    const Vector3 centre = transform.TransformPoint(collider.center);
    const Vector3 axis = Normalize(transform.Rotation() * AxisVector(collider.axis));
    // The first point is the end on the negative side of the axis; AppendWorldTriangles relies on
    // this for its low and high ends.
    return {centre - axis * half, centre + axis * half, radius};
}

[[nodiscard]] float SphereRadius(const Collider& collider)
{
    // The largest scale wins, so a sphere stays a sphere under uneven scale: radius 0.5 at (1, 2,
    // 3) becomes 1.5.
    const Vector3 scale = glm::abs(collider.GetTransform().LossyScale());
    return std::abs(collider.radius) * std::max({scale.x, scale.y, scale.z});
}

[[nodiscard]] Vector3 NearestOnSegment(const Vector3& a, const Vector3& b, const Vector3& point)
{
    const Vector3 ab = b - a;
    const float lengthSquared = Dot(ab, ab);
    // A capsule shrunk to a sphere has both ends at one point; this avoids dividing by zero.
    if (lengthSquared <= 0.0f)
        return a;
    // The fraction along the segment is clamped to its ends. From (0, 0, 0) to (0, 2, 0), the
    // point (1, 3, 0) gives 6 / 4, clamped to 1, which is the far end.
    return a + ab * Clamp01(Dot(point - a, ab) / lengthSquared);
}

// The point of triangle abc nearest to p (by regions of the triangle's plane).
[[nodiscard]] Vector3 NearestOnTriangle(const Vector3& p, const Vector3& a, const Vector3& b, const Vector3& c)
{
    const Vector3 ab = b - a;
    const Vector3 ac = c - a;
    const Vector3 ap = p - a;
    // These dot products, and the same ones taken from b and c, say how far p lies along ab and
    // ac. Corners and edges are ruled out one after another, so the last return is reached only
    // when p projects inside the triangle.
    const float d1 = Dot(ab, ap);
    const float d2 = Dot(ac, ap);
    if (d1 <= 0.0f && d2 <= 0.0f)
        return a;
    const Vector3 bp = p - b;
    const float d3 = Dot(ab, bp);
    const float d4 = Dot(ac, bp);
    if (d3 >= 0.0f && d4 <= d3)
        return b;
    // vc is the unscaled weight of c; at or below zero, p lies on or beyond edge ab. The fraction
    // along the edge comes from d1 and d3: with ab of length 1, d1 = 0.25 and d3 = -0.75 give a
    // quarter of the way.
    const float vc = d1 * d4 - d3 * d2;
    if (vc <= 0.0f && d1 >= 0.0f && d3 <= 0.0f)
        return a + ab * (d1 / (d1 - d3));
    const Vector3 cp = p - c;
    const float d5 = Dot(ab, cp);
    const float d6 = Dot(ac, cp);
    if (d6 >= 0.0f && d5 <= d6)
        return c;
    const float vb = d5 * d2 - d1 * d6;
    if (vb <= 0.0f && d2 >= 0.0f && d6 <= 0.0f)
        return a + ac * (d2 / (d2 - d6));
    const float va = d3 * d6 - d5 * d4;
    // d4 - d3 measures p along bc from b, and d5 - d6 measures it back from c, so their share of
    // the sum is the fraction along the edge.
    if (va <= 0.0f && (d4 - d3) >= 0.0f && (d5 - d6) >= 0.0f)
        return b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6)));
    // Dividing by the sum makes the weights add up to 1. For a (0, 0, 0), b (1, 0, 0), c (0, 1, 0)
    // and p (0.25, 0.25, 1) they are 0.5, 0.25 and 0.25, giving (0.25, 0.25, 0).
    const float denominator = 1.0f / (va + vb + vc);
    return a + ab * (vb * denominator) + ac * (vc * denominator);
}

} // namespace

void Collider::DeclareFields(FieldTable<Collider>& fields)
{
    fields.Add("shape", &Collider::shape);
    fields.Add("center", &Collider::center);
    // Size has no lower bound here; the geometry code takes its absolute value.
    fields.Add("size", &Collider::size);
    fields.Add("radius", &Collider::radius).AtLeast(0.0f);
    fields.Add("height", &Collider::height).AtLeast(0.0f);
    fields.Add("axis", &Collider::axis);
    fields.Add("mesh", &Collider::mesh);
    fields.Add("trigger", &Collider::trigger);
}

PhysicsWorld* Collider::World() const
{
    // Null without a scene or without a physics system in its world, so callers must test the
    // result.
    Scene* scene = GetScene();
    return scene != nullptr ? scene->GetWorld().System<PhysicsWorld>() : nullptr;
}

void Collider::OnEnabled()
{
    if (PhysicsWorld* world = World())
        world->AddCollider(*this);
}

void Collider::OnDisabled()
{
    if (PhysicsWorld* world = World())
        world->RemoveCollider(*this);
}

void Collider::OnParentChanged(const ParentChange& change)
{
    (void)change;
    // AttachedBody searches through the parents, so its answer can change with this move.
    if (PhysicsWorld* world = World())
        world->MoveColliderInHierarchy(*this);
}

int Collider::Layer() const
{
    return Owner().Layer();
}

std::string_view Collider::Tag() const
{
    return Owner().Tag();
}

PhysicsBody* Collider::AttachedBody() const
{
    if (trigger || shape == ColliderShape::Mesh || !IsActiveAndEnabled())
        return nullptr;
    // The one body found decides: if it is inactive or disabled the result is null, and no body
    // further up is tried.
    PhysicsBody* body = Owner().GetComponentInParent<PhysicsBody>();
    return body != nullptr && body->IsActiveAndEnabled() ? body : nullptr;
}

Bounds Collider::WorldBounds() const
{
    const Transform& transform = GetTransform();
    switch (shape)
    {
    case ColliderShape::Sphere:
    {
        const float r = SphereRadius(*this);
        // Bounds takes the full edge length, hence twice the radius.
        return Bounds(transform.TransformPoint(center), Vector3(2.0f * r));
    }
    case ColliderShape::Capsule:
    {
        const WorldCapsule capsule = CapsuleOf(*this);
        // The box around both end spheres also encloses the straight part between them.
        Bounds bounds = Bounds::FromMinMax(capsule.a - Vector3(capsule.radius), capsule.a + Vector3(capsule.radius));
        bounds.Encapsulate(Bounds::FromMinMax(capsule.b - Vector3(capsule.radius), capsule.b + Vector3(capsule.radius)));
        return bounds;
    }
    case ColliderShape::Box:
    case ColliderShape::Mesh:
        break;
    }
    Vector3 min = center - glm::abs(size) * 0.5f;
    Vector3 max = center + glm::abs(size) * 0.5f;
    if (shape == ColliderShape::Mesh)
    {
        // Without a mesh the bounds shrink to a single point at the object's position.
        if (!mesh)
            return Bounds(transform.Position(), Vector3(0.0f));
        min = mesh->LocalBounds().Min() + center;
        max = mesh->LocalBounds().Max() + center;
    }
    // Under rotation any corner can become the outermost, so all eight are transformed. A unit box
    // turned 45 degrees about Y becomes about 1.41 wide. For a mesh this encloses its turned local
    // box, which can be larger than the mesh itself.
    const std::array<Vector3, 8> corners{
        Vector3(min.x, min.y, min.z), Vector3(max.x, min.y, min.z), Vector3(min.x, max.y, min.z),
        Vector3(max.x, max.y, min.z), Vector3(min.x, min.y, max.z), Vector3(max.x, min.y, max.z),
        Vector3(min.x, max.y, max.z), Vector3(max.x, max.y, max.z),
    };
    const Vector3 first = transform.TransformPoint(corners[0]);
    // Starting from a real corner keeps unrelated points, such as the origin, out of the result.
    Bounds bounds = Bounds::FromMinMax(first, first);
    for (const Vector3& corner : corners)
        bounds.Encapsulate(transform.TransformPoint(corner));
    return bounds;
}

Vector3 Collider::NearestPoint(const Vector3& point) const
{
    const Transform& transform = GetTransform();
    switch (shape)
    {
    case ColliderShape::Box:
    {
        // In the box's own space, scale included: clamp to the box, and back.
        const Vector3 local = transform.InverseTransformPoint(point) - center;
        const Vector3 half = glm::abs(size) * 0.5f;
        // Each axis is clamped by itself, and an inside point comes back as it was, up to
        // rounding. A unit box at the origin with scale 2 takes (3, 0.5, 0) to local (1.5, 0.25,
        // 0), clamps it to (0.5, 0.25, 0) and returns (1, 0.5, 0).
        return transform.TransformPoint(glm::clamp(local, -half, half) + center);
    }
    case ColliderShape::Sphere:
    {
        const Vector3 centre = transform.TransformPoint(center);
        const float r = SphereRadius(*this);
        const Vector3 offset = point - centre;
        const float distance = Magnitude(offset);
        // A point at the centre has distance 0 and counts as inside, so the division never sees
        // zero.
        return distance <= r ? point : centre + offset * (r / distance);
    }
    case ColliderShape::Capsule:
    {
        const WorldCapsule capsule = CapsuleOf(*this);
        // From the nearest point of the spine on, the capsule is handled like a sphere.
        const Vector3 spine = NearestOnSegment(capsule.a, capsule.b, point);
        const Vector3 offset = point - spine;
        const float distance = Magnitude(offset);
        return distance <= capsule.radius ? point : spine + offset * (capsule.radius / distance);
    }
    case ColliderShape::Mesh:
        break;
    }
    if (!mesh || mesh->TriangleCount() == 0)
        return transform.Position();
    const Matrix4 toWorld = transform.LocalToWorldMatrix();
    const auto& positions = mesh->Positions();
    const auto& indices = mesh->Indices();
    Vector3 best = point;
    float bestDistance = std::numeric_limits<float>::infinity();
    // Stopping at t + 2 skips an incomplete triple at the end of the index list.
    for (std::size_t t = 0; t + 2 < indices.size(); t += 3)
    {
        // Corners go to world space before measuring, because uneven scale can change which
        // triangle is nearest.
        const Vector3 a = Vector3(toWorld * Vector4(positions[indices[t]] + center, 1.0f));
        const Vector3 b = Vector3(toWorld * Vector4(positions[indices[t + 1]] + center, 1.0f));
        const Vector3 c = Vector3(toWorld * Vector4(positions[indices[t + 2]] + center, 1.0f));
        const Vector3 candidate = NearestOnTriangle(point, a, b, c);
        // Squared distances order the same way as distances and spare a square root per triangle.
        const float distance = SqrMagnitude(candidate - point);
        if (distance < bestDistance)
        {
            bestDistance = distance;
            best = candidate;
        }
    }
    return best;
}

void Collider::AppendWorldTriangles(std::vector<Vector3>& vertices, std::vector<int>& indices) const
{
    const Transform& transform = GetTransform();
    // The lists may already hold other shapes; every index added below is offset by the vertices
    // present now.
    const int base = int(vertices.size());
    switch (shape)
    {
    case ColliderShape::Box:
    {
        const Vector3 half = glm::abs(size) * 0.5f;
        for (int corner = 0; corner < 8; ++corner)
        {
            // Corner 5 is bits 1 and 4, so it lies at +x, -y, +z.
            const Vector3 local((corner & 1) ? half.x : -half.x, (corner & 2) ? half.y : -half.y,
                                (corner & 4) ? half.z : -half.z);
            vertices.push_back(transform.TransformPoint(center + local));
        }
        // Corner bits: 1 is +x, 2 is +y, 4 is +z; two triangles a face.
        constexpr int Faces[12][3] = {{0, 2, 3}, {0, 3, 1}, {4, 5, 7}, {4, 7, 6}, {0, 4, 6}, {0, 6, 2},
                                      {1, 3, 7}, {1, 7, 5}, {0, 1, 5}, {0, 5, 4}, {2, 6, 7}, {2, 7, 3}};
        for (const auto& face : Faces)
            indices.insert(indices.end(), {base + face[0], base + face[1], base + face[2]});
        return;
    }
    case ColliderShape::Sphere:
    case ColliderShape::Capsule:
    {
        // Rings of a sphere from pole to pole; a capsule's halves are pulled apart along its axis.
        constexpr int Rings = 8;
        constexpr int Segments = 12;
        Vector3 axis = Up();
        float radius = SphereRadius(*this);
        Vector3 low = transform.TransformPoint(center);
        // For a sphere both hubs coincide; a capsule replaces them with its end centres.
        Vector3 high = low;
        if (shape == ColliderShape::Capsule)
        {
            const WorldCapsule capsule = CapsuleOf(*this);
            low = capsule.a;
            high = capsule.b;
            radius = capsule.radius;
            axis = transform.Rotation() * AxisVector(this->axis);
        }
        // The helper direction must not be nearly parallel to the axis, or the cross product would
        // shrink towards zero. An upright axis therefore uses Right.
        const Vector3 side = std::abs(axis.y) < 0.9f ? Normalize(Cross(axis, Up())) : Normalize(Cross(axis, Right()));
        const Vector3 other = Cross(axis, side);
        // The equator comes twice, once on each half, so that a capsule's straight side is a band of its own.
        constexpr int Rows = Rings + 2;
        for (int row = 0; row < Rows; ++row)
        {
            // Rows 0 to 4 belong to the high end and 5 to 9 to the low end. Rows 4 and 5 both get
            // polar angle Pi / 2, so on a sphere the band between them has no area.
            const bool upper = row <= Rings / 2;
            const float polar = Pi * float(upper ? row : row - 1) / float(Rings);
            const Vector3 hub = upper ? high : low;
            for (int segment = 0; segment < Segments; ++segment)
            {
                const float around = 2.0f * Pi * float(segment) / float(Segments);
                // Polar angle 0 points along the axis, so a pole row puts all its vertices at one
                // point, up to rounding, and one triangle of each quad there has no area.
                const Vector3 out = axis * std::cos(polar) +
                                    (side * std::cos(around) + other * std::sin(around)) * std::sin(polar);
                vertices.push_back(hub + out * radius);
            }
        }
        for (int row = 0; row + 1 < Rows; ++row)
        {
            for (int segment = 0; segment < Segments; ++segment)
            {
                const int a = base + row * Segments + segment;
                // The remainder closes the ring: in row 1, segment 11 with base 0, a is 23, b is
                // 12, c is 35 and d is 24.
                const int b = base + row * Segments + (segment + 1) % Segments;
                const int c = a + Segments;
                const int d = b + Segments;
                indices.insert(indices.end(), {a, d, b, a, c, d});
            }
        }
        return;
    }
    case ColliderShape::Mesh:
        break;
    }
    // Without a mesh nothing is appended and both lists stay as they were.
    if (!mesh)
        return;
    for (const Vector3& position : mesh->Positions())
        vertices.push_back(transform.TransformPoint(position + center));
    for (std::uint32_t index : mesh->Indices())
        indices.push_back(base + int(index));
}

} // namespace engine
