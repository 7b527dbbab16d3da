/*
 * Hands the container on to the CoreManager on the same object, which makes the bindings; without
 * one, an error is logged and nothing is bound.
 */
#include "core/GameManagerInstaller.h"

#include "core/CoreManager.h"

#include "engine/base/Log.h"
#include "engine/object/GameObject.h"

namespace zentu
{

void GameManagerInstaller::InstallBindings(engine::Container& container)
{
    CoreManager* coreManager = Owner().GetComponent<CoreManager>();
    if (coreManager == nullptr)
    {
        ENGINE_LOG_ERROR("GameManagerInstaller on '", Owner().Name(), "' has no CoreManager beside it");
        return;
    }
    coreManager->InstallBindings(container);
}

} // namespace zentu
