/*
 * Emits particles from a cone, moves them and drops them when their lifetime is over. Each
 * Simulate step first moves and expires the existing particles, then works out how many the rates
 * and bursts owe for the time covered, and hands that number to Emit. Two flags carry the state: a
 * one-shot system stops emitting at the end of its duration but counts as playing until its last
 * particle is gone. Time runs on from Play without wrapping, and loop cycles are derived from it.
 */
#include "engine/render/ParticleSystem.h"

#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"
#include "engine/render/Material.h"
#include "engine/render/RenderSystem.h"
#include "engine/serial/FieldTable.h"

#include <algorithm>
#include <cmath>

namespace engine
{

template <>
struct EnumNames<ParticleSystem::SimulationSpace>
{
    static constexpr EnumName<ParticleSystem::SimulationSpace> entries[] = {
        {ParticleSystem::SimulationSpace::Local, "Local"}, {ParticleSystem::SimulationSpace::World, "World"}};
};

namespace
{

// A frame longer than this many durations (a hitch in a fast loop) emits the bursts of that many cycles only.
constexpr int MaxCyclesPerStep = 16;
// The shortest duration, as authored files are held to; one set in code below it counts as this.
constexpr float MinimumDuration = 0.0001f;
// The emission cone stays a cone: at 90 degrees it would emit sideways forever.
constexpr float MaxShapeAngle = 89.0f;

} // namespace

void ParticleSystem::Burst::DeclareFields(FieldTable<Burst>& fields)
{
    fields.Add("time", &Burst::time).AtLeast(0.0f);
    fields.Add("count", &Burst::count).AtLeast(0);
}

ParticleSystem::ParticleSystem()
    : m_Random(DefaultSeed)
{
}

ParticleSystem::~ParticleSystem() = default;

// These limits are declared for authored values. The fields are public and code can set them
// freely, so Simulate and Emit guard duration, maxParticles and shapeAngle again.
void ParticleSystem::DeclareFields(FieldTable<ParticleSystem>& fields)
{
    fields.Add("duration", &ParticleSystem::duration).AtLeast(MinimumDuration);
    fields.Add("loop", &ParticleSystem::loop);
    fields.Add("startDelay", &ParticleSystem::startDelay).AtLeast(0.0f);
    fields.Add("startLifetime", &ParticleSystem::startLifetime).AtLeast(0.0f);
    fields.Add("startSpeed", &ParticleSystem::startSpeed);
    fields.Add("startSizeMultiplier", &ParticleSystem::startSizeMultiplier).AtLeast(0.0f);
    fields.Add("startColor", &ParticleSystem::startColor);
    fields.Add("gravityModifier", &ParticleSystem::gravityModifier);
    fields.Add("maxParticles", &ParticleSystem::maxParticles).AtLeast(0);
    fields.Add("playOnEnable", &ParticleSystem::playOnEnable);
    fields.Add("simulationSpace", &ParticleSystem::simulationSpace);
    fields.Add("rateOverTime", &ParticleSystem::rateOverTime).AtLeast(0.0f);
    fields.Add("rateOverDistanceMultiplier", &ParticleSystem::rateOverDistanceMultiplier).AtLeast(0.0f);
    fields.Add("bursts", &ParticleSystem::bursts);
    fields.Add("shapeAngle", &ParticleSystem::shapeAngle).Range(0.0f, MaxShapeAngle);
    fields.Add("shapeRadius", &ParticleSystem::shapeRadius).AtLeast(0.0f);
    fields.Add("randomSeed", &ParticleSystem::randomSeed);
    fields.Add("material", &ParticleSystem::material);
}

void ParticleSystem::OnEnabled()
{
    // Reseeding here makes a system repeat the same random sequence each time it is enabled.
    m_Random.Reseed(randomSeed != 0 ? randomSeed : DefaultSeed);
    if (RenderSystem* system = RenderSystem::Of(*this))
        system->AddParticleSystem(*this);
    // Starts this system alone, since each one below has its own playOnEnable.
    if (playOnEnable)
        Play(false);
}

void ParticleSystem::OnDisabled()
{
    Stop(false, StopBehavior::StopEmittingAndClear);
    if (RenderSystem* system = RenderSystem::Of(*this))
        system->RemoveParticleSystem(*this);
}

template <typename Visit>
void ParticleSystem::ForEach(bool withChildren, const Visit& visit)
{
    if (!withChildren)
    {
        visit(*this);
        return;
    }
    std::vector<ParticleSystem*> systems;
    Owner().GetComponentsInChildren(systems);
    if (std::ranges::find(systems, this) == systems.end())
        systems.insert(systems.begin(), this); // this object is inactive: it still answers for itself
    for (ParticleSystem* system : systems)
        visit(*system);
}

template <typename Visit>
bool ParticleSystem::AnyOf(bool withChildren, const Visit& visit) const
{
    // Asking this system first covers an inactive object, which the search below may not return.
    // Being asked twice does no harm to a yes or no question.
    if (visit(*this))
        return true;
    if (!withChildren)
        return false;
    std::vector<ParticleSystem*> systems;
    Owner().GetComponentsInChildren(systems);
    return std::ranges::any_of(systems, [&](const ParticleSystem* system) { return visit(*system); });
}

void ParticleSystem::Play(bool withChildren)
{
    ForEach(withChildren, [](ParticleSystem& system) {
        // A one-shot system whose last particles are still alive counts as playing, so Play does
        // not restart it until they are gone or Stop is called.
        if (!system.m_Playing)
            system.PlaySelf();
    });
}

void ParticleSystem::PlaySelf()
{
    m_Playing = true;
    m_Emitting = true;
    m_Time = 0.0f;
    m_EmitDebt = 0.0f;
    // Without this, the first step could charge the distance rate for a move made before Play.
    m_LastPosition = GetTransform().Position();
}

void ParticleSystem::Stop(bool withChildren, StopBehavior behavior)
{
    ForEach(withChildren, [behavior](ParticleSystem& system) {
        system.m_Playing = false;
        system.m_Emitting = false;
        if (behavior == StopBehavior::StopEmittingAndClear)
            system.m_Particles.clear();
    });
}

void ParticleSystem::Clear(bool withChildren)
{
    ForEach(withChildren, [](ParticleSystem& system) { system.m_Particles.clear(); });
}

bool ParticleSystem::IsPlaying(bool withChildren) const
{
    return AnyOf(withChildren, [](const ParticleSystem& system) { return system.m_Playing; });
}

bool ParticleSystem::IsAlive(bool withChildren) const
{
    return AnyOf(withChildren,
                 [](const ParticleSystem& system) { return system.m_Playing || !system.m_Particles.empty(); });
}

Vector3 ParticleSystem::WorldPosition(const Particle& particle) const
{
    if (simulationSpace == SimulationSpace::World)
        return particle.position;
    const Transform& transform = GetTransform();
    return transform.Position() + transform.Rotation() * particle.position;
}

void ParticleSystem::Simulate(float deltaSeconds)
{
    // Written as a negation so that NaN is turned away along with zero and negative steps.
    if (!(deltaSeconds > 0.0f))
        return;

    const Transform& transform = GetTransform();
    Vector3 gravity(0.0f, -Gravity * gravityModifier, 0.0f);
    // Local velocities are in the emitter's rotated space, so gravity is turned into that space to
    // keep pulling down in the world.
    if (simulationSpace == SimulationSpace::Local)
        gravity = glm::inverse(transform.Rotation()) * gravity;
    // Runs before emission, so a new particle is first seen at its starting point with age 0.
    // Velocity is updated before position, so this step's gravity already counts in the move.
    for (Particle& particle : m_Particles)
    {
        particle.age += deltaSeconds;
        particle.velocity += gravity * deltaSeconds;
        particle.position += particle.velocity * deltaSeconds;
    }
    std::erase_if(m_Particles, [](const Particle& particle) { return particle.age >= particle.lifetime; });

    const Vector3 position = transform.Position();
    if (m_Playing && m_Emitting)
    {
        // A usable length above zero is needed because the cycle numbers below are found by
        // dividing by it.
        const float cycleLength = std::isfinite(duration) ? std::max(duration, MinimumDuration) : MinimumDuration;
        const float from = m_Time - startDelay;
        m_Time += deltaSeconds;
        float to = m_Time - startDelay;
        if (!loop)
            to = std::min(to, cycleLength);
        // Time within the start delay is negative and cut off here. With a delay of 1, a step from
        // 0.9 to 1.1 emits for 0.1 seconds only.
        const float start = std::max(from, 0.0f);
        if (to > start)
        {
            m_EmitDebt += rateOverTime * (to - start);
            m_EmitDebt += rateOverDistanceMultiplier * Distance(m_LastPosition, position);
            int burstCount = 0;
            // A step can touch several cycles. With a duration of 2, a step from 3.9 to 4.1 covers
            // cycles 1 and 2, so a burst at time 0 fires at 4.
            const auto firstCycle = static_cast<std::int64_t>(std::floor(static_cast<double>(start) / cycleLength));
            const auto lastCycle =
                std::min(static_cast<std::int64_t>(std::floor(static_cast<double>(to) / cycleLength)),
                         firstCycle + MaxCyclesPerStep);
            for (std::int64_t cycle = firstCycle; cycle <= lastCycle; ++cycle)
            {
                for (const Burst& burst : bursts)
                {
                    const float at = static_cast<float>(cycle) * cycleLength + burst.time;
                    // Each step takes [start, to): a burst at the very start fires on the first step after Play,
                    // and one on a boundary between steps fires once.
                    if (burst.time < cycleLength && at >= start && at < to)
                        burstCount += burst.count;
                }
            }
            // No step emits more than the system holds, so a debt beyond that (a rate set huge, a pooled emitter
            // moved across the level) is let go rather than counted past what an int holds.
            const float most = static_cast<float>(std::max(maxParticles, 0)) + 1.0f;
            m_EmitDebt = std::isfinite(m_EmitDebt) ? Clamp(m_EmitDebt, 0.0f, most) : 0.0f;
            // Only whole particles are emitted and the fraction is carried over: a rate of 10 over
            // 0.25 seconds owes 2.5, so 2 are emitted now and 0.5 waits for the next step.
            const auto owed = static_cast<int>(m_EmitDebt);
            m_EmitDebt -= static_cast<float>(owed);
            Emit(owed + burstCount);
        }
        if (!loop && m_Time - startDelay >= cycleLength)
            m_Emitting = false;
    }
    // Updated even when nothing is emitted, so distance covered in earlier steps of the delay is
    // not charged later.
    m_LastPosition = position;
    // Checked after emission, so particles from the final step keep the system playing.
    if (m_Playing && !m_Emitting && m_Particles.empty())
        m_Playing = false;
}

void ParticleSystem::Emit(int count)
{
    // Particles beyond the room left are dropped, not owed: with 990 alive of 1000, a count of 25
    // adds 10.
    const int room = std::max(0, maxParticles - static_cast<int>(m_Particles.size()));
    count = std::min(count, room);
    if (count <= 0)
        return;
    const Transform& transform = GetTransform();
    const Quaternion rotation = transform.Rotation();
    const Vector3 origin = transform.Position();
    // The tangent is the sideways speed per unit of forward speed at the rim, so 45 degrees gives
    // 1.
    const float spread = std::tan(Clamp(shapeAngle, 0.0f, MaxShapeAngle) * Deg2Rad);
    for (int i = 0; i < count; ++i)
    {
        const Vector2 onBase = m_Random.InsideUnitCircle();
        Vector3 localPosition(onBase * shapeRadius, 0.0f);
        // The same random point sets position and direction: the centre goes straight ahead and
        // the rim leans out by the full angle. Normalizing gives each particle the same start
        // speed.
        Vector3 localVelocity = Normalize(Vector3(onBase * spread, 1.0f)) * startSpeed;
        Particle particle;
        particle.lifetime = startLifetime;
        particle.size = startSizeMultiplier;
        particle.color = startColor;
        // World particles take the emitter's pose once, here; local ones stay relative and
        // WorldPosition applies the pose on each read.
        if (simulationSpace == SimulationSpace::World)
        {
            localPosition = origin + rotation * localPosition;
            localVelocity = rotation * localVelocity;
        }
        particle.position = localPosition;
        particle.velocity = localVelocity;
        m_Particles.push_back(particle);
    }
}

} // namespace engine
