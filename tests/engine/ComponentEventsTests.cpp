/*
 * Checks how engine events reach components: which callbacks a type takes, which components of an
 * object hear a sent event, and what happens when a listener throws or tears down its own scene.
 * The listeners write a line per callback into a journal that the test owns, and most checks
 * compare the whole journal, so order counts as well as content. Object events go through the Send
 * functions, which return how many components were reached; pause and quit go through the world.
 */
#include "engine/object/ComponentEvents.h"

#include "engine/object/Component.h"
#include "engine/object/GameObject.h"
#include "engine/object/World.h"
#include "engine/object/SceneManager.h"

#include "tests/support/CapturedLog.h"
#include "tests/support/TestScene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <functional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace
{

using Journal = std::vector<std::string>;

// Takes every event callback and writes what it got into a shared journal as "<label>.<callback> <payload>".
class Listener : public engine::Component
{
    ENGINE_TYPE(Listener)

public:
    // Keeps a pointer to the journal without owning it, so the journal must outlive the component.
    Listener(Journal& journal, std::string label)
        : m_Journal(&journal)
        , m_Label(std::move(label))
    {
    }

    std::function<void()> onEvent; // extra work inside every event callback

    // This and OnDestroyed go through Write and not Heard, so an onEvent that unloads the scene is
    // not run again by the teardown it started.
    void OnDisabled() override { Write("Disabled"); }
    void OnDestroyed() override { Write("Destroyed"); }
    void OnTriggerEntered(const engine::TriggerContact& contact) override
    {
        Heard("TriggerEntered " + contact.otherCollider->Owner().Name());
    }
    void OnTriggerExited(const engine::TriggerContact& contact) override
    {
        Heard("TriggerExited " + contact.otherCollider->Owner().Name() +
              (contact.otherBody ? " with its body" : " without a body"));
    }
    void OnCollisionEntered(const engine::Collision& collision) override
    {
        // front() needs at least one contact point, so this listener must not be sent an empty
        // list.
        const engine::ContactPoint& first = collision.contacts.front();
        // The cast to int keeps the text short: std::to_string would turn 3.0f into 3.000000.
        Heard("CollisionEntered " + collision.otherCollider->Owner().Name() + " at " +
              std::to_string(static_cast<int>(first.point.x)) + " of " + std::to_string(collision.contacts.size()));
    }
    void OnBeforeRender() override { Heard("BeforeRender"); }
    void OnAfterRender() override { Heard("AfterRender"); }
    void OnAnimationEvent(const engine::AnimationEvent& event) override
    {
        Heard("AnimationEvent " + std::string(event.name) + " " + std::to_string(static_cast<int>(event.floatValue)));
    }
    void OnDimensionsChanged() override { Heard("DimensionsChanged"); }
    void OnApplicationPaused(bool paused) override { Heard(paused ? "Paused" : "Resumed"); }
    void OnApplicationQuitting() override { Heard("Quitting"); }

private:
    void Write(const std::string& what) { m_Journal->push_back(m_Label + "." + what); }
    void Heard(const std::string& what)
    {
        // Written before onEvent runs, so the line is there even if onEvent throws. Nothing
        // follows the onEvent call, because that call may tear down the object this listener
        // belongs to.
        Write(what);
        if (onEvent)
            onEvent();
    }

    Journal* m_Journal;
    std::string m_Label;
};

// Overrides none of the event callbacks.
class Bystander final : public engine::Component
{
    ENGINE_TYPE(Bystander)

public:
    // An override that is not an event callback, so it must leave the event mask at zero.
    void OnUpdate(float) override {}
};

// Overrides one event callback; the rest of its events come from its base.
class TriggerOnly final : public engine::Component
{
    ENGINE_TYPE(TriggerOnly)

public:
    void OnTriggerEntered(const engine::TriggerContact&) override {}
};

// Adds no override of its own; the bits in its mask come from what Listener overrides.
class LateListener final : public Listener
{
public:
    using Listener::Listener;
};

TEST(EventCallbacks, ATypeTakesOnlyTheEventsItOverrides)
{
    using engine::Component;
    using engine::EventCallback;
    EXPECT_EQ(Component::EventCallbacksOf<Component>(), 0u);
    EXPECT_EQ(Component::EventCallbacksOf<Bystander>(), 0u) << "a frame callback is no event callback";
    EXPECT_EQ(Component::EventCallbacksOf<TriggerOnly>(), engine::EventBit(EventCallback::TriggerEntered));
    // Every one but the two hierarchy callbacks.
    const auto allButHierarchy = static_cast<engine::EventCallbackMask>(
        ((1u << engine::EventCallbackCount) - 1u) & ~engine::EventBit(EventCallback::ChildrenChanged) &
        ~engine::EventBit(EventCallback::ParentChanged));
    // The mask starts with one bit set per callback, for example (1 << 5) - 1 = 31 for a count of
    // 5, and then loses two. The comparison is exact, so an event callback added to the engine
    // fails here until Listener overrides it or the mask leaves it out.
    EXPECT_EQ(Component::EventCallbacksOf<Listener>(), allButHierarchy);
    EXPECT_EQ(Component::EventCallbacksOf<LateListener>(), Component::EventCallbacksOf<Listener>())
        << "overrides in a base class count";
    EXPECT_EQ(Component::FrameCallbacksOf<Listener>(), 0u) << "an event callback is no frame callback";
}

// One entry point of the systems that are to come, and the journal line it must leave.
struct EntryPoint
{
    const char* name;
    // Returns the number of components reached, which the test compares with the listeners it set
    // up.
    std::function<std::size_t(engine::GameObject& target, engine::GameObject& other)> send;
    const char* expected;
};

void PrintTo(const EntryPoint& entry, std::ostream* out)
{
    *out << entry.name;
}

class EntryPointTest : public ::testing::TestWithParam<EntryPoint>
{
protected:
    Journal m_Journal; // declared first: the scene's teardown still writes to it
    tests::TestScene m_Scene;
};

TEST_P(EntryPointTest, ReachesTheActiveEnabledComponentsThatTakeItAndNoOthers)
{
    engine::GameObject& target = m_Scene.Spawn("Target");
    engine::GameObject& other = m_Scene.Spawn("Other");
    // Plays the other object's collider or body in the entry points that need one; they fetch it
    // with ComponentAt(0), so it has to be added first.
    other.AddComponent<Bystander>();
    target.AddComponent<Bystander>();
    target.AddComponent<Listener>(m_Journal, "First");
    // Sits between two enabled listeners, so the result shows that it is skipped without ending
    // the delivery.
    target.AddComponent<Listener>(m_Journal, "Off").SetEnabled(false);
    target.AddComponent<Listener>(m_Journal, "Second");
    engine::GameObject& holstered = target.CreateChild("Holstered");
    holstered.SetActive(false);
    holstered.AddComponent<Listener>(m_Journal, "Holstered");
    // Drops whatever the setup wrote, such as a Disabled line, so that the journal holds the sent
    // event alone.
    m_Journal.clear();

    // Two of the four listeners count: Off is disabled, and Holstered sits on an inactive child.
    EXPECT_EQ(GetParam().send(target, other), 2u);
    EXPECT_EQ(m_Journal, (Journal{std::string("First.") + GetParam().expected,
                                  std::string("Second.") + GetParam().expected}));

    m_Journal.clear();
    EXPECT_EQ(GetParam().send(holstered, other), 0u) << "an inactive object hears nothing";
    EXPECT_EQ(GetParam().send(other, target), 0u) << "an object without listeners";
    EXPECT_TRUE(m_Journal.empty());
}

// The two points differ in x, so the line "at 3 of 2" shows both that the first point came first
// and that two arrived.
const std::array<engine::ContactPoint, 2> Contacts{
    engine::ContactPoint{{3.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}},
    engine::ContactPoint{{4.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}},
};

INSTANTIATE_TEST_SUITE_P(
    Systems, EntryPointTest,
    ::testing::Values(
        EntryPoint{"TriggerEntered",
                   [](engine::GameObject& target, engine::GameObject& other) {
                       return engine::SendTriggerEntered(
                           target, {engine::Handle<engine::Component>(other.ComponentAt(0)), {}});
                   },
                   "TriggerEntered Other"},
        EntryPoint{"TriggerExited",
                   [](engine::GameObject& target, engine::GameObject& other) {
                       // One component serves as collider and body alike, so the body handle is
                       // set and the line ends in "with its body".
                       engine::Component& body = other.ComponentAt(0);
                       return engine::SendTriggerExited(target, {engine::Handle<engine::Component>(body),
                                                                 engine::Handle<engine::Component>(body)});
                   },
                   "TriggerExited Other with its body"},
        EntryPoint{"CollisionEntered",
                   [](engine::GameObject& target, engine::GameObject& other) {
                       return engine::SendCollisionEntered(
                           target, {engine::Handle<engine::Component>(other.ComponentAt(0)), {}, Contacts});
                   },
                   "CollisionEntered Other at 3 of 2"},
        EntryPoint{"BeforeRender",
                   [](engine::GameObject& target, engine::GameObject&) { return engine::SendBeforeRender(target); },
                   "BeforeRender"},
        EntryPoint{"AfterRender",
                   [](engine::GameObject& target, engine::GameObject&) { return engine::SendAfterRender(target); },
                   "AfterRender"},
        EntryPoint{"AnimationEvent",
                   [](engine::GameObject& target, engine::GameObject&) {
                       return engine::SendAnimationEvent(target, {"HeadImpact", 2.0f, 0, {}});
                   },
                   "AnimationEvent HeadImpact 2"},
        EntryPoint{"DimensionsChanged",
                   [](engine::GameObject& target, engine::GameObject&) {
                       return engine::SendDimensionsChanged(target);
                   },
                   "DimensionsChanged"}),
    [](const ::testing::TestParamInfo<EntryPoint>& testInfo) { return std::string(testInfo.param.name); });

TEST(EventCallbacks, AThrowingListenerIsLoggedAndTheNextStillHearsIt)
{
    // Declared before the scene and so destroyed after it: the scene's teardown still makes the
    // listeners write.
    Journal journal;
    tests::TestScene scene;
    engine::GameObject& camera = scene.Spawn("Camera");
    camera.AddComponent<Listener>(journal, "Faulty").onEvent = [] { throw std::runtime_error("lens cracked"); };
    camera.AddComponent<Listener>(journal, "Fine");
    tests::CapturedLog log;

    // The faulty listener counts as reached, since its callback did run, and its exception must
    // not leave the Send function.
    EXPECT_EQ(engine::SendBeforeRender(camera), 2u);
    EXPECT_EQ(journal, (Journal{"Faulty.BeforeRender", "Fine.BeforeRender"}));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Exception, "OnBeforeRender on 'Camera'"));
}

