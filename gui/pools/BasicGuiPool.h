#pragma once

#include "core/BasicObjectPool.h"

namespace engine
{
class Component;
}

namespace zentu
{

// A pool of one list item of a menu (a hero card, a reward tile): a BasicObjectPool that hands out an item
// without touching its activity, since GuiPool places the item under its new parent before activating it, so the
// item's first callbacks see where it lives. Owned by the menu's GuiPool.
class BasicGuiPool final : public BasicObjectPool
{
public:
    using BasicObjectPool::BasicObjectPool;

protected:
    void OnBeforeRent(engine::Component& instance) override;
};

} // namespace zentu
