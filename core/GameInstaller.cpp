/*
 * Supplies the hook that CoreManager receives by injection, so CoreManager depends on the
 * interface alone.
 */
#include "core/GameInstaller.h"

#include "core/ICoreManagerImplementation.h"
#include "core/ZentuCoreManager.h"

#include "engine/di/Binder.h"
#include "engine/di/Container.h"

namespace zentu
{

void GameInstaller::InstallBindings(engine::Container& container)
{
    container.Bind<ICoreManagerImplementation>().ToNewComponentOn<ZentuCoreManager>(Owner());
}

} // namespace zentu
