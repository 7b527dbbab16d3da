#include "engine/object/GameObject.h"

#include "engine/base/Log.h"
#include "engine/object/Scene.h"
#include "engine/object/World.h"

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
    m_Children.clear();
    m_Components.clear();
}

World& GameObject::GetWorld() const
{
    return m_Scene->GetWorld();
}

GameObject::ObjectList& GameObject::OwningList() const
{
    return m_Parent != nullptr ? m_Parent->m_Children : m_Scene->m_Roots;
}

std::unique_ptr<GameObject> GameObject::TakeFromOwner()
{
    ObjectList& owner = OwningList();
    const auto at = std::find_if(owner.begin(), owner.end(), [this](const auto& entry) { return entry.get() == this; });
    std::unique_ptr<GameObject> taken = std::move(*at);
    owner.erase(at);
    return taken;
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
    if (!SetLayer(layer))
        return false;
    for (const auto& child : m_Children)
        child->SetLayerRecursively(layer);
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
    child->m_ActiveInHierarchy = m_ActiveInHierarchy;
    GameObject& created = *child;
    m_Children.push_back(std::move(child));
    return created;
}

void GameObject::AttachComponent(std::unique_ptr<Component> component, FrameCallbackMask callbacks)
{
    Component& attached = *component;
    AdoptComponent(std::move(component), callbacks);
    DeliverAddedCallbacks(attached);
}

void GameObject::AdoptComponent(std::unique_ptr<Component> component, FrameCallbackMask callbacks)
{
    World& world = GetWorld();
    component->m_Owner = this;
    component->m_Sequence = world.NextSequence();
    component->m_FrameCallbacks = callbacks;
    m_Components.push_back(std::move(component));
}

void GameObject::DeliverAddedCallbacks(Component& attached)
{
    if (!m_ActiveInHierarchy)
        return;
    World& world = GetWorld();
    if (!attached.m_Created)
        world.DeliverCreated(attached);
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
