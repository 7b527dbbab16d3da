/*
 * Builds, on the first call, the one registry from which stored batch entries are made again by
 * class name.
 */
#include "core/server/BufferedActions.h"

#include "core/server/CacheHeroPowerAction.h"
#include "core/server/EvolveHeroAction.h"
#include "core/server/UnlockHeroAction.h"
#include "core/server/UpgradeSlotAction.h"
#include "core/server/UseNanoBotAction.h"

namespace zentu
{

const engine::TypeRegistry<BufferServerAction<>>& BufferedActions()
{
    // Filled inside the initializer, so the registry can be const and no caller sees it half
    // filled.
    static const engine::TypeRegistry<BufferServerAction<>> registry = [] {
        engine::TypeRegistry<BufferServerAction<>> actions("batched server actions");
        // A class missing here can still be sent, but not restored.
        actions.Register<EvolveHeroAction>();
        actions.Register<UpgradeSlotAction>();
        actions.Register<CacheHeroPowerAction>();
        actions.Register<UnlockHeroAction>();
        actions.Register<UseNanoBotAction>();
        return actions;
    }();
    return registry;
}

} // namespace zentu
