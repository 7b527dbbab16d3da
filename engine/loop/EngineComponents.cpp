/*
 * Fills one registry with the engine's component types by passing it to the registration function
 * of each engine area in turn.
 */
#include "engine/loop/EngineComponents.h"

#include "engine/anim/UIClipPlayer.h"
#include "engine/content/ComponentRegistry.h"
#include "engine/di/ContextComponents.h"
#include "engine/nav/NavComponents.h"
#include "engine/physics/PhysicsComponents.h"
#include "engine/anim/AnimRegistration.h"
#include "engine/audio/AudioRegistration.h"
#include "engine/render/RenderRegistration.h"
#include "engine/ui/UiComponents.h"

namespace engine
{

void RegisterEngineComponents(ComponentRegistry& registry)
{
    RegisterRenderComponents(registry);
    RegisterAudioComponents(registry);
    RegisterAnimComponents(registry);
    RegisterContextComponents(registry);
    RegisterPhysicsComponents(registry);
    RegisterNavComponents(registry);
    // Registered by type right here, while the other calls leave the list of types to the function
    // they call.
    registry.Register<UIClipPlayer>();
    RegisterUiComponents(registry);
}

} // namespace engine
