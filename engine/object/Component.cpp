#include "engine/object/Component.h"

#include "engine/base/Log.h"
#include "engine/object/GameObject.h"
#include "engine/object/Scene.h"
#include "engine/object/World.h"

#include <algorithm>
#include <string>

namespace engine
{

Component::~Component()
{
    StopAllRoutines();
    // Normally the engine has already disabled and destroyed this component; this covers one that came to life
    // on an object in the middle of its destruction, so no callback list keeps a pointer to it.
    if (m_Owner != nullptr && (m_EnabledDelivered || (m_Created && !m_DestroyedDelivered)))
    {
        World& world = m_Owner->GetWorld();
        if (m_EnabledDelivered)
            world.UnregisterFrameCallbacks(*this, *m_Owner->GetScene());
        world.ForgetEventListener(*this);
    }
}

Transform& Component::GetTransform() const
{
    return m_Owner->GetTransform();
}

Scene* Component::GetScene() const
{
    return m_Owner->GetScene();
}

void Component::SetEnabled(bool enabled)
{
    if (m_Enabled == enabled)
        return;
    m_Enabled = enabled;
    if (!m_Created || !m_Owner->ActiveInHierarchy())
        return;
    World& world = m_Owner->GetWorld();
    if (enabled && !m_EnabledDelivered)
        world.DeliverEnabled(*this);
    else if (!enabled && m_EnabledDelivered)
        world.DeliverDisabled(*this);
}

void Component::Destroy()
{
    if (m_PendingDestroy)
        return;
    m_Owner->GetWorld().RequestDestroy(*this);
}

RoutineHandle Component::StartRoutine(Routine routine)
{
    if (!routine.m_Frame)
    {
        ENGINE_LOG_ERROR("An empty routine was started on ", TypeName(), " on '", m_Owner->Name(), "'");
        return {};
    }
    if (!m_Owner->ActiveInHierarchy())
    {
        ENGINE_LOG_WARNING("A routine was not started: ", TypeName(), " on '", m_Owner->Name(),
                           "' is on an inactive object");
        return {};
    }
    // Sweeping only when the list has doubled keeps many short routines on one component linear.
    if (m_Routines.size() >= 8 && m_Routines.size() >= 2 * m_RoutinesAfterSweep)
    {
        std::erase_if(m_Routines, [](const auto& state) { return state->finished; });
        m_RoutinesAfterSweep = m_Routines.size();
    }
    std::string ownerName;
    ownerName.append(TypeName()).append(" on '").append(m_Owner->Name()).append("'");
    // Listed before its first step runs: a first step that disables this component or deactivates its object
    // must stop it like any later step would.
    m_Routines.push_back(routine.m_Frame.promise().State());
    std::shared_ptr<detail::RoutineState> state = routine.Start(std::move(ownerName));
    if (state->finished && !m_Routines.empty() && m_Routines.back() == state)
        m_Routines.pop_back();
    return RoutineHandle(std::move(state));
}

void Component::Stop(detail::RoutineState& routine)
{
    detail::Liveness& liveness = *routine.liveness;
    if (routine.finished || liveness.destroyed || !liveness.alive)
        return;
    liveness.alive = false;
    // A routine stopping itself (or its own component) is still on the stack: it is destroyed once it suspends.
    if (!liveness.running)
        liveness.frame.destroy();
}

void Component::StopRoutine(const RoutineHandle& handle)
{
    // A finished routine has nothing left to stop, whoever it belonged to.
    if (handle.m_State == nullptr || handle.m_State->finished)
        return;
    const bool ours = std::any_of(m_Routines.begin(), m_Routines.end(),
                                  [&handle](const auto& state) { return state == handle.m_State; });
    if (!ours)
    {
        ENGINE_LOG_WARNING("A routine was not stopped: it does not belong to ", TypeName(), " on '", m_Owner->Name(),
                           "'");
        return;
    }
    Stop(*handle.m_State);
}

void Component::StopAllRoutines()
{
    if (m_Routines.empty())
        return;
    // Stopping one can start or stop others (its frame's locals go away), so work on a list of our own.
    std::vector<std::shared_ptr<detail::RoutineState>> routines = std::move(m_Routines);
    m_Routines.clear();
    m_RoutinesAfterSweep = 0;
    for (const auto& routine : routines)
        Stop(*routine);
}

} // namespace engine
