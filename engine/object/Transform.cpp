/*
 * Keeps local poses, derives world poses from them on demand and moves objects within the
 * hierarchy. The tree itself is held by GameObject and Scene, and this code reaches parents and
 * children through the owner. World setters convert into the parent's space and end in the local
 * setters, which mark the cached world pose stale; world getters recompute it when needed.
 * SetParent finishes the changes of owner, scene and pose before it sends parent and child events,
 * since their callbacks may change the tree again.
 */
#include "engine/object/Transform.h"

#include "engine/base/Log.h"
#include "engine/math/Math.h"
#include "engine/object/ComponentEvents.h"
#include "engine/object/GameObject.h"
#include "engine/object/Scene.h"
#include "engine/object/World.h"
#include "engine/object/detail/EventDelivery.h"

#include <glm/gtc/matrix_transform.hpp>

#include <memory>
#include <vector>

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

// Counts a transform as a child of itself. SetParent relies on that to refuse both the object
// itself and its descendants with one test, which keeps the tree free of cycles.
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

    // Read before anything moves, as the old parent chain is needed to compute them. The reads
    // also make the cache fresh, so InvalidateWorld below does not stop early and the change stamp
    // does advance.
    const glm::vec3 worldPosition = Position();
    const glm::quat worldRotation = Rotation();
    const glm::vec3 worldScale = LossyScale();

    GameObject* previousParent = self.m_Parent;
    // The object is owned by this local until it is pushed into the new list; nothing in between
    // may return early, or the object would be destroyed.
    std::unique_ptr<GameObject> moving = self.TakeFromOwner();
    Scene& targetScene = newParent != nullptr ? *newParent->m_Scene : *self.m_Scene;
    self.m_Parent = newParent;
    if (newParent != nullptr)
        newParent->m_Children.PushBack(std::move(moving));
    else
        targetScene.m_Roots.PushBack(std::move(moving));
    InvalidateWorld();

    World& world = self.GetWorld();
    if (&targetScene != self.m_Scene)
        world.MoveToScene(self, targetScene);
    // A UI rect lays itself out on its new parent's rect first, so keeping the world pose below measures from there.
    if (m_Rect != nullptr)
        m_Rect->FollowParent();

    if (keepWorldPose)
    {
        // Both setters convert through the new parent, so m_Parent must be set by now.
        SetPosition(worldPosition);
        SetRotation(worldRotation);
        const glm::vec3 parentScale = parent != nullptr ? parent->LossyScale() : glm::vec3(1.0f);
        glm::vec3 localScale = worldScale;
        for (int axis = 0; axis < 3; ++axis)
        {
            // Divides per axis: a world scale of 6 under a parent scale of 2 gives a local 3.
            // Where the parent's scale is 0 no local value can restore the world scale, so the
            // world value is kept as the local one.
            if (parentScale[axis] != 0.0f)
                localScale[axis] = worldScale[axis] / parentScale[axis];
        }
        SetLocalScale(localScale);
    }

    GameObject* root = &self;
    world.RefreshActivation({&root, 1});

    // Each step may move or free things (a callback can unload a scene), so each looks again at what is left.
    const Handle<GameObject> alive(self);
    const Handle<GameObject> previous(previousParent);
    const Handle<GameObject> next(newParent);
    if (GameObject* before = previous.Get())
        detail::EventDelivery::ChildrenChanged(*before, ChildrenChange::Kind::Removed, *this);
    if (alive)
        SendParentChanged(previous.Get(), next.Get());
    if (GameObject* after = next.Get(); after != nullptr && alive)
        detail::EventDelivery::ChildrenChanged(*after, ChildrenChange::Kind::Added, *this);
    return true;
}

