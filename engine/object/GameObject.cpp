/*
 * Keeps a tree of owned objects consistent as objects and components are added, switched on or off
 * and destroyed. The header's AddComponent templates pass a new component through AdoptComponent
 * and then DeliverAddedCallbacks, or to RefuseSecondOfKind alone. Activation changes and
 * destruction requests are handed on to the World, reached through the scene.
 */
#include "engine/object/GameObject.h"

#include "engine/base/Log.h"
#include "engine/object/ComponentEvents.h"
#include "engine/object/Scene.h"
#include "engine/object/World.h"
#include "engine/object/detail/EventDelivery.h"

#include <algorithm>

namespace engine
{

GameObject::GameObject(Scene& scene, std::string name)
    : m_Name(std::move(name))
    , m_Scene(&scene)
    , m_Transform(*this)
{
}

GameObject::~GameObject()
{
    // Children and components go first, while this object and its scene are still whole.
    m_Children.Clear();
    // Cleared by hand because members are destroyed in reverse order of declaration, which would
    // take the components before the children.
    m_Components.clear();
}

World& GameObject::GetWorld() const
{
    return m_Scene->GetWorld();
}

GameObject::ObjectList& GameObject::OwningList() const
{
    // The choice follows m_Parent, so an object must be taken out before that pointer changes.
    return m_Parent != nullptr ? m_Parent->m_Children : m_Scene->m_Roots;
}

std::unique_ptr<GameObject> GameObject::TakeFromOwner()
{
    return OwningList().Take(*this);
}

bool GameObject::SetLayer(int layer)
{
    if (layer < 0 || layer >= LayerCount)
    {
        ENGINE_LOG_ERROR("Layer ", layer, " refused for '", m_Name, "': layers are 0 to ", LayerCount - 1);
        return false;
    }
    m_Layer = layer;
    return true;
}

bool GameObject::SetLayerRecursively(int layer)
{
    // A bad layer such as 32 stops here, before any child changes; the children then get a value
    // known to be in range.
    if (!SetLayer(layer))
        return false;
    for (GameObject& child : m_Children)
        child.SetLayerRecursively(layer);
    return true;
}

void GameObject::SetActive(bool active)
{
    if (m_ActiveSelf == active)
        return;
    m_ActiveSelf = active;
    GameObject* root = this;
    GetWorld().RefreshActivation({&root, 1});
}

GameObject& GameObject::CreateChild(std::string name)
{
    auto child = std::unique_ptr<GameObject>(new GameObject(*m_Scene, std::move(name)));
    child->m_Parent = this;
    // A new child is active itself, so its state in the hierarchy equals its parent's.
    child->m_ActiveInHierarchy = m_ActiveInHierarchy;
    GameObject& created = m_Children.PushBack(std::move(child));
    detail::EventDelivery::ChildrenChanged(*this, ChildrenChange::Kind::Added, created.m_Transform);
    return created;
}

void GameObject::AdoptComponent(std::unique_ptr<Component> component, FrameCallbackMask frameCallbacks,
                                EventCallbackMask eventCallbacks)
{
    World& world = GetWorld();
    component->m_Owner = this;
    component->m_Sequence = world.NextSequence();
    component->m_FrameCallbacks = frameCallbacks;
    component->m_EventCallbacks = eventCallbacks;
    m_EventCallbacks |= eventCallbacks;
    m_Components.push_back(std::move(component));
}

void GameObject::RefuseSecondOfKind(std::unique_ptr<Component> component)
{
    ENGINE_LOG_WARNING("A second ", component->TypeName(), " added to '", m_Name,
                       "' was destroyed: an object holds only one, and the first one stays");
    Component& refused = *component;
    refused.m_Refused = true;
    // Adopted all the same, so that the reference AddComponent returns stays valid; the zero masks
    // claim no frame or event callbacks.
    AdoptComponent(std::move(component), 0, 0);
    GetWorld().RequestDestroy(refused);
}

void GameObject::RecountEventCallbacks()
{
    // Rebuilt from zero because components can share a bit: when one with mask 40 goes, another
    // with mask 8 still needs bit 3.
    m_EventCallbacks = 0;
    for (const auto& component : m_Components)
        m_EventCallbacks |= component->m_EventCallbacks;
}

void GameObject::DeliverAddedCallbacks(Component& attached)
{
    if (!m_ActiveInHierarchy)
        return;
    World& world = GetWorld();
    if (!attached.m_Created)
        world.DeliverCreated(attached);
    // OnCreated may have disabled the component or deactivated the object, so the state is read
    // again here.
    if (attached.m_Enabled && attached.m_Created && !attached.m_EnabledDelivered && m_ActiveInHierarchy)
        world.DeliverEnabled(attached);
}

void GameObject::Destroy()
{
    if (m_PendingDestroy)
        return;
    GetWorld().RequestDestroy(*this);
}

} // namespace engine
