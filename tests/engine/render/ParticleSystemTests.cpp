/*
 * Steps particle emitters through frames of a sixtieth of a second and checks how many particles
 * exist and where they are. Most tests set an emitter's fields while its object is inactive, then
 * activate it, because enabling starts playback with whatever values are there. From then on only
 * scene steps move time forward, so expected counts follow from rate, bursts, lifetime and frames
 * stepped. The tests also follow play state through child emitters, out-of-range values, seeds and
 * a stopped time scale.
 */
#include "engine/render/ParticleSystem.h"
#include "tests/engine/render/RenderTestScene.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{

using engine::ParticleSystem;

class ParticleSystemTest : public ::testing::Test
{
protected:
    // Returns with the object still inactive; the caller sets the remaining values and then
    // activates it. The start speed makes particles move, which the position checks rely on.
    ParticleSystem& MakeEmitter(engine::GameObject& object)
    {
        // Added inactive so the authored values are in place before it plays on enable.
        object.SetActive(false);
        ParticleSystem& emitter = m_Scene.Add<ParticleSystem>(object);
        emitter.startSpeed = 2.0f;
        return emitter;
    }

    tests::RenderTestScene m_Scene;
};

TEST_F(ParticleSystemTest, AOneShotBurstPlaysUntilItsLastParticleHasGone)
{
    engine::GameObject& object = m_Scene.Spawn("Explosion");
    ParticleSystem& emitter = MakeEmitter(object);
    emitter.loop = false;
    emitter.duration = 0.5f;
    emitter.rateOverTime = 0.0f;
    emitter.startLifetime = 1.0f;
    // Each burst is a time and a count: 30 particles at the start and 10 more after a quarter of a
    // second.
    emitter.bursts = {{0.0f, 30}, {0.25f, 10}};
    object.SetActive(true);

    EXPECT_TRUE(emitter.IsPlaying()) << "plays on enable";
    m_Scene.Step();
    EXPECT_EQ(emitter.ParticleCount(), 30u) << "the burst at the start";
    m_Scene.Step(30); // 0.5 s
    // About half a second in, both bursts have fired and no particle has reached its lifetime of
    // one second, so 30 + 10 are there.
    EXPECT_EQ(emitter.ParticleCount(), 40u);
    EXPECT_FALSE(emitter.IsEmitting()) << "the duration is over";
    EXPECT_TRUE(emitter.IsPlaying()) << "its particles still fly";
    // This brings the run to about 1.5 s. The later burst, born at 0.25 s, is gone by 1.25 s.
    m_Scene.Step(60);
    EXPECT_EQ(emitter.ParticleCount(), 0u);
    EXPECT_FALSE(emitter.IsPlaying());
    EXPECT_FALSE(emitter.IsAlive());
}

TEST_F(ParticleSystemTest, ALoopEmitsAtItsRateAndStopsOnRequest)
{
    engine::GameObject& object = m_Scene.Spawn("Smoke");
    ParticleSystem& emitter = MakeEmitter(object);
    emitter.rateOverTime = 30.0f;
    // At 30 a second, one loop is worth 7.5 particles. Dropping the half at the end of each of the
    // four loops would give 28, outside the tolerance below.
    emitter.duration = 0.25f;
    // Longer than the whole test, so no particle dies and the count equals what was emitted.
    emitter.startLifetime = 10.0f;
    object.SetActive(true);

    m_Scene.Step(60);
    EXPECT_NEAR(static_cast<double>(emitter.ParticleCount()), 30.0, 1.0) << "30 a second over many loops";

    emitter.Stop();
    m_Scene.Step(10);
    // After a stop on request the emitter no longer counts as playing although particles remain,
    // unlike one whose duration has simply run out.
    EXPECT_FALSE(emitter.IsPlaying());
    EXPECT_NEAR(static_cast<double>(emitter.ParticleCount()), 30.0, 1.0) << "stopping keeps what was emitted";
    emitter.Stop(true, ParticleSystem::StopBehavior::StopEmittingAndClear);
    EXPECT_EQ(emitter.ParticleCount(), 0u);
}

TEST_F(ParticleSystemTest, RateOverDistanceFollowsTheEmittersPath)
{
    engine::GameObject& object = m_Scene.Spawn("MissileSmoke");
    ParticleSystem& emitter = MakeEmitter(object);
    emitter.rateOverTime = 0.0f;
    emitter.rateOverDistanceMultiplier = 4.0f;
    emitter.simulationSpace = ParticleSystem::SimulationSpace::World;
    object.SetActive(true);

    m_Scene.Step(10);
    EXPECT_EQ(emitter.ParticleCount(), 0u) << "standing still emits nothing";
    for (int frame = 0; frame < 10; ++frame)
    {
        // Half a unit a frame at 4 a unit makes two particles in each of the ten frames.
        object.GetTransform().Translate({0, 0, 0.5f}, engine::Space::World);
        m_Scene.Step();
    }
    EXPECT_EQ(emitter.ParticleCount(), 20u) << "5 world units at 4 a unit";

    emitter.rateOverDistanceMultiplier = 0.0f; // a missile's trail multiplier reset for its next flight
    // Ten units at the old multiplier would have added 40 particles.
    object.GetTransform().Translate({0, 0, 10}, engine::Space::World);
    m_Scene.Step();
    EXPECT_EQ(emitter.ParticleCount(), 20u);
}