void Transform::SendParentChanged(GameObject* previousParent, GameObject* newParent)
{
    // A first walk only asks whether anyone listens and stops at the first who does, so a move
    // nobody listens to allocates no list.
    bool anyone = false;
    const auto look = [&anyone](auto& self, const GameObject& object) -> void {
        anyone = anyone || detail::EventDelivery::Takes(object, EventCallback::ParentChanged);
        for (const GameObject& child : object.m_Children)
        {
            if (anyone)
                return;
            self(self, child);
        }
    };
    look(look, *m_Owner);
    if (!anyone)
        return;

    // Receivers are gathered as handles, parents before children, before the first callback runs.
    // Callbacks may then reshape the tree without disturbing the walk, and receivers destroyed
    // meanwhile are skipped.
    std::vector<Handle<GameObject>> receivers;
    const auto collect = [&receivers](auto& self, GameObject& object) -> void {
        if (detail::EventDelivery::Takes(object, EventCallback::ParentChanged))
            receivers.emplace_back(object);
        for (GameObject& child : object.m_Children)
            self(self, child);
    };
    collect(collect, *m_Owner);

    const ParentChange change{this, previousParent != nullptr ? &previousParent->GetTransform() : nullptr,
                              newParent != nullptr ? &newParent->GetTransform() : nullptr};
    const Handle<GameObject> alive(*m_Owner);
    for (const Handle<GameObject>& receiver : receivers)
    {
        // The change record points at this transform, so delivery ends once its object is gone.
        if (!alive)
            return;
        if (GameObject* object = receiver.Get())
        {
            detail::EventDelivery::ToObject(*object, EventCallback::ParentChanged, "OnParentChanged",
                                            [&change](Component& component) { component.OnParentChanged(change); });
        }
    }
}

std::size_t Transform::SiblingIndex() const
{
    return m_Owner->OwningList().IndexOf(*m_Owner);
}

void Transform::SetSiblingIndex(std::size_t index)
{
    // Without an actual change of place no event is sent. Root objects have no parent to tell, so
    // they are reordered silently.
    if (!m_Owner->OwningList().Move(*m_Owner, index))
        return;
    if (GameObject* parent = m_Owner->m_Parent)
        detail::EventDelivery::ChildrenChanged(*parent, ChildrenChange::Kind::Reordered, *this);
}

void Transform::SetAsLastSibling()
{
    // The largest size_t value, which the move clamps to the last place.
    SetSiblingIndex(static_cast<std::size_t>(-1));
}

Transform* Transform::FindChildContaining(std::string_view nameSubstring) const
{
    for (std::size_t i = 0; i < ChildCount(); ++i)
    {
        Transform& child = Child(i);
        // The match is case-sensitive, and an empty text matches the first child.
        if (child.Owner().Name().find(nameSubstring) != std::string::npos)
            return &child;
    }
    return nullptr;
}

void Transform::InvalidateWorld()
{
    // Stopping here is sound because a fresh transform has fresh ancestors: RecomputeWorld
    // refreshes the parent before itself. A stale one therefore has no fresh descendant. Several
    // changes between two world reads raise the stamp once.
    if (m_WorldStale)
        return;
    m_WorldStale = true;
    ++m_ChangeStamp;
    for (GameObject& child : m_Owner->m_Children)
        child.m_Transform.InvalidateWorld();
}

void Transform::RecomputeWorld() const
{
    // A rect read from content holds only its layout inputs until something lays it out; the pose depends on it.
    if (m_Rect != nullptr)
        m_Rect->EnsureLaidOut();
    // Translation x rotation x scale, built directly rather than as two matrix products.
    const glm::mat3 rotation = glm::mat3_cast(m_LocalRotation);
    // Each rotation column is scaled by its own axis. With no rotation, scale (2, 1, 1) and
    // position (5, 0, 0), the local point (1, 0, 0) lands at (7, 0, 0).
    const glm::mat4 local(glm::vec4(rotation[0] * m_LocalScale.x, 0.0f), glm::vec4(rotation[1] * m_LocalScale.y, 0.0f),
                          glm::vec4(rotation[2] * m_LocalScale.z, 0.0f), glm::vec4(m_LocalPosition, 1.0f));
    if (const Transform* parent = Parent())
    {
        parent->EnsureWorld();
        m_LocalToWorld = parent->m_LocalToWorld * local;
        // Normalized again so that rounding errors do not build up along a deep chain.
        m_WorldRotation = glm::normalize(parent->m_WorldRotation * m_LocalRotation);
        m_LossyScale = parent->m_LossyScale * m_LocalScale;
    }
    else
    {
        m_LocalToWorld = local;
        m_WorldRotation = m_LocalRotation;
        m_LossyScale = m_LocalScale;
    }
    m_WorldStale = false;
    // The inverse is left for WorldToLocalMatrix to compute, so reads that do not need it do not
    // pay for it.
    m_InverseStale = true;
}