TEST(EventCallbacks, AListenerThatFreesItsOwnObjectEndsTheDelivery)
{
    Journal journal;
    tests::TestScene scene;
    engine::GameObject& alien = scene.Spawn("Alien");
    // Unloads the scene in the middle of the delivery, which frees the object whose components are
    // being told.
    alien.AddComponent<Listener>(journal, "Alien").onEvent = [&scene] { scene.GetWorld().Scenes().UnloadAllNow(); };
    alien.AddComponent<Listener>(journal, "Never");
    journal.clear();

    // One and not two: the second listener is gone before its turn comes. The journal also shows
    // both being disabled before either is destroyed.
    EXPECT_EQ(engine::SendAnimationEvent(alien, {"AttackEnd", 0.0f, 0, {}}), 1u);
    EXPECT_EQ(journal, (Journal{"Alien.AnimationEvent AttackEnd 0", "Alien.Disabled", "Never.Disabled",
                                "Alien.Destroyed", "Never.Destroyed"}));
}

class ApplicationEventTest : public ::testing::Test
{
protected:
    ApplicationEventTest()
    {
        m_Scene.Spawn("Hud").AddComponent<Listener>(m_Journal, "Hud");
        m_Scene.Spawn("Radio").AddComponent<Listener>(m_Journal, "Radio").SetEnabled(false);
        engine::GameObject& stored = m_Scene.Spawn("Stored");
        // The order matters: the object is inactive before the listener is added, which keeps the
        // listener from being created.
        stored.SetActive(false);
        stored.AddComponent<Listener>(m_Journal, "Stored"); // never created
        m_Scene.Spawn("Menu").AddComponent<Listener>(m_Journal, "Menu");
        m_Scene.Spawn("Crowd").AddComponent<Bystander>();
        // Lets the new components come up before the test starts; the journal is then cleared of
        // what that wrote.
        m_Scene.Step();
        m_Journal.clear();
    }

