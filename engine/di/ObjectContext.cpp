#include "engine/di/ObjectContext.h"

#include "engine/di/Container.h"
#include "engine/object/GameObject.h"
#include "engine/serial/FieldTable.h"

namespace engine
{

ObjectContext::ObjectContext() = default;

ObjectContext::~ObjectContext()
{
    // The object is being freed: every component of the subtree has had its OnDestroyed, so nothing uses the
    // context's singles any more.
    if (m_Container)
        m_Container->DisposeHooks();
}

void ObjectContext::DeclareFields(FieldTable<ObjectContext>&) {}

void ObjectContext::Build(Container& parent)
{
    if (m_Container)
        return;
    m_Container = std::make_unique<Container>(Owner().Name(), &parent);
    m_Container->InjectContextTree(Owner());
}

} // namespace engine