void Transform::SetLocalPosition(const glm::vec3& position)
{
    // Setting an equal value leaves the subtree's cache and the change stamp alone; the comparison
    // is exact, without tolerance.
    if (position == m_LocalPosition)
        return;
    m_LocalPosition = position;
    InvalidateWorld();
    if (m_Rect != nullptr)
        m_Rect->FollowLocalPosition();
}

void Transform::SetLocalRotation(const glm::quat& rotation)
{
    // Normalized before the comparison, so a scaled copy of the present rotation can count as no
    // change. The negated quaternion describes the same rotation but counts as a change.
    const glm::quat normalized = glm::normalize(rotation);
    if (normalized == m_LocalRotation)
        return;
    m_LocalRotation = normalized;
    InvalidateWorld();
}

void Transform::SetLocalScale(const glm::vec3& scale)
{
    if (scale == m_LocalScale)
        return;
    m_LocalScale = scale;
    InvalidateWorld();
}

glm::vec3 Transform::LocalEulerAngles() const
{
    return ToEuler(m_LocalRotation);
}

void Transform::SetLocalEulerAngles(const glm::vec3& degrees)
{
    SetLocalRotation(Euler(degrees));
}

glm::mat4 Transform::WorldToLocalMatrix() const
{
    // Must come before the test below, because recomputing the world pose is what marks the
    // inverse stale.
    EnsureWorld();
    if (m_InverseStale)
    {
        m_WorldToLocal = glm::inverse(m_LocalToWorld);
        m_InverseStale = false;
    }
    return m_WorldToLocal;
}

void Transform::SetPosition(const glm::vec3& position)
{
    if (const Transform* parent = Parent())
        SetLocalPosition(parent->InverseTransformPoint(position));
    else
        SetLocalPosition(position);
}

void Transform::SetRotation(const glm::quat& rotation)
{
    if (const Transform* parent = Parent())
        SetLocalRotation(glm::inverse(parent->Rotation()) * rotation);
    else
        SetLocalRotation(rotation);
}

glm::vec3 Transform::EulerAngles() const
{
    return ToEuler(Rotation());
}

void Transform::SetEulerAngles(const glm::vec3& degrees)
{
    SetRotation(Euler(degrees));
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
    // The object's own scale is left out, so the distance is in world units. Turned 90 degrees
    // about Y, an object at (2, 0, 0) translated by (0, 0, 1) in its own space ends at (3, 0, 0).
    const glm::vec3 offset = relativeTo == Space::Self ? TransformDirection(translation) : translation;
    SetPosition(Position() + offset);
}

void Transform::Rotate(const glm::vec3& eulerDegrees, Space relativeTo)
{
    // Multiplying on the right turns about the object's own axes, and on the left about the world
    // axes, so the order of the factors is the difference between the two spaces.
    if (relativeTo == Space::Self)
        SetLocalRotation(m_LocalRotation * Euler(eulerDegrees));
    else
        SetRotation(Euler(eulerDegrees) * Rotation());
}

void Transform::LookAt(const glm::vec3& target, const glm::vec3& worldUp)
{
    const glm::vec3 direction = target - Position();
    // Compares the squared length, so a target closer than about a millionth of a metre gives no
    // usable direction and the rotation stays as it is.
    if (glm::dot(direction, direction) < 1e-12f)
        return;
    SetRotation(LookRotation(direction, worldUp));
}

} // namespace engine
