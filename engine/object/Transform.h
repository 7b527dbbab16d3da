#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <cstddef>
#include <string_view>

namespace engine
{

class GameObject;

enum class Space
{
    Self,
    World,
};

/// The pose of a GameObject and its place in the hierarchy. Part of its object (never created on its own).
/// Positions in metres, angles in degrees, rotations as unit quaternions; +Z is forward, +Y up, +X right.
/// World values are computed from the parent chain on every read.
class Transform final
{
public:
    explicit Transform(GameObject& owner);
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    [[nodiscard]] GameObject& Owner() const { return *m_Owner; }

    // Hierarchy
    [[nodiscard]] Transform* Parent() const;
    [[nodiscard]] std::size_t ChildCount() const;
    [[nodiscard]] Transform& Child(std::size_t index) const;
    // Moves this object under parent (null: a root of its scene), last among the new siblings. With
    // keepWorldPose the world position and rotation stay as they are. Refused (false, an error logged) when the
    // parent is this object or one of its descendants. The object moves to the parent's scene.
    bool SetParent(Transform* parent, bool keepWorldPose = true);
    [[nodiscard]] std::size_t SiblingIndex() const;
    // Clamped to the sibling range.
    void SetSiblingIndex(std::size_t index);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling();
    [[nodiscard]] bool IsChildOf(const Transform& ancestor) const;
    // The first direct child, in sibling order, whose name contains the text.
    [[nodiscard]] Transform* FindChildContaining(std::string_view nameSubstring) const;

    // Local pose, relative to the parent
    [[nodiscard]] const glm::vec3& LocalPosition() const { return m_LocalPosition; }
    void SetLocalPosition(const glm::vec3& position) { m_LocalPosition = position; }
    [[nodiscard]] const glm::quat& LocalRotation() const { return m_LocalRotation; }
    void SetLocalRotation(const glm::quat& rotation);
    [[nodiscard]] const glm::vec3& LocalScale() const { return m_LocalScale; }
    void SetLocalScale(const glm::vec3& scale) { m_LocalScale = scale; }
    [[nodiscard]] glm::vec3 LocalEulerAngles() const;
    void SetLocalEulerAngles(const glm::vec3& degrees);

    // World pose
    [[nodiscard]] glm::vec3 Position() const;
    void SetPosition(const glm::vec3& position);
    [[nodiscard]] glm::quat Rotation() const;
    void SetRotation(const glm::quat& rotation);
    [[nodiscard]] glm::vec3 EulerAngles() const;
    void SetEulerAngles(const glm::vec3& degrees);
    // The world scale as a vector; exact only without rotated non-uniform scale in the parent chain.
    [[nodiscard]] glm::vec3 LossyScale() const;
    [[nodiscard]] glm::mat4 LocalToWorldMatrix() const;
    [[nodiscard]] glm::mat4 WorldToLocalMatrix() const;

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
    GameObject* m_Owner;
    glm::vec3 m_LocalPosition{0.0f};
    glm::quat m_LocalRotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 m_LocalScale{1.0f};
};

} // namespace engine
