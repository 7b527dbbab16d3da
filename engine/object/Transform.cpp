#include "engine/object/Transform.h"

#include "engine/base/Log.h"
#include "engine/math/Math.h"
#include "engine/object/GameObject.h"
#include "engine/object/Scene.h"
#include "engine/object/World.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>

namespace engine
{

Transform::Transform(GameObject& owner)
    : m_Owner(&owner)
{
}

Transform* Transform::Parent() const
{
    GameObject* parent = m_Owner->Parent();
    return parent != nullptr ? &parent->GetTransform() : nullptr;
}

std::size_t Transform::ChildCount() const
{
    return m_Owner->ChildCount();
}

Transform& Transform::Child(std::size_t index) const
{
    return m_Owner->Child(index).GetTransform();
}

bool Transform::IsChildOf(const Transform& ancestor) const
{
    for (const Transform* at = this; at != nullptr; at = at->Parent())
    {
        if (at == &ancestor)
            return true;
    }
    return false;
}

bool Transform::SetParent(Transform* parent, bool keepWorldPose)
{
    GameObject& self = *m_Owner;
    GameObject* newParent = parent != nullptr ? &parent->Owner() : nullptr;
    if (newParent == self.m_Parent)
        return true;
    // A template's tree lives in the holder scene so that nothing in it ever runs; it leaves only as a copy.
    if (newParent != nullptr && newParent->m_Scene != self.m_Scene &&
        (self.m_Scene->IsHolder() || newParent->m_Scene->IsHolder()))
    {
        ENGINE_LOG_ERROR("'", self.Name(), "' cannot become a child of '", newParent->Name(),
                         "': one of them belongs to a template; instantiate the template instead");
        return false;
    }
    if (parent != nullptr && parent->IsChildOf(*this))
    {
        ENGINE_LOG_ERROR("'", self.Name(), "' cannot become a child of '", newParent->Name(),
                         "': that is the object itself or one of its descendants");
        return false;
    }

    const glm::vec3 worldPosition = Position();
    const glm::quat worldRotation = Rotation();
    const glm::vec3 worldScale = LossyScale();

    std::unique_ptr<GameObject> moving = self.TakeFromOwner();
    Scene& targetScene = newParent != nullptr ? *newParent->m_Scene : *self.m_Scene;
    self.m_Parent = newParent;
    if (newParent != nullptr)
        newParent->m_Children.push_back(std::move(moving));
    else
        targetScene.m_Roots.push_back(std::move(moving));

    World& world = self.GetWorld();
    if (&targetScene != self.m_Scene)
        world.MoveToScene(self, targetScene);

    if (keepWorldPose)
    {
        SetPosition(worldPosition);
        SetRotation(worldRotation);
        const glm::vec3 parentScale = parent != nullptr ? parent->LossyScale() : glm::vec3(1.0f);
        for (int axis = 0; axis < 3; ++axis)
            m_LocalScale[axis] = parentScale[axis] != 0.0f ? worldScale[axis] / parentScale[axis] : worldScale[axis];
    }

    GameObject* root = &self;
    world.RefreshActivation({&root, 1});
    return true;
}

std::size_t Transform::SiblingIndex() const
{
    const GameObject& self = *m_Owner;
    const auto& siblings = self.OwningList();
    for (std::size_t i = 0; i < siblings.size(); ++i)
    {
        if (siblings[i].get() == &self)
            return i;
    }
    return 0;
}

void Transform::SetSiblingIndex(std::size_t index)
{
    GameObject& self = *m_Owner;
    auto& siblings = self.OwningList();
    const std::size_t current = SiblingIndex();
    const std::size_t target = std::min(index, siblings.size() - 1);
    if (target == current)
        return;
    const auto at = siblings.begin();
    if (target < current)
        std::rotate(at + static_cast<std::ptrdiff_t>(target), at + static_cast<std::ptrdiff_t>(current),
                    at + static_cast<std::ptrdiff_t>(current) + 1);
    else
        std::rotate(at + static_cast<std::ptrdiff_t>(current), at + static_cast<std::ptrdiff_t>(current) + 1,
                    at + static_cast<std::ptrdiff_t>(target) + 1);
}

void Transform::SetAsLastSibling()
{
    SetSiblingIndex(static_cast<std::size_t>(-1));
}

Transform* Transform::FindChildContaining(std::string_view nameSubstring) const
{
    for (std::size_t i = 0; i < ChildCount(); ++i)
    {
        Transform& child = Child(i);
        if (child.Owner().Name().find(nameSubstring) != std::string::npos)
            return &child;
    }
    return nullptr;
}

void Transform::SetLocalRotation(const glm::quat& rotation)
{
    m_LocalRotation = glm::normalize(rotation);
}

glm::vec3 Transform::LocalEulerAngles() const
{
    return ToEuler(m_LocalRotation);
}

void Transform::SetLocalEulerAngles(const glm::vec3& degrees)
{
    m_LocalRotation = Euler(degrees);
}

glm::mat4 Transform::LocalToWorldMatrix() const
{
    glm::mat4 local = glm::translate(glm::mat4(1.0f), m_LocalPosition) * glm::mat4_cast(m_LocalRotation) *
                      glm::scale(glm::mat4(1.0f), m_LocalScale);
    if (const Transform* parent = Parent())
        return parent->LocalToWorldMatrix() * local;
    return local;
}

glm::mat4 Transform::WorldToLocalMatrix() const
{
    return glm::inverse(LocalToWorldMatrix());
}

glm::vec3 Transform::Position() const
{
    if (const Transform* parent = Parent())
        return parent->TransformPoint(m_LocalPosition);
    return m_LocalPosition;
}

void Transform::SetPosition(const glm::vec3& position)
{
    if (const Transform* parent = Parent())
        m_LocalPosition = parent->InverseTransformPoint(position);
    else
        m_LocalPosition = position;
}

glm::quat Transform::Rotation() const
{
    if (const Transform* parent = Parent())
        return glm::normalize(parent->Rotation() * m_LocalRotation);
    return m_LocalRotation;
}

void Transform::SetRotation(const glm::quat& rotation)
{
    if (const Transform* parent = Parent())
        m_LocalRotation = glm::normalize(glm::inverse(parent->Rotation()) * rotation);
    else
        m_LocalRotation = glm::normalize(rotation);
}

glm::vec3 Transform::EulerAngles() const
{
    return ToEuler(Rotation());
}

void Transform::SetEulerAngles(const glm::vec3& degrees)
{
    SetRotation(Euler(degrees));
}

glm::vec3 Transform::LossyScale() const
{
    if (const Transform* parent = Parent())
        return parent->LossyScale() * m_LocalScale;
    return m_LocalScale;
}

glm::vec3 Transform::Forward() const
{
    return Rotation() * glm::vec3(0.0f, 0.0f, 1.0f);
}

glm::vec3 Transform::Right() const
{
    return Rotation() * glm::vec3(1.0f, 0.0f, 0.0f);
}

glm::vec3 Transform::Up() const
{
    return Rotation() * glm::vec3(0.0f, 1.0f, 0.0f);
}

glm::vec3 Transform::TransformPoint(const glm::vec3& point) const
{
    return glm::vec3(LocalToWorldMatrix() * glm::vec4(point, 1.0f));
}

glm::vec3 Transform::InverseTransformPoint(const glm::vec3& point) const
{
    return glm::vec3(WorldToLocalMatrix() * glm::vec4(point, 1.0f));
}

glm::vec3 Transform::TransformDirection(const glm::vec3& direction) const
{
    return Rotation() * direction;
}

glm::vec3 Transform::InverseTransformDirection(const glm::vec3& direction) const
{
    return glm::inverse(Rotation()) * direction;
}

void Transform::Translate(const glm::vec3& translation, Space relativeTo)
{
    const glm::vec3 offset = relativeTo == Space::Self ? TransformDirection(translation) : translation;
    SetPosition(Position() + offset);
}

void Transform::Rotate(const glm::vec3& eulerDegrees, Space relativeTo)
{
    if (relativeTo == Space::Self)
        m_LocalRotation = glm::normalize(m_LocalRotation * Euler(eulerDegrees));
    else
        SetRotation(Euler(eulerDegrees) * Rotation());
}

void Transform::LookAt(const glm::vec3& target, const glm::vec3& worldUp)
{
    const glm::vec3 direction = target - Position();
    if (glm::dot(direction, direction) < 1e-12f)
        return;
    SetRotation(LookRotation(direction, worldUp));
}

} // namespace engine
