#pragma once

#include "engine/math/Color.h"
#include "engine/math/Math.h"
#include "engine/math/Random.h"
#include "engine/object/Component.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace engine
{

class Material;
class RenderSystem;
template <typename T>
class FieldTable;

/// An emitter of short-lived sprites (sparks, smoke, an explosion's flash): it emits over its duration at a rate
/// per second and per world unit it moves, plus authored bursts, from a cone around its forward axis, and moves what
/// it emitted under its start speed and gravity until each particle's lifetime is over. A looping emitter starts
/// its duration over; a one-shot one stops emitting at its end and stops playing once its last particle has gone.
/// The render system simulates it every frame on the scaled clock, so slow motion slows it and pause freezes it.
/// Play, Stop and Clear reach the emitters on the objects below too unless told otherwise, as one effect is often
/// several emitters.
class ParticleSystem final : public Component
{
    ENGINE_TYPE(ParticleSystem)

public:
    enum class SimulationSpace : std::uint8_t
    {
        Local, // particles move with the emitter
        World, // particles stay where they were emitted
    };

    enum class StopBehavior : std::uint8_t
    {
        StopEmitting, // what was emitted lives on
        StopEmittingAndClear,
    };

    struct Burst
    {
        float time = 0.0f; // seconds into the duration
        int count = 1;

        static void DeclareFields(FieldTable<Burst>& fields);
    };

    struct Particle
    {
        Vector3 position{0.0f}; // in the simulation space
        Vector3 velocity{0.0f}; // world units per second, in the simulation space
        float age = 0.0f; // seconds
        float lifetime = 1.0f;
        float size = 1.0f;
        Color color;
    };

    float duration = 5.0f; // seconds, above 0
    bool loop = true;
    float startDelay = 0.0f; // seconds after Play before the first emission
    float startLifetime = 5.0f; // seconds
    float startSpeed = 5.0f; // world units per second
    float startSizeMultiplier = 1.0f; // world units across
    Color startColor;
    float gravityModifier = 0.0f; // times the world's gravity (9.81 down)
    int maxParticles = 1000;
    bool playOnEnable = true;
    SimulationSpace simulationSpace = SimulationSpace::Local;
    float rateOverTime = 10.0f; // particles per second
    float rateOverDistanceMultiplier = 0.0f; // particles per world unit the emitter moves
    std::vector<Burst> bursts;
    float shapeAngle = 25.0f; // half angle of the emission cone, degrees
    float shapeRadius = 1.0f; // radius of the cone's base, world units
    std::uint64_t randomSeed = 0; // 0: the engine's fixed seed; the same seed emits the same way
    std::shared_ptr<Material> material;

    static constexpr float Gravity = 9.81f; // world units per second squared, down
    static constexpr std::uint64_t DefaultSeed = 0x5EED;

    ParticleSystem();
    ~ParticleSystem() override;

    static void DeclareFields(FieldTable<ParticleSystem>& fields);

    void OnEnabled() override;
    void OnDisabled() override;

    // Starts the duration from its beginning; a system that is playing already goes on as it is.
    void Play(bool withChildren = true);
    void Stop(bool withChildren = true, StopBehavior behavior = StopBehavior::StopEmitting);
    // Removes every particle; emission goes on as it was.
    void Clear(bool withChildren = true);

    // From Play until Stop, or for a one-shot system until its last particle has gone after its duration.
    [[nodiscard]] bool IsPlaying(bool withChildren = true) const;
    [[nodiscard]] bool IsEmitting() const { return m_Playing && m_Emitting; }
    // Playing, or with particles left.
    [[nodiscard]] bool IsAlive(bool withChildren = true) const;
    [[nodiscard]] std::size_t ParticleCount() const { return m_Particles.size(); }
    [[nodiscard]] const std::vector<Particle>& Particles() const { return m_Particles; }
    // A particle's position in world space.
    [[nodiscard]] Vector3 WorldPosition(const Particle& particle) const;
    // Seconds into the current duration (the delay included).
    [[nodiscard]] float PlaybackTime() const { return m_Time; }

    // One step of deltaSeconds (scaled); the render system calls it once a frame.
    void Simulate(float deltaSeconds);

private:
    template <typename Visit>
    void ForEach(bool withChildren, const Visit& visit);
    template <typename Visit>
    [[nodiscard]] bool AnyOf(bool withChildren, const Visit& visit) const;

    void PlaySelf();
    void Emit(int count);

    std::vector<Particle> m_Particles;
    Random m_Random;
    float m_Time = 0.0f;
    float m_EmitDebt = 0.0f; // fractions of a particle owed to the rates
    Vector3 m_LastPosition{0.0f};
    bool m_Playing = false;
    bool m_Emitting = false;
};

} // namespace engine
