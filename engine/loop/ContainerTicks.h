#pragma once

#include "engine/loop/MainLoop.h"

#include <array>

namespace engine
{

class Container;

/// Drives the hooks of a context and every context below it from a main loop: Tick before the components'
/// updates, FixedTick after each fixed step's FixedUpdate callbacks, LateTick after the late updates. Made by the
/// composition root on the project context; the context and the loop must outlive it. Removes its frame hooks when
/// it goes.
class ContainerTicks final
{
public:
    ContainerTicks(MainLoop& loop, Container& project);
    ~ContainerTicks();
    ContainerTicks(const ContainerTicks&) = delete;
    ContainerTicks& operator=(const ContainerTicks&) = delete;

private:
    MainLoop* m_Loop;
    std::array<MainLoop::HookId, 3> m_Hooks{};
};

} // namespace engine
