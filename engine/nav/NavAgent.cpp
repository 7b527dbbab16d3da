/*
 * Keeps an agent's walking settings and hands its orders to the navigation system of its world,
 * which does the moving. System() looks that system up on each call, so an agent outside a scene
 * still takes setting changes, while orders give false, the velocity reads zero and the remaining
 * distance infinite. The setters store the new value before they notify the system, because it
 * reads the fields back from the agent.
 */
#include "engine/nav/NavAgent.h"

#include "engine/base/Log.h"
#include "engine/nav/NavigationSystem.h"
#include "engine/object/Scene.h"
#include "engine/object/World.h"
#include "engine/serial/FieldTable.h"

#include <cmath>
#include <limits>

namespace engine
{

void NavAgent::DeclareFields(FieldTable<NavAgent>& fields)
{
    fields.Add("speed", &NavAgent::m_Speed).AtLeast(0.0f);
    fields.Add("turnSpeed", &NavAgent::m_TurnSpeed).AtLeast(0.0f);
    fields.Add("acceleration", &NavAgent::m_Acceleration).AtLeast(0.0f);
    // The lower limit matches the one SetRadius enforces at run time.
    fields.Add("radius", &NavAgent::m_Radius).Range(0.01f, 100.0f);
    fields.Add("height", &NavAgent::m_Height).Range(0.01f, 100.0f);
    fields.Add("arrivalDistance", &NavAgent::m_ArrivalDistance).AtLeast(0.0f);
    fields.Add("areaMask", &NavAgent::m_AreaMask);
    fields.Add("stopped", &NavAgent::m_Stopped);
}

NavigationSystem* NavAgent::System() const
{
    Scene* scene = GetScene();
    return scene != nullptr ? scene->GetWorld().System<NavigationSystem>() : nullptr;
}

void NavAgent::OnEnabled()
{
    if (NavigationSystem* system = System())
        system->AddAgent(*this);
}

void NavAgent::OnDisabled()
{
    if (NavigationSystem* system = System())
        system->RemoveAgent(*this);
}

bool NavAgent::MoveTo(const Vector3& destination)
{
    NavigationSystem* system = System();
    return system != nullptr && system->MoveAgent(*this, destination);
}

bool NavAgent::FollowPath(const NavPath& path)
{
    NavigationSystem* system = System();
    return system != nullptr && system->MoveAgentAlong(*this, path);
}

void NavAgent::SetStopped(bool stopped)
{
    // A repeated call must not reach StopAgent, which would send the crowd the same request again.
    if (m_Stopped == stopped)
        return;
    // StopAgent reads this flag to tell stopping from letting go, so it has to change first.
    m_Stopped = stopped;
    if (NavigationSystem* system = System())
        system->StopAgent(*this);
}

void NavAgent::SetSpeed(float metresPerSecond)
{
    // The finite test also catches NaN, which would pass the comparison with 0.
    if (!std::isfinite(metresPerSecond) || metresPerSecond < 0.0f)
    {
        ENGINE_LOG_WARNING("NavAgent on '", Owner().Name(), "': speed ", metresPerSecond, " refused; it stays ",
                           m_Speed);
        return;
    }
    m_Speed = metresPerSecond;
    if (NavigationSystem* system = System())
        system->RefreshAgent(*this);
}

void NavAgent::SetRadius(float metres)
{
    if (!std::isfinite(metres) || metres < 0.01f)
    {
        ENGINE_LOG_WARNING("NavAgent on '", Owner().Name(), "': radius ", metres, " refused; it stays ", m_Radius);
        return;
    }
    m_Radius = metres;
    if (NavigationSystem* system = System())
        system->RefreshAgent(*this);
}

void NavAgent::SetAreaMask(std::uint32_t areaMask)
{
    // The mask selects one of the crowd's shared filters, so an agent already placed needs the
    // refresh to be moved to another filter.
    m_AreaMask = areaMask;
    if (NavigationSystem* system = System())
        system->RefreshAgent(*this);
}

Vector3 NavAgent::Velocity() const
{
    const NavigationSystem* system = System();
    return system != nullptr ? system->AgentVelocity(*this) : Vector3(0.0f);
}

float NavAgent::RemainingDistance() const
{
    const NavigationSystem* system = System();
    return system != nullptr ? system->AgentRemainingDistance(*this) : std::numeric_limits<float>::infinity();
}

} // namespace engine
