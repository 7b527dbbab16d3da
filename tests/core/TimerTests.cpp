/*
 * Checks a timer service that runs callbacks on a world's game clock. Timers sit in one bucket per
 * loaded scene; due ones fire bucket by bucket, and within a bucket by due time and then in
 * scheduling order. TimerTest schedules callbacks made by Note(), advances its test scene and
 * reads back from m_Fired what ran and when. The later tests build their own worlds, to follow the
 * service from one world to the next, to make calls that must be refused and to destroy an owner
 * before its timer is due.
 */
#include "core/Timer.h"
#include "tests/support/CapturedLog.h"
#include "tests/support/TestScene.h"

#include "engine/object/Component.h"
#include "engine/object/GameObject.h"
#include "engine/object/Scene.h"
#include "engine/object/SceneManager.h"
#include "engine/object/World.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace
{

using Labels = std::vector<std::string>;

constexpr double FrameDelta = tests::TestScene::FrameDelta;
// Room for the rounding that adds up over many frame steps. It has to stay far below the length of
// a frame, or a timer that fires a frame late would pass.
constexpr double ClockTolerance = 1e-6;

// One callback that ran: what it was and when, on the game clock and in frames.
struct Firing
{
    std::string label;
    double gameTime;
    // Two firings with the same number ran in the same frame, which is how a test tells "in the
    // same pass" from "a frame later".
    std::int64_t frame;
};

class TimerTest : public ::testing::Test
{
protected:
    // A callback that notes its firing.
    std::function<void()> Note(std::string label)
    {
        // The clock is read when the callback runs, not when it is made. The callback keeps a
        // pointer to the fixture, so it must not outlive it.
        return [this, label] {
            const engine::Time& time = m_Test.GetTime();
            m_Fired.push_back({label, time.GameTime(), time.FrameCount()});
        };
    }
    [[nodiscard]] Labels FiredLabels() const
    {
        Labels labels;
        for (const Firing& firing : m_Fired)
            labels.push_back(firing.label);
        return labels;
    }
    // Finds the first firing with this label, so labels within a test should differ. The pointer
    // leads into m_Fired and may dangle once another callback has fired; null means the label
    // never fired.
    [[nodiscard]] const Firing* FiringOf(const std::string& label) const
    {
        for (const Firing& firing : m_Fired)
        {
            if (firing.label == label)
                return &firing;
        }
        return nullptr;
    }

    engine::SceneManager& Scenes() { return m_Test.GetWorld().Scenes(); }
    // The object the test scene's timers are for.
    engine::GameObject& Alien() { return *m_Alien; }
    // A scene of one object, loaded at once; the object is returned.
    engine::GameObject& LoadScene(const std::string& name)
    {
        Scenes().Register(name, [](engine::Scene& scene) { scene.CreateObject("Pickup"); });
        engine::Scene* scene = Scenes().LoadNow(name);
        EXPECT_NE(scene, nullptr);
        // "Pickup" is the one object the build function creates, so it is root 0.
        return scene->Root(0);
    }
    void UnloadScene(const std::string& name)
    {
        // The returned operation is not needed: one step is expected to complete the unload, and
        // the check below confirms it.
        static_cast<void>(Scenes().UnloadAsync(name));
        m_Test.Step();
        EXPECT_FALSE(Scenes().IsLoaded(name));
    }

    tests::CapturedLog m_Log;
    // Declared before m_Test so that it outlives the world, whose pending callbacks write to it.
    std::vector<Firing> m_Fired;
    tests::TestScene m_Test;
    // Its initializer uses m_Test, so it has to stay below it.
    engine::GameObject* m_Alien = &m_Test.Spawn("Alien");
};

TEST_F(TimerTest, TimersFireWhenTheGameClockReachesThemTiesInSchedulingOrder)
{
    zentu::Timer::In(1.0, Note("first of two at 1 s"), &Alien());
    zentu::Timer::In(1.0, Note("second of two at 1 s"), &Alien());
    zentu::Timer::In(3.0, Note("at 3 s"), &Alien());
    zentu::Timer::In(2.0, Note("at 2 s, scheduled after 3 s"), &Alien());

    // Stops just short of the first due time. The advance after it brings the clock to about 3.95
    // s, past the last timer.
    m_Test.Advance(0.95);
    EXPECT_TRUE(m_Fired.empty()) << "nothing is due before its time";
    m_Test.Advance(3.0);

    EXPECT_EQ(FiredLabels(),
              (Labels{"first of two at 1 s", "second of two at 1 s", "at 2 s, scheduled after 3 s", "at 3 s"}));
    // The type is written out for the first pair alone; the braced entries after it take it over.
    for (const auto& [label, due] : {std::pair<std::string, double>{"first of two at 1 s", 1.0},
                                     {"second of two at 1 s", 1.0},
                                     {"at 2 s, scheduled after 3 s", 2.0},
                                     {"at 3 s", 3.0}})
    {
        SCOPED_TRACE(label);
        // FiringOf returns null for a timer that never fired, and the next line dereferences it.
        ASSERT_NE(FiringOf(label), nullptr);
        EXPECT_NEAR(FiringOf(label)->gameTime, due, ClockTolerance) << "fired in the frame its time came";
    }
    EXPECT_NE(m_Test.GetWorld().Scenes().PersistentScene().FindObject("Timers"), nullptr)
        << "the service lives on its own object, outside every scene";
}

struct ClockCase
{
    const char* name;
    float timeScale;
    double realSeconds; // stepped after scheduling a 1 s timer
    bool fired;
};

// GoogleTest finds this by argument type and uses it when it prints the parameter. Without it a
// failure would show the raw bytes of the struct.
void PrintTo(const ClockCase& c, std::ostream* out)
{
    *out << c.name;
}

class TimerClockTest : public TimerTest, public ::testing::WithParamInterface<ClockCase>
{
};

TEST_P(TimerClockTest, TimersFollowTheScaledGameClock)
{
    // The scale is set first, so it holds for the whole wait. The delay itself stays 1 s of game
    // time.
    m_Test.GetTime().SetTimeScale(GetParam().timeScale);
    zentu::Timer::In(1.0, Note("ability cooldown"), &Alien());

    m_Test.Advance(GetParam().realSeconds);

    EXPECT_EQ(!m_Fired.empty(), GetParam().fired);
}

// The game time passed is realSeconds times timeScale: 1.5 s at half speed gives 0.75 s, short of
// the delay, while 2 s gives 1.0 s and reaches it. At scale 0, 10 s give nothing.
INSTANTIATE_TEST_SUITE_P(TimeScale, TimerClockTest,
                         ::testing::Values(ClockCase{"FullSpeedAfterOneSecond", 1.0f, 1.0, true},
                                           ClockCase{"HalfSpeedAfterOneAndAHalfSeconds", 0.5f, 1.5, false},
                                           ClockCase{"HalfSpeedAfterTwoSeconds", 0.5f, 2.0, true},
                                           ClockCase{"StoppedClock", 0.0f, 10.0, false}),
                         [](const ::testing::TestParamInfo<ClockCase>& caseInfo) {
                             return std::string(caseInfo.param.name);
                         });

TEST_F(TimerTest, DueTimersOfTwoScenesFireBucketByBucket)
{
    engine::GameObject& pickup = LoadScene("Level");
    // The calls alternate between the scenes. Plain scheduling order would give level 1, alien 1,
    // level 2, alien 2, so the expected result can come from the buckets alone.
    zentu::Timer::In(1.0, Note("level 1"), &pickup);
    zentu::Timer::In(1.0, Note("alien 1"), &Alien());
    zentu::Timer::In(1.0, Note("level 2"), &pickup);
    zentu::Timer::In(1.0, Note("alien 2"), &Alien());

    m_Test.Advance(1.1);

    EXPECT_EQ(FiredLabels(), (Labels{"alien 1", "alien 2", "level 1", "level 2"}))
        << "the scene loaded first has the first bucket";
}

TEST_F(TimerTest, TimerWithNoDelayScheduledByACallbackFiresInTheSamePass)
{
    zentu::Timer::In(
        1.0,
        [this] {
            Note("death")();
            zentu::Timer::In(0.0, Note("explosion"), &Alien());
            // A negative delay is taken as it is. With the clock at about 1 s this timer is due at
            // about 0 s and the explosion at about 1 s, so it fires first although it was
            // scheduled second. Were it raised to zero, the two would tie and the explosion would
            // lead.
            zentu::Timer::In(-1.0, Note("debris"), &Alien());
        },
        &Alien());

    m_Test.Advance(1.1);

    ASSERT_EQ(FiredLabels(), (Labels{"death", "debris", "explosion"})) << "the one due earlier goes first";
    EXPECT_EQ(FiringOf("explosion")->frame, FiringOf("death")->frame);
    EXPECT_EQ(FiringOf("debris")->frame, FiringOf("death")->frame);
}

TEST_F(TimerTest, UnloadedScenesTimersAreDroppedAndItsBucketIsReusedFirst)
{
    engine::GameObject& levelPickup = LoadScene("Level");
    engine::GameObject& hudPickup = LoadScene("Hud");
    // The callback holds a copy of this pointer, so a use count back at 1 shows that the callback
    // has been destroyed and not merely skipped.
    const auto held = std::make_shared<int>(0);
    zentu::Timer::In(
        1.0, [this, held] { Note("level")(); }, &levelPickup);
    // Half the delay, so the level's timer is still pending when its scene goes.
    m_Test.Advance(0.5);

    UnloadScene("Level");
    EXPECT_EQ(held.use_count(), 1) << "the dropped callback was let go at once";
    engine::GameObject& nextPickup = LoadScene("NextLevel");
    // Both timers have the same delay and the hud's is scheduled first, so the order can only come
    // from the buckets. They stood as test scene, Level, Hud; NextLevel moves into the place of
    // Level and therefore fires before Hud.
    zentu::Timer::In(1.0, Note("hud"), &hudPickup);
    zentu::Timer::In(1.0, Note("next level"), &nextPickup);
    m_Test.Advance(2.0);

    EXPECT_EQ(FiredLabels(), (Labels{"next level", "hud"}))
        << "the next scene took the unloaded scene's bucket, ahead of the scene loaded after it";
}

TEST_F(TimerTest, TimerWithoutAnObjectGoesWithTheSceneHoldingTheFirstBucket)
{
    m_Test.Spawn("Timers").AddComponent<zentu::Timer>(); // the form without an object needs the service made
    zentu::Timer::In(1.0, Note("in the first bucket"));
    m_Test.Advance(1.1);
    ASSERT_EQ(FiredLabels(), Labels{"in the first bucket"});

    // This frees the first bucket. Alien() must not be used from here on, because its scene is
    // gone.
    static_cast<void>(Scenes().UnloadAsync(m_Test.GetScene()));
    m_Test.Step();
    // The only scene loaded now, so it takes the first bucket, and the timer without an object
    // goes there.
    LoadScene("Level");
    zentu::Timer::In(1.0, Note("level's now"));
    UnloadScene("Level");
    // Long enough for the 1 s timer to have fired, had it not been dropped with the level.
    m_Test.Advance(2.0);

    EXPECT_EQ(FiredLabels(), Labels{"in the first bucket"}) << "the first bucket went with the level";
}

TEST_F(TimerTest, FailingCallbackIsConsumedAndTheNextDueOnesStillFire)
{
    int calls = 0;
    zentu::Timer::In(
        1.0,
        [&calls] {
            ++calls;
            throw std::runtime_error("the alien had no death effect");
        },
        &Alien());
    // Same bucket and same due time as the failing callback, but scheduled after it, so it is next
    // in line when the exception is thrown.
    zentu::Timer::In(1.0, Note("behind it"), &Alien());
    zentu::Timer::In(2.0, Note("later"), &Alien());

    m_Test.Advance(3.0);

    EXPECT_EQ(calls, 1) << "a failed callback does not fire again";
    EXPECT_EQ(FiredLabels(), (Labels{"behind it", "later"}));
    EXPECT_NEAR(FiringOf("behind it")->gameTime, 1.0, ClockTolerance) << "in the same pass as the failure";
    EXPECT_TRUE(m_Log.Contains(engine::LogLevel::Exception, "#Timer#"));
    EXPECT_TRUE(m_Log.Contains(engine::LogLevel::Exception, "the alien had no death effect"));
}

TEST_F(TimerTest, SecondTimerComponentRemovesItself)
{
    // This call creates the service, which makes the component added below the second one.
    zentu::Timer::In(1.0, Note("before"), &Alien());
    auto& second = m_Test.Spawn("MoreTimers").AddComponent<zentu::Timer>();
    // The component is destroyed during the next step. The reference would dangle then, while the
    // handle can still be asked.
    const engine::Handle<zentu::Timer> secondHandle(second);
    m_Test.Step();
    EXPECT_TRUE(secondHandle.IsDestroyed());

    zentu::Timer::In(1.0, Note("after"), &Alien());
    m_Test.Advance(2.0);

    EXPECT_EQ(FiredLabels(), (Labels{"before", "after"})) << "one service fires each timer once";
}

// Needs two worlds one after the other, so it does without the fixture, whose world lasts for the
// whole test.
TEST(TimerService, EndsWithItsWorldAndStartsAfreshInTheNext)
{
    tests::CapturedLog log;
    bool firstFired = false;
    const auto held = std::make_shared<int>(0);
    {
        tests::TestScene first;
        zentu::Timer::In(
            1.0, [&firstFired, held] { firstFired = true; }, &first.Spawn("Alien"));
        // The world ends at the closing brace with 0.5 s of the delay still to go.
        first.Advance(0.5);
    }
    EXPECT_EQ(held.use_count(), 1) << "the pending callback went with its world";

    tests::TestScene second;
    bool secondFired = false;
    // The first call in the new world has to make a new service there; a reference left over from
    // the world that ended would lead to a destroyed one.
    zentu::Timer::In(
        1.0, [&secondFired] { secondFired = true; }, &second.Spawn("Alien"));
    second.Advance(1.1);

    EXPECT_FALSE(firstFired);
    EXPECT_TRUE(secondFired);
    EXPECT_NE(second.GetWorld().Scenes().PersistentScene().FindObject("Timers"), nullptr);
    EXPECT_FALSE(log.HasProblems());
}

struct RefusalCase
{
    const char* name;
    // Tries to schedule the callback where it cannot go, and runs the world on if there is one.
    std::function<void(const std::function<void()>&)> attempt;
    const char* error;
};

void PrintTo(const RefusalCase& c, std::ostream* out)
{
    *out << c.name;
}

class TimerRefusalTest : public ::testing::TestWithParam<RefusalCase>
{
};

TEST_P(TimerRefusalTest, RefusedTimerIsLoggedAndNeverFires)
{
    tests::CapturedLog log;
    bool fired = false;

    GetParam().attempt([&fired] { fired = true; });

    EXPECT_TRUE(log.ContainsError(GetParam().error));
    EXPECT_FALSE(fired);
}

void WithoutAnObject(const std::function<void()>& callback)
{
    tests::TestScene world;
    // An explicit null is not the same as leaving the object out: the two calls are refused with
    // different errors.
    zentu::Timer::In(1.0, callback, nullptr);
    world.Advance(2.0);
}

void ForAnObjectOfASceneStillLoading(const std::function<void()>& callback)
{
    tests::TestScene world;
    engine::GameObject* built = nullptr;
    // The second, empty build step keeps the scene loading for longer: after one step of the world
    // the object exists, but the timer service does not know its scene yet.
    world.GetWorld().Scenes().Register(
        "Level", std::vector<engine::SceneBuildStep>{
                     [&built](engine::Scene& scene) { built = &scene.CreateObject("Pickup"); }, [](engine::Scene&) {}});
    static_cast<void>(world.GetWorld().Scenes().LoadAsync("Level"));
    world.Step();
    // ASSERT leaves just this helper; the test that called it goes on to its own checks.
    ASSERT_NE(built, nullptr);
    zentu::Timer::In(1.0, callback, built);
    // The scene finishes loading during this time and the callback still does not run: the timer
    // was refused, not put off.
    world.Advance(2.0);
    EXPECT_TRUE(world.GetWorld().Scenes().IsLoaded("Level"));
}

void InTheFirstBucketWithNoSceneLoaded(const std::function<void()>& callback)
{
    engine::World world;
    // With a service in place the call gets past the check for a missing one and fails for want of
    // a scene. The persistent scene does not count as loaded.
    world.Scenes().PersistentScene().CreateObject("Timers").AddComponent<zentu::Timer>();
    zentu::Timer::In(1.0, callback);
}

// The form without an object has no world to go by: a live world beside it is not taken for its own.
void InTheFirstBucketBeforeAnyTimer(const std::function<void()>& callback)
{
    tests::TestScene world;
    zentu::Timer::In(1.0, callback);
    world.Advance(2.0);
    // The refused call has not created a service on the side either.
    EXPECT_EQ(world.GetWorld().Scenes().PersistentScene().FindObject("Timers"), nullptr);
}

void InTheFirstBucketWithNoWorld(const std::function<void()>& callback)
{
    zentu::Timer::In(1.0, callback);
}

INSTANTIATE_TEST_SUITE_P(
    Schedule, TimerRefusalTest,
    ::testing::Values(
        RefusalCase{"NoObject", WithoutAnObject, "#Timer# try call timer for object in NULL parent object"},
        RefusalCase{"SceneNotRegistered", ForAnObjectOfASceneStillLoading,
                    "#Timer# try call timer for object in not registered scene: Level"},
        RefusalCase{"NoSceneLoaded", InTheFirstBucketWithNoSceneLoaded, "#Timer# try call timer for non loaded scene"},
        RefusalCase{"NoTimerYet", InTheFirstBucketBeforeAnyTimer, "#Timer# try call timer without an object before"},
        RefusalCase{"NoWorld", InTheFirstBucketWithNoWorld, "#Timer# try call timer without an object before"}),
    [](const ::testing::TestParamInfo<RefusalCase>& caseInfo) { return std::string(caseInfo.param.name); });

// A weapon that kicks back a moment after it fires; the kick is noted in the shooter's log.
class Recoil final : public engine::Component
{
    ENGINE_TYPE(Recoil)

public:
    // Borrowed, not owned: the list has to outlive the timer, and it must be set before Fire(),
    // which copies the pointer into the callback.
    std::vector<std::string>* kicks = nullptr;

    void Fire(double delaySeconds)
    {
        // The callback copies what it needs and does not hold the component. If it ran after the
        // owner was gone, the kick would show up in the list and fail the test instead of touching
        // freed memory. Passing the owner is what ties the timer to its life.
        zentu::Timer::In(
            delaySeconds, [kicks = kicks, name = Owner().Name()] { kicks->push_back(name); }, &Owner());
    }
};

TEST(TimerOwner, TimerOfAnOwnerDestroyedBeforeItIsDueNeverFires)
{
    tests::CapturedLog log;
    tests::TestScene world;
    std::vector<std::string> kicks;
    engine::GameObject& dropped = world.Spawn("DroppedRifle");
    engine::GameObject& held = world.Spawn("HeldRifle");
    for (engine::GameObject* rifle : {&dropped, &held})
    {
        auto& recoil = rifle->AddComponent<Recoil>();
        recoil.kicks = &kicks;
        recoil.Fire(0.5);
    }

    // Destroyed well before the 0.5 s are over. The other rifle is the control: its kick shows
    // that the time advanced was enough for both timers.
    dropped.Destroy();
    world.Step();
    world.Advance(1.0);

    EXPECT_EQ(kicks, std::vector<std::string>{"HeldRifle"})
        << "a callback bound to a destroyed weapon ran (it would touch a freed object)";
}

} // namespace