TEST_F(ParticleSystemTest, PlayStopAndClearReachTheEmittersBelow)
{
    engine::GameObject& root = m_Scene.Spawn("Effect");
    ParticleSystem& flash = MakeEmitter(root);
    // The root is already inactive here, so the child's emitter cannot start before playOnEnable
    // is turned off below.
    engine::GameObject& child = root.CreateChild("Sparks");
    ParticleSystem& sparks = m_Scene.Add<ParticleSystem>(child);
    for (ParticleSystem* emitter : {&flash, &sparks})
    {
        emitter->playOnEnable = false;
        emitter->startLifetime = 5.0f;
        emitter->rateOverTime = 60.0f;
    }
    root.SetActive(true);
    EXPECT_FALSE(flash.IsPlaying());

    flash.Play();
    m_Scene.Step(10);
    EXPECT_TRUE(sparks.IsPlaying());
    EXPECT_GT(sparks.ParticleCount(), 0u);

    flash.Clear();
    EXPECT_EQ(sparks.ParticleCount(), 0u);
    // False limits the call to this emitter. Without an argument, Play, Clear, Stop and IsPlaying
    // take in the emitters below it too.
    flash.Stop(false);
    EXPECT_TRUE(flash.IsPlaying()) << "the child still plays";
    EXPECT_FALSE(flash.IsPlaying(false));
    flash.Stop();
    EXPECT_FALSE(sparks.IsPlaying());
}

TEST_F(ParticleSystemTest, ValuesSetInCodeOutsideTheAuthoredRangesEmitAsTheNearestAuthoredOnes)
{
    struct Case
    {
        const char* name;
        float duration;
        float rateOverTime;
        float rateOverDistanceMultiplier;
        std::size_t particles; // after a sixth of a second, the emitter moving 100 units a frame
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // A duration below the shortest a file may hold counts as that, so the burst at its start fills the system.
    for (const Case& c :
         {Case{"no duration", 0.0f, 10.0f, 0.0f, 50}, Case{"a negative duration", -1.0f, 10.0f, 0.0f, 50},
          Case{"a duration that is not a number", nan, 10.0f, 0.0f, 50},
          Case{"a rate past what an int counts", 0.5f, 1e30f, 0.0f, 50},
          Case{"a rate that is not a number", 0.5f, nan, 0.0f, 1},
          Case{"a huge rate over distance", 0.5f, 0.0f, 1e30f, 50}})
    {
        SCOPED_TRACE(c.name);
        engine::GameObject& object = m_Scene.Spawn(c.name);
        ParticleSystem& emitter = MakeEmitter(object);
        emitter.duration = c.duration;
        emitter.rateOverTime = c.rateOverTime;
        emitter.rateOverDistanceMultiplier = c.rateOverDistanceMultiplier;
        // Fires at the start of each loop. A loop of 0.5 s starts once in the ten frames, so a
        // rate that is not a number, which emits nothing, leaves one particle. The shortest loops
        // repeat the burst until the system is full.
        emitter.bursts = {{0.0f, 1}};
        // The cap that the huge rates must stop at; 1e30 is far beyond what an int can hold, so
        // the amount has to be limited before it becomes a count.
        emitter.maxParticles = 50;
        object.SetActive(true);
        for (int frame = 0; frame < 10; ++frame)
        {
            object.GetTransform().SetPosition({static_cast<float>(frame) * 100.0f, 0.0f, 0.0f});
            m_Scene.Step();
        }
        EXPECT_EQ(emitter.ParticleCount(), c.particles);
        EXPECT_TRUE(emitter.IsPlaying());
    }
}

TEST_F(ParticleSystemTest, TheSameSeedEmitsTheSameWay)
{
    // Builds a new emitter with a fixed seed and returns its particle positions after three
    // frames. The second run starts later in the scene's time and under another name, so equal
    // results show that neither affects the random values.
    const auto run = [this](const char* name) {
        engine::GameObject& object = m_Scene.Spawn(name);
        ParticleSystem& emitter = MakeEmitter(object);
        emitter.randomSeed = 77;
        emitter.shapeAngle = 40.0f;
        emitter.bursts = {{0.0f, 5}};
        object.SetActive(true);
        m_Scene.Step(3);
        std::vector<engine::Vector3> positions;
        for (const auto& particle : emitter.Particles())
            positions.push_back(particle.position);
        return positions;
    };
    const auto first = run("First");
    ASSERT_EQ(first.size(), 5u);
    EXPECT_EQ(run("Second"), first);
    EXPECT_NE(first[0], first[1]) << "particles spread over the cone";
}

TEST_F(ParticleSystemTest, APausedGameFreezesTheParticles)
{
    engine::GameObject& object = m_Scene.Spawn("Dust");
    ParticleSystem& emitter = MakeEmitter(object);
    emitter.bursts = {{0.0f, 3}};
    emitter.rateOverTime = 0.0f;
    object.SetActive(true);
    m_Scene.Step(2);
    // A copy, not a reference, since the steps below update the particles in place.
    const ParticleSystem::Particle before = emitter.Particles().front();
    // Shows that the particle was ageing before the pause; otherwise an unchanged age would prove
    // nothing.
    ASSERT_GT(before.age, 0.0f);

    // Frames still run at a time scale of zero, but no game time passes in them.
    m_Scene.Scene().GetTime().SetTimeScale(0.0f);
    m_Scene.Step(30);
    EXPECT_EQ(emitter.Particles().front().position, before.position);
    EXPECT_EQ(emitter.Particles().front().age, before.age);
    m_Scene.Scene().GetTime().SetTimeScale(1.0f);
    m_Scene.Step();
    EXPECT_NE(emitter.Particles().front().position, before.position) << "and they fly on after the pause";
}

} // namespace
