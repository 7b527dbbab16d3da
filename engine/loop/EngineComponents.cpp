#include "engine/loop/EngineComponents.h"

#include "engine/content/ComponentRegistry.h"
#include "engine/di/ContextComponents.h"
#include "engine/nav/NavComponents.h"
#include "engine/physics/PhysicsComponents.h"
#include "engine/render/Renderer.h"

namespace engine
{

void RegisterEngineComponents(ComponentRegistry& registry)
{
    registry.Register<Renderer>();
    RegisterContextComponents(registry);
    RegisterPhysicsComponents(registry);
    RegisterNavComponents(registry);
}

} // namespace engine
