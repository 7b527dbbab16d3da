#pragma once

#include "core/EventAggregator.h"

#include "engine/async/Subject.h"
#include "engine/base/TypeInfo.h"
#include "engine/object/Component.h"

namespace engine
{
class Container;
class Injector;
} // namespace engine

namespace zentu
{

class Core;
class EventMessage;
class ModuleManager;

// Base of every application module: a component of the core scene, listed on the ModuleManager, which binds it,
// starts it once and ticks it every frame in list order. A module lives for the whole run.
class BaseModule : public engine::Component
{
public:
    // Every override calls this first: it hands the module its Core.
    void InjectDependencies(engine::Injector& injector) override;

    // Once, from ModuleManager::Init. Every override calls the base, which marks the module initialised.
    virtual void Init(ModuleManager& moduleManager);
    // Every frame, whether or not the module has been initialised.
    virtual void DoUpdate() {}
    // At quit, whether or not the module has been initialised.
    virtual void OnQuit() {}
    // Adds the module's own bindings to the core scene's context; runs before anything is injected.
    virtual void InstallBindings(engine::Container& container) { (void)container; }

    [[nodiscard]] bool WasInitialized() const { return m_WasInitialized; }

    // Hands an event to the hub. Both throw std::logic_error for a module that was never injected (its
    // injection failed and it was disabled), which has no hub.
    void Publish(const EventMessage& eventMessage);
    // The hub's stream of events of type T.
    template <typename T>
    [[nodiscard]] engine::Observable<T> OnEvent() const
    {
        return Hub().GetEvent<T>();
    }

protected:
    BaseModule() = default;

    Core* m_Core = nullptr; // injected; lives for the whole run
    EventAggregator* m_EventAggregator = nullptr; // the Core's hub

private:
    void Construct(Core& core);
    [[nodiscard]] EventAggregator& Hub() const;

    bool m_WasInitialized = false;
};

} // namespace zentu
