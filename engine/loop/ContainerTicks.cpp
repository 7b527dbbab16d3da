/*
 * Ties a container's three tick calls to phases of the main loop for as long as the object lives.
 */
#include "engine/loop/ContainerTicks.h"

#include "engine/di/Container.h"

namespace engine
{

ContainerTicks::ContainerTicks(MainLoop& loop, Container& project)
    : m_Loop(&loop)
{
    m_Hooks[0] = loop.AddHook(FramePhase::BeforeUpdate, [&project] { project.Tick(); });
    m_Hooks[1] = loop.AddHook(FramePhase::FixedStep, [&project] { project.FixedTick(); });
    m_Hooks[2] = loop.AddHook(FramePhase::AfterLateUpdate, [&project] { project.LateTick(); });
}

ContainerTicks::~ContainerTicks()
{
    // The hooks capture the container by reference, so they leave the loop together with this
    // object.
    for (const MainLoop::HookId hook : m_Hooks)
        m_Loop->RemoveHook(hook);
}

} // namespace engine
