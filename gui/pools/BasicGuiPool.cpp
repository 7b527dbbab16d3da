/*
 * Leaves a rented item untouched; GuiPool::RentOf activates it later.
 */
#include "gui/pools/BasicGuiPool.h"

namespace zentu
{

void BasicGuiPool::OnBeforeRent(engine::Component& instance)
{
    (void)instance;
}

} // namespace zentu
