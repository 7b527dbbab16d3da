#pragma once

#include "engine/async/Task.h"
#include "engine/object/Component.h"
#include "engine/object/Handle.h"

namespace engine
{
class Injector;
}

namespace zentu
{

class EventAggregator;
class Scene;

// Base of every scene manager. Its injected Construct registers it with its scene, whose root starts all its
// managers together at its first update and ticks them, in registration order, once every one has started.
class GameManager : public engine::Component
{
public:
    // Every override calls this first, so a derived Construct already has the scene and the hub.
    void InjectDependencies(engine::Injector& injector) override;

    // Starts the manager; the scene waits for the returned task. The base has nothing to do.
    [[nodiscard]] virtual engine::Task<void> Init();
    // Every frame once the whole scene has started.
    virtual void DoUpdate() {}
    // At quit, once the whole scene has started.
    virtual void OnQuit() {}

protected:
    GameManager() = default;

    engine::Handle<Scene> m_Scene;
    EventAggregator* m_EventAggregator = nullptr; // the application's hub; lives for the whole run

private:
    void Construct(Scene& scene, EventAggregator& eventAggregator);
};

} // namespace zentu
