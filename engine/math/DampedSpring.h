#pragma once

#include "engine/math/Math.h"

#include <cstddef>
#include <vector>

namespace engine
{

/// A three-component spring stepped once per physics step: camera bob and kicks, the weapon's sway and recoil.
/// Each step the velocity is pulled towards the rest state by the stiffness (per axis), then multiplied by the
/// velocity multiplier (per axis, 1 − damping), and the state moves by the velocity; a velocity slower than the
/// minimum stops. The state never goes below the lower bound on any axis, and reaching it ends the motion into it.
/// Forces add to the velocity, at once or spread over steps. Units are the caller's (metres, degrees); the dynamics
/// count steps, not seconds, so a spring behaves the same at any step length. The owner applies the state to whatever
/// it drives.
class DampedSpring final
{
public:
    // The velocity multiplier's complement, 0.25, and the stiffness 0.01 of an untuned spring.
    static constexpr float DefaultStiffness = 0.01f;
    static constexpr float DefaultDamping = 0.25f;
    // A soft force is spread over at most this many steps (three seconds of 0.025 s steps).
    static constexpr int MaxSoftForceSteps = 120;
    // The near-rest test: the state within 0.025 of the rest state.
    static constexpr float NearRestSquaredDistance = 0.000625f;

    DampedSpring() = default;
    explicit DampedSpring(const Vector3& restState, float minVelocity = 0.0000001f);

    // Stiffness on every axis, and 1 − damping as the velocity multiplier on every axis.
    void LoadSettings(float stiffness, float damping);
    void SetStiffness(const Vector3& stiffness) { m_Stiffness = stiffness; }
    // The per-step velocity multiplier (1 − damping) of each axis.
    void SetVelocityMultiplier(const Vector3& multiplier) { m_VelocityMultiplier = multiplier; }
    // Velocities whose length is below this stop; 0 never stops one.
    void SetMinVelocity(float minVelocity) { m_MinVelocity = minVelocity; }
    // The lowest state of each axis; -infinity (the default) bounds nothing.
    void SetLowerBound(const Vector3& lowerBound) { m_LowerBound = lowerBound; }
    void SetRestState(const Vector3& restState) { m_RestState = restState; }
    // Moves the state without touching the velocity (raised to the lower bound).
    void SetState(const Vector3& state);

    // Added to the velocity at once.
    void AddForce(const Vector3& force) { m_Velocity += force; }
    // Added to the velocity in equal parts over the next steps (1 to MaxSoftForceSteps; fewer count as 1, more as
    // the maximum), on top of any soft force still under way.
    void AddSoftForce(const Vector3& force, int steps);
    // The velocity and every pending soft force are cleared; the state stays where it is.
    void Stop();
    // From now on the velocity is held back and let through again in full over seconds of the time given to Step,
    // linearly; 0 or less ends a fade under way.
    void FadeVelocityIn(float seconds);

    // One physics step of stepSeconds (which only the velocity fade counts).
    void Step(float stepSeconds);

    [[nodiscard]] const Vector3& State() const { return m_State; }
    [[nodiscard]] const Vector3& RestState() const { return m_RestState; }
    [[nodiscard]] const Vector3& Velocity() const { return m_Velocity; }
    [[nodiscard]] bool IsNearRest() const;

private:
    Vector3 m_State{0.0f};
    Vector3 m_RestState{0.0f};
    Vector3 m_Velocity{0.0f};
    Vector3 m_Stiffness{DefaultStiffness};
    Vector3 m_VelocityMultiplier{1.0f - DefaultDamping};
    Vector3 m_LowerBound{-std::numeric_limits<float>::infinity()};
    float m_MinVelocity = 0.0000001f;
    // Soft forces still to come: the one for the next step first, kept as a ring so steps never shift the rest.
    std::vector<Vector3> m_SoftForces;
    std::size_t m_SoftForceNext = 0;
    std::size_t m_SoftForceSteps = 0; // how many of the ring's entries are pending
    float m_FadeSeconds = 0.0f; // length of the velocity fade under way; 0 when none is
    float m_FadeElapsed = 0.0f;
};

} // namespace engine
