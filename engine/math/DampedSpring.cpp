/*
 * Moves a state towards its rest value one step at a time. Forces reach the velocity directly or
 * wait in a ring of future shares, from which Step takes one entry per call. Step then applies
 * pull, damping, fade and the minimum-speed cut in that order before moving the state and holding
 * it to the lower bound.
 */
#include "engine/math/DampedSpring.h"

#include <algorithm>

namespace engine
{

DampedSpring::DampedSpring(const Vector3& restState, float minVelocity)
    : m_State(restState)
    , m_RestState(restState)
    , m_MinVelocity(minVelocity)
{
}

void DampedSpring::LoadSettings(float stiffness, float damping)
{
    m_Stiffness = Vector3(stiffness);
    m_VelocityMultiplier = Vector3(1.0f - damping);
}

void DampedSpring::SetState(const Vector3& state)
{
    m_State = glm::max(state, m_LowerBound);
}

void DampedSpring::AddSoftForce(const Vector3& force, int steps)
{
    // At least 1, so the division below is never by zero.
    const auto count = static_cast<std::size_t>(std::clamp(steps, 1, MaxSoftForceSteps));
    // The ring is allocated by the first soft force and keeps its full size from then on, so the
    // modulo here and in Step has a non-zero divisor.
    if (m_SoftForces.size() < static_cast<std::size_t>(MaxSoftForceSteps))
        m_SoftForces.assign(static_cast<std::size_t>(MaxSoftForceSteps), Vector3(0.0f));
    const Vector3 share = force / static_cast<float>(count);
    // Adding lets forces overlap: with the next slot at 118 and 4 steps, the shares land in 118,
    // 119, 0 and 1.
    for (std::size_t i = 0; i < count; ++i)
        m_SoftForces[(m_SoftForceNext + i) % m_SoftForces.size()] += share;
    // Overlapping forces share slots, so the longest one sets the count, not the sum.
    m_SoftForceSteps = std::max(m_SoftForceSteps, count);
}

void DampedSpring::Stop()
{
    m_Velocity = Vector3(0.0f);
    // Zeroed as well as uncounted, since a later AddSoftForce adds onto whatever the slots hold.
    std::fill(m_SoftForces.begin(), m_SoftForces.end(), Vector3(0.0f));
    m_SoftForceSteps = 0;
}

void DampedSpring::FadeVelocityIn(float seconds)
{
    m_FadeSeconds = std::max(seconds, 0.0f);
    m_FadeElapsed = 0.0f;
}

void DampedSpring::Step(float stepSeconds)
{
    if (m_SoftForceSteps > 0)
    {
        Vector3& due = m_SoftForces[m_SoftForceNext];
        m_Velocity += due;
        // The slot comes round again as a future step, so it must be left empty.
        due = Vector3(0.0f);
        m_SoftForceNext = (m_SoftForceNext + 1) % m_SoftForces.size();
        --m_SoftForceSteps;
    }

    // With state 1, rest 0 and the default settings, a still spring gets -0.01, damped to -0.0075.
    m_Velocity += (m_RestState - m_State) * m_Stiffness;
    m_Velocity *= m_VelocityMultiplier;
    if (m_FadeSeconds > 0.0f)
    {
        m_FadeElapsed += std::max(stepSeconds, 0.0f);
        if (m_FadeElapsed >= m_FadeSeconds)
            m_FadeSeconds = 0.0f;
        else
            m_Velocity *= m_FadeElapsed / m_FadeSeconds;
    }
    if (SqrMagnitude(m_Velocity) < m_MinVelocity * m_MinVelocity)
        m_Velocity = Vector3(0.0f);

    m_State += m_Velocity;
    // At the bound the motion into it ends, or the spring would stay pressed there until the pull had worn the
    // stored velocity down.
    for (glm::length_t axis = 0; axis < 3; ++axis)
    {
        if (m_State[axis] < m_LowerBound[axis])
        {
            m_State[axis] = m_LowerBound[axis];
            // Only motion further down is dropped; upward velocity survives.
            m_Velocity[axis] = std::max(m_Velocity[axis], 0.0f);
        }
    }
}

bool DampedSpring::IsNearRest() const
{
    return SqrMagnitude(m_State - m_RestState) < NearRestSquaredDistance;
}

} // namespace engine
