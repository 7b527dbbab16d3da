#pragma once

#include "engine/object/Component.h"
#include "engine/object/Object.h"
#include "engine/object/RectTransform.h"
#include "engine/object/Transform.h"
#include "engine/object/detail/ChildList.h"

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine
{

class Scene;
class World;

namespace detail
{
class EventDelivery;
}

/// A node of a scene: a name, a tag, a layer, an active flag, a transform and an ordered list of components.
/// The scene owns its root objects and every object owns its children and components. Create objects with
/// Scene::CreateObject or CreateChild; end them with Destroy(), deferred to the end of the frame.
class GameObject final : public Object
{
    ENGINE_TYPE(GameObject)

public:
    static constexpr int LayerCount = 32;

    ~GameObject() override;

    [[nodiscard]] const std::string& Name() const { return m_Name; }
    void SetName(std::string name) { m_Name = std::move(name); }
    [[nodiscard]] const std::string& Tag() const { return m_Tag; }
    void SetTag(std::string tag) { m_Tag = std::move(tag); }
    [[nodiscard]] bool CompareTag(std::string_view tag) const { return m_Tag == tag; }

    [[nodiscard]] int Layer() const { return m_Layer; }
    // Layers are 0..31; anything else is refused (false, an error logged).
    bool SetLayer(int layer);
    bool SetLayerRecursively(int layer);

    // A hidden object (an engine helper, such as an auxiliary camera) is left out, with everything below it, of
    // the queries over a whole scene and of the renderers' enumeration. It runs as any other, and lookups from the
    // object itself or its parent still find it. Templates and copies keep the flag.
    [[nodiscard]] bool IsHidden() const { return m_Hidden; }
    void SetHidden(bool hidden) { m_Hidden = hidden; }

    [[nodiscard]] bool ActiveSelf() const { return m_ActiveSelf; }
    // Active itself, every ancestor active, and its scene loaded.
    [[nodiscard]] bool ActiveInHierarchy() const { return m_ActiveInHierarchy; }
    // Runs the life-cycle callbacks of the subtree inside the call (see Component).
    void SetActive(bool active);

    [[nodiscard]] Scene* GetScene() const { return m_Scene; }
    [[nodiscard]] Transform& GetTransform() { return m_Transform; }
    [[nodiscard]] const Transform& GetTransform() const { return m_Transform; }
    [[nodiscard]] GameObject* Parent() const { return m_Parent; }
    [[nodiscard]] std::size_t ChildCount() const { return m_Children.Size(); }
    // In sibling order; walking the children one after another costs O(1) a step.
    [[nodiscard]] GameObject& Child(std::size_t index) const { return m_Children.At(index); }

    // A new active child, last among the children.
    GameObject& CreateChild(std::string name);

    // Adds a component; when the object is active in hierarchy, its OnCreated and OnEnabled run inside the call.
    // A second component of a one-per-object kind (see ENGINE_ONE_PER_OBJECT) is destroyed at once instead: it
    // gets no callback, IsPendingDestroy() reads true, and it goes at the end of the frame.
    template <typename T, typename... Args>
    T& AddComponent(Args&&... args);
    // As AddComponent, but hands the new component to prepare before any of its callbacks can run (the
    // dependency-injection container injects the components it adds there). The callbacks follow even when
    // prepare throws; the exception then goes on to the caller. A refused second one is not prepared.
    template <typename T, typename Prepare, typename... Args>
    T& AddComponentPrepared(Prepare&& prepare, Args&&... args);

    [[nodiscard]] std::size_t ComponentCount() const { return m_Components.size(); }
    [[nodiscard]] Component& ComponentAt(std::size_t index) const { return *m_Components[index]; }

    // Lookups match T and any type derived from it (interfaces included), in component order.
    template <typename T>
    [[nodiscard]] T* GetComponent() const;
    template <typename T>
    void GetComponents(std::vector<T*>& out) const;
    // This object, then its descendants in walk order; inactive objects only when asked for.
    template <typename T>
    [[nodiscard]] T* GetComponentInChildren(bool includeInactive = false) const;
    template <typename T>
    void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const;
    // This object, then its parent and so on up.
    template <typename T>
    [[nodiscard]] T* GetComponentInParent(bool includeInactive = false) const;
    // True when the component's exact class is T (no derived classes).
    template <typename T>
    [[nodiscard]] static bool IsExactly(const Component& component)
    {
        return component.GetTypeId() == TypeIdOf<T>();
    }

    // Destroys this object and its subtree at the end of the frame; they keep working until then.
    void Destroy();
    [[nodiscard]] bool IsPendingDestroy() const { return m_PendingDestroy; }

private:
    friend class Component;
    friend class Scene;
    friend class SceneManager;
    friend class Transform;
    friend class World;
    friend class detail::ChildList;
    friend class detail::EventDelivery;

    GameObject(Scene& scene, std::string name);

    using ObjectList = detail::ChildList;

    [[nodiscard]] World& GetWorld() const;
    // The list that owns this object: its parent's children, or its scene's roots.
    [[nodiscard]] ObjectList& OwningList() const;
    // Takes this object out of its owning list; the caller places it in another.
    [[nodiscard]] std::unique_ptr<GameObject> TakeFromOwner();
    // True when a component of T's one-per-object kind, not being destroyed, is already here.
    template <typename T>
    [[nodiscard]] bool HoldsOneOfKind() const;
    // Takes in a second component of a one-per-object kind only to destroy it.
    void RefuseSecondOfKind(std::unique_ptr<Component> component);
    // Takes the new component in; its first callbacks follow with DeliverAddedCallbacks.
    void AdoptComponent(std::unique_ptr<Component> component, FrameCallbackMask frameCallbacks,
                        EventCallbackMask eventCallbacks);
    template <typename T>
    void Adopt(std::unique_ptr<T> component);
    void DeliverAddedCallbacks(Component& component);
    // After a component went: the event callbacks the others take.
    void RecountEventCallbacks();
    template <typename Visit>
    void VisitSubtree(const Visit& visit, bool includeInactive) const;

    std::string m_Name;
    std::string m_Tag = "Untagged";
    int m_Layer = 0;
    bool m_ActiveSelf = true;
    bool m_ActiveInHierarchy = false;
    bool m_PendingDestroy = false;
    bool m_Hidden = false;
    EventCallbackMask m_EventCallbacks = 0; // every event callback some component here takes
    Scene* m_Scene;
    GameObject* m_Parent = nullptr;
    mutable detail::SiblingLink m_SiblingLink; // kept by the list that owns this object
    Transform m_Transform;
    detail::ChildList m_Children;
    std::vector<std::unique_ptr<Component>> m_Components;
};

template <typename T>
bool GameObject::HoldsOneOfKind() const
{
    if constexpr (requires { typename T::OnePerObjectKind; })
    {
        for (const auto& component : m_Components)
        {
            if (!component->m_PendingDestroy &&
                dynamic_cast<const typename T::OnePerObjectKind*>(component.get()) != nullptr)
                return true;
        }
    }
    return false;
}

template <typename T>
void GameObject::Adopt(std::unique_ptr<T> component)
{
    T& adopted = *component;
    AdoptComponent(std::move(component), Component::FrameCallbacksOf<T>(), Component::EventCallbacksOf<T>());
    if constexpr (std::is_base_of_v<RectTransform, T>)
    {
        m_Transform.m_Rect = &adopted;
        // The pose read next follows the rect's layout.
        m_Transform.InvalidateWorld();
    }
}

template <typename T, typename... Args>
T& GameObject::AddComponent(Args&&... args)
{
    static_assert(std::is_base_of_v<Component, T>, "components derive from engine::Component");
    auto component = std::make_unique<T>(std::forward<Args>(args)...);
    T& added = *component;
    if (HoldsOneOfKind<T>())
    {
        RefuseSecondOfKind(std::move(component));
        return added;
    }
    Adopt(std::move(component));
    DeliverAddedCallbacks(added);
    return added;
}

template <typename T, typename Prepare, typename... Args>
T& GameObject::AddComponentPrepared(Prepare&& prepare, Args&&... args)
{
    static_assert(std::is_base_of_v<Component, T>, "components derive from engine::Component");
    auto component = std::make_unique<T>(std::forward<Args>(args)...);
    T& added = *component;
    if (HoldsOneOfKind<T>())
    {
        RefuseSecondOfKind(std::move(component));
        return added;
    }
    Adopt(std::move(component));
    try
    {
        prepare(added);
    }
    catch (...)
    {
        DeliverAddedCallbacks(added);
        throw;
    }
    DeliverAddedCallbacks(added);
    return added;
}

template <typename T>
T* GameObject::GetComponent() const
{
    for (const auto& component : m_Components)
    {
        if (auto* match = dynamic_cast<T*>(component.get()))
            return match;
    }
    return nullptr;
}

template <typename T>
void GameObject::GetComponents(std::vector<T*>& out) const
{
    for (const auto& component : m_Components)
    {
        if (auto* match = dynamic_cast<T*>(component.get()))
            out.push_back(match);
    }
}

template <typename Visit>
void GameObject::VisitSubtree(const Visit& visit, bool includeInactive) const
{
    if (!includeInactive && !m_ActiveInHierarchy)
        return;
    if (!visit(*this))
        return;
    for (const GameObject& child : m_Children)
        child.VisitSubtree(visit, includeInactive);
}

template <typename T>
T* GameObject::GetComponentInChildren(bool includeInactive) const
{
    T* found = nullptr;
    VisitSubtree(
        [&found](const GameObject& object) {
            if (found == nullptr)
                found = object.GetComponent<T>();
            return found == nullptr;
        },
        includeInactive);
    return found;
}

template <typename T>
void GameObject::GetComponentsInChildren(std::vector<T*>& out, bool includeInactive) const
{
    VisitSubtree(
        [&out](const GameObject& object) {
            object.GetComponents<T>(out);
            return true;
        },
        includeInactive);
}

template <typename T>
T* GameObject::GetComponentInParent(bool includeInactive) const
{
    for (const GameObject* object = this; object != nullptr; object = object->m_Parent)
    {
        if (!includeInactive && !object->m_ActiveInHierarchy)
            continue;
        if (auto* match = object->GetComponent<T>())
            return match;
    }
    return nullptr;
}

inline detail::ChildList::Iterator& detail::ChildList::Iterator::operator++()
{
    m_At = m_At->m_SiblingLink.next;
    return *this;
}

} // namespace engine
