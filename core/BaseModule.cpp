/*
 * Connects a module to the application's core. Injection ends in Construct, which stores the Core
 * and its event hub; Publish and OnEvent then go through Hub, which throws while that pointer is
 * null.
 */
#include "core/BaseModule.h"

#include "core/Core.h"
#include "core/ModuleManager.h"

#include "engine/base/Log.h"
#include "engine/di/Injector.h"
#include "engine/object/GameObject.h"

#include <stdexcept>

namespace zentu
{

void BaseModule::InjectDependencies(engine::Injector& injector)
{
    engine::Component::InjectDependencies(injector);
    // Construct is private, so the injector gets it as a member pointer and supplies the Core.
    injector.Call(*this, &BaseModule::Construct);
}

void BaseModule::Construct(Core& core)
{
    m_Core = &core;
    m_EventAggregator = &core.eventAggregator;
}

void BaseModule::Init(ModuleManager& moduleManager)
{
    (void)moduleManager;
    m_WasInitialized = true;
}

void BaseModule::Publish(const EventMessage& eventMessage)
{
    Hub().Publish(eventMessage);
}

EventAggregator& BaseModule::Hub() const
{
    if (m_EventAggregator == nullptr)
        throw std::logic_error(engine::Concat("The module '", TypeName(), "' on '", Owner().Name(),
                                              "' has no event hub: it was never injected"));
    return *m_EventAggregator;
}

} // namespace zentu
