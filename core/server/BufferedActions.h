#pragma once

#include "core/server/BufferServerAction.h"

#include "engine/serial/TypeRegistry.h"

namespace zentu
{

// The batched actions a batch stored on the device may hold, by class name ("EvolveHeroAction"). The list is
// closed: a stored entry naming anything else is logged and dropped, so stored text never chooses what is built.
// A batched action of any other class is sent like these but cannot be kept on the device.
[[nodiscard]] const engine::TypeRegistry<BufferServerAction<>>& BufferedActions();

} // namespace zentu