    Journal m_Journal;
    tests::TestScene m_Scene;
};

TEST_F(ApplicationEventTest, PauseAndResumeReachTheActiveEnabledComponentsOncePerChange)
{
    // Two requests with the same value, each followed by a step, must give one Paused line per
    // listener. Radio is disabled and Stored is inactive, so neither appears.
    m_Scene.Backend().RequestPause(true);
    m_Scene.Step();
    m_Scene.Backend().RequestPause(true); // reported again: no change
    m_Scene.Step();
    EXPECT_EQ(m_Journal, (Journal{"Hud.Paused", "Menu.Paused"}));

    m_Journal.clear();
    m_Scene.Backend().RequestPause(false);
    m_Scene.Step();
    EXPECT_EQ(m_Journal, (Journal{"Hud.Resumed", "Menu.Resumed"}));
}

TEST_F(ApplicationEventTest, QuittingReachesEveryCreatedComponentOnceBeforeAnySceneIsTornDown)
{
    // Quitting is sent by hand first, so Shutdown must not send it again; the count of one below
    // checks that.
    m_Scene.GetWorld().SendApplicationQuitting();
    m_Scene.GetWorld().Shutdown();

    // Guards the begin() + 3 below, which would run past the end of a shorter journal.
    ASSERT_GE(m_Journal.size(), 3u);
    EXPECT_EQ(Journal(m_Journal.begin(), m_Journal.begin() + 3), (Journal{"Hud.Quitting", "Radio.Quitting", "Menu.Quitting"}))
        << "the disabled radio hears it too; the never-created stored one does not";
    EXPECT_EQ(std::count(m_Journal.begin(), m_Journal.end(), "Hud.Quitting"), 1);
    EXPECT_NE(std::find(m_Journal.begin(), m_Journal.end(), "Hud.Destroyed"), m_Journal.end());
}

TEST(ApplicationEvents, ShutdownSendsQuittingWhenNoOneDidAndADestroyedComponentHearsNothing)
{
    Journal journal;
    tests::TestScene scene;
    scene.Spawn("Pickup").AddComponent<Listener>(journal, "Pickup").Destroy();
    scene.Spawn("Hud").AddComponent<Listener>(journal, "Hud");
    scene.Step();
    journal.clear();

    // Nothing sent the quitting event before, so Shutdown sends it itself, ahead of the disabling
    // and destroying.
    scene.GetWorld().Shutdown();
    EXPECT_EQ(journal, (Journal{"Hud.Quitting", "Hud.Disabled", "Hud.Destroyed"}));
}

} // namespace
