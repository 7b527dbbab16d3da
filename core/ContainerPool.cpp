#include "core/ContainerPool.h"

#include "engine/base/Log.h"
#include "engine/content/Instantiate.h"
#include "engine/di/Container.h"

namespace zentu
{

engine::Component* ContainerPool::CreateInstance()
{
    if (m_Container == nullptr)
    {
        ENGINE_LOG_ERROR("#POOL# pool '", poolName,
                         "' cannot make an instance: it has no context to inject its copies through");
        return nullptr;
    }
    // Made inactive, so the context injects the whole copy before its first callback; renting activates it.
    return MakeCopy({.inactive = true, .context = m_Container});
}

} // namespace zentu
