#include "engine/object/Component.h"

#include "engine/object/GameObject.h"
#include "engine/object/World.h"
#include "engine/scene/Scene.h"

namespace engine
{

Component::~Component()
{
    // Normally the engine has already disabled this component; this covers one that came to life on an object
    // in the middle of its destruction, so no callback list keeps a pointer to it.
    if (m_Owner != nullptr && m_EnabledDelivered)
        m_Owner->GetWorld().UnregisterFrameCallbacks(*this, *m_Owner->GetScene());
}

Transform& Component::GetTransform() const
{
    return m_Owner->GetTransform();
}

Scene* Component::GetScene() const
{
    return m_Owner->GetScene();
}

void Component::SetEnabled(bool enabled)
{
    if (m_Enabled == enabled)
        return;
    m_Enabled = enabled;
    if (!m_Created || !m_Owner->ActiveInHierarchy())
        return;
    World& world = m_Owner->GetWorld();
    if (enabled && !m_EnabledDelivered)
        world.DeliverEnabled(*this);
    else if (!enabled && m_EnabledDelivered)
        world.DeliverDisabled(*this);
}

void Component::Destroy()
{
    if (m_PendingDestroy)
        return;
    m_Owner->GetWorld().RequestDestroy(*this);
}

} // namespace engine
