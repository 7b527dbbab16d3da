/*
 * Adds the two context component types to the registry the caller passes, keeping no state of its
 * own.
 */
#include "engine/di/ContextComponents.h"

#include "engine/content/ComponentRegistry.h"
#include "engine/di/ObjectContext.h"
#include "engine/di/ParentSceneContext.h"

namespace engine
{

void RegisterContextComponents(ComponentRegistry& registry)
{
    registry.Register<ObjectContext>();
    registry.Register<ParentSceneContext>();
}

} // namespace engine
