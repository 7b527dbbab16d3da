#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace engine
{

class GameObject;
class RectTransform;

enum class Space
{
    Self,
    World,
};

/// The pose of a GameObject and its place in the hierarchy. Part of its object (never created on its own).
/// Positions in metres, angles in degrees, rotations as unit quaternions; +Z is forward, +Y up, +X right.
///
/// The world pose is cached: a change to a local pose, or a move to another parent, marks the transform and
/// everything below it stale (stopping at what is stale already), and the next world read recomputes only the
/// stale part of its own parent chain. So a world read costs O(1) while nothing above it moved.
class Transform final
{
public:
    explicit Transform(GameObject& owner);
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    [[nodiscard]] GameObject& Owner() const { return *m_Owner; }
    // The object's rect transform (UI objects only), null for the rest; see RectTransform.
    [[nodiscard]] RectTransform* Rect() const { return m_Rect; }

    // Hierarchy
    [[nodiscard]] Transform* Parent() const;
    [[nodiscard]] std::size_t ChildCount() const;
    [[nodiscard]] Transform& Child(std::size_t index) const;
    // Moves this object under parent (null: a root of its scene), last among the new siblings. With
    // keepWorldPose the world position and rotation stay as they are. Refused (false, an error logged) when the
    // parent is this object or one of its descendants. The object moves to the parent's scene.
    // Once the move is complete (pose, scene and activation callbacks included), in this order: the previous
    // parent's OnChildrenChanged (Removed), OnParentChanged of this object and of every object below it (walk
    // order), then the new parent's OnChildrenChanged (Added).
    bool SetParent(Transform* parent, bool keepWorldPose = true);
    // O(1) once known; see detail::ChildList for what reordering costs.
    [[nodiscard]] std::size_t SiblingIndex() const;
    // Clamped to the sibling range. A change of place calls the parent's OnChildrenChanged (Reordered).
    void SetSiblingIndex(std::size_t index);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling();
    [[nodiscard]] bool IsChildOf(const Transform& ancestor) const;
    // The first direct child, in sibling order, whose name contains the text.
    [[nodiscard]] Transform* FindChildContaining(std::string_view nameSubstring) const;

    // Local pose, relative to the parent
    [[nodiscard]] const glm::vec3& LocalPosition() const { return m_LocalPosition; }
    void SetLocalPosition(const glm::vec3& position);
    [[nodiscard]] const glm::quat& LocalRotation() const { return m_LocalRotation; }
    void SetLocalRotation(const glm::quat& rotation);
    [[nodiscard]] const glm::vec3& LocalScale() const { return m_LocalScale; }
    void SetLocalScale(const glm::vec3& scale);
    [[nodiscard]] glm::vec3 LocalEulerAngles() const;
    void SetLocalEulerAngles(const glm::vec3& degrees);

    // World pose
    [[nodiscard]] glm::vec3 Position() const
    {
        EnsureWorld();
        return glm::vec3(m_LocalToWorld[3]);
    }
    void SetPosition(const glm::vec3& position);
    [[nodiscard]] glm::quat Rotation() const
    {
        EnsureWorld();
        return m_WorldRotation;
    }
    void SetRotation(const glm::quat& rotation);
    [[nodiscard]] glm::vec3 EulerAngles() const;
    void SetEulerAngles(const glm::vec3& degrees);
    // The world scale as a vector; exact only without rotated non-uniform scale in the parent chain.
    [[nodiscard]] glm::vec3 LossyScale() const
    {
        EnsureWorld();
        return m_LossyScale;
    }
    [[nodiscard]] glm::mat4 LocalToWorldMatrix() const
    {
        EnsureWorld();
        return m_LocalToWorld;
    }
    [[nodiscard]] glm::mat4 WorldToLocalMatrix() const;
    // A number that changes whenever the world pose may have changed: this transform's local pose, an ancestor's,
    // or its parent. Read it before the pose; an equal stamp later means the pose read then is still the pose.
    [[nodiscard]] std::uint64_t ChangeStamp() const { return m_ChangeStamp; }

    [[nodiscard]] glm::vec3 Forward() const;
    [[nodiscard]] glm::vec3 Right() const;
    [[nodiscard]] glm::vec3 Up() const;
    [[nodiscard]] glm::vec3 Left() const { return -Right(); }

    // Local point -> world point (position, rotation and scale).
    [[nodiscard]] glm::vec3 TransformPoint(const glm::vec3& point) const;
    [[nodiscard]] glm::vec3 InverseTransformPoint(const glm::vec3& point) const;
    // Local direction -> world direction (rotation only).
    [[nodiscard]] glm::vec3 TransformDirection(const glm::vec3& direction) const;
    [[nodiscard]] glm::vec3 InverseTransformDirection(const glm::vec3& direction) const;

    void Translate(const glm::vec3& translation, Space relativeTo = Space::Self);
    void Rotate(const glm::vec3& eulerDegrees, Space relativeTo = Space::Self);
    // Turns +Z towards the target point, keeping +Y as close to worldUp as it can.
    void LookAt(const glm::vec3& target, const glm::vec3& worldUp = glm::vec3(0.0f, 1.0f, 0.0f));

private:
    friend class GameObject;
    friend class RectTransform;
    friend class World;

    // Marks this transform and everything below it stale; what is stale already has a stale subtree.
    void InvalidateWorld();
    void EnsureWorld() const
    {
        if (m_WorldStale)
            RecomputeWorld();
    }
    void RecomputeWorld() const;
    // OnParentChanged to this object and everything below it.
    void SendParentChanged(GameObject* previousParent, GameObject* newParent);

    GameObject* m_Owner;
    RectTransform* m_Rect = nullptr; // set and cleared by the RectTransform's adding and going
    glm::vec3 m_LocalPosition{0.0f};
    glm::quat m_LocalRotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 m_LocalScale{1.0f};
    std::uint64_t m_ChangeStamp = 0;
    // The world pose, valid while m_WorldStale is false; the inverse also needs m_InverseStale false.
    mutable glm::mat4 m_LocalToWorld{1.0f};
    mutable glm::mat4 m_WorldToLocal{1.0f};
    mutable glm::quat m_WorldRotation{1.0f, 0.0f, 0.0f, 0.0f};
    mutable glm::vec3 m_LossyScale{1.0f};
    mutable bool m_WorldStale = true;
    mutable bool m_InverseStale = true;
};

} // namespace engine
