#include "engine/loop/EngineComponents.h"

#include "engine/content/ComponentRegistry.h"
#include "engine/di/ContextComponents.h"
#include "engine/render/Renderer.h"

namespace engine
{

void RegisterEngineComponents(ComponentRegistry& registry)
{
    registry.Register<Renderer>();
    RegisterContextComponents(registry);
}

} // namespace engine
