/*
 * Sets up an injector for one injection, storing only pointers, so the container, requester and
 * extras must outlive it.
 */
#include "engine/di/Injector.h"

namespace engine
{

Injector::Injector(Container& container, const detail::Requester& requester, Object* target, GameObject* targetObject,
                   const detail::ExtraArguments* extras)
    : m_Container(&container)
    , m_Requester(&requester)
    , m_Target(target)
    , m_TargetObject(targetObject)
    , m_Extras(extras)
{
}

} // namespace engine
