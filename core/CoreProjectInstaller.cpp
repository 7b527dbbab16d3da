/*
 * Puts the application-wide objects on the installer's own object and binds them.
 */
#include "core/CoreProjectInstaller.h"

#include "core/Core.h"
#include "core/EventAggregator.h"
#include "core/SceneLoader.h"

#include "engine/di/Binder.h"
#include "engine/di/Container.h"
#include "engine/object/GameObject.h"

namespace zentu
{

void CoreProjectInstaller::InstallBindings(engine::Container& container)
{
    // Added at once, because ToInstance below needs a Core that already exists.
    Core& core = Owner().AddComponent<Core>();
    container.Bind<SceneLoader>().ToNewComponentOn(Owner());
    container.Bind<Core>().ToInstance(core);
    // The hub is a member of Core, so this binding reaches it through Core and makes no second
    // hub.
    container.Bind<EventAggregator>().FromMember<Core>(&Core::eventAggregator);
}

} // namespace zentu
