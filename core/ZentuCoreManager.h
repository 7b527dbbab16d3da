#pragma once

#include "core/ICoreManagerImplementation.h"

#include "engine/async/Subscription.h"
#include "engine/base/TypeInfo.h"
#include "engine/object/Component.h"
#include "engine/object/Handle.h"

namespace engine
{
class Injector;
}

namespace zentu
{

class EventAggregator;
class SceneLoader;

// The game's hook into the core manager, made by the container on the core object. It holds the scene loader and
// logs every scene that finishes starting.
class ZentuCoreManager final : public engine::Component, public ICoreManagerImplementation
{
    ENGINE_TYPE(ZentuCoreManager)

public:
    void InjectDependencies(engine::Injector& injector) override;

    void Init() override {}
    void DoUpdate() override {}

    [[nodiscard]] EventAggregator* eventAggregator() const { return m_EventAggregator; }

private:
    void Construct(SceneLoader& sceneLoader, EventAggregator& coreEventAgregator);

    engine::Handle<SceneLoader> m_SceneLoader; // on the project object; lives for the whole run
    EventAggregator* m_EventAggregator = nullptr; // lives for the whole run
    engine::Subscription m_SceneInitialized;
};

} // namespace zentu
