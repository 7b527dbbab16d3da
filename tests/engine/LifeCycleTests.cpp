/*
 * Checks which callbacks components receive, and in what order, when objects are created,
 * activated, updated and destroyed. Recorder components write their callbacks into one journal
 * owned by the fixture; a test acts on the scene, takes the journal and compares the whole
 * sequence, so an extra or misplaced callback fails as surely as a missing one. Taking also
 * empties the journal, so an expectation covers just what happened since the previous take.
 * Creation and activation callbacks arrive inside the call that causes them, while starts, updates
 * and destruction need a stepped frame or an explicit Start.
 */
#include "engine/object/Component.h"
#include "engine/object/GameObject.h"
#include "engine/object/Handle.h"
#include "engine/object/SceneManager.h"

#include "tests/support/CapturedLog.h"
#include "tests/support/TestScene.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

namespace
{

using Journal = std::vector<std::string>;

// Writes every callback it receives into a shared journal as "<label>.<callback>".
class Recorder : public engine::Component
{
    ENGINE_TYPE(Recorder)

public:
    // With recordFrames false the three per-frame callbacks leave no entry, but the hooks still
    // run. The journal is held by pointer and must outlive the component, including its teardown.
    Recorder(Journal& journal, std::string label, bool recordFrames = true)
        : m_Journal(&journal)
        , m_Label(std::move(label))
        , m_RecordFrames(recordFrames)
    {
    }

    std::function<void()> onUpdate; // extra work inside OnUpdate
    std::function<void()> onStart; // extra work inside OnStart
    std::function<void()> onDisabled; // extra work inside OnDisabled
    std::function<void()> onDestroyed; // extra work inside OnDestroyed

    void OnCreated() override { Write("Created"); }
    void OnEnabled() override { Write("Enabled"); }
    // Writes before calling the hook, so whatever the hook triggers appears after this entry in
    // the journal. The other callbacks with hooks keep the same order.
    void OnStart() override
    {
        Write("Start");
        if (onStart)
            onStart();
    }
    void OnFixedUpdate(float) override
    {
        if (m_RecordFrames)
            Write("FixedUpdate");
    }
    // The hook runs even when frames are not recorded, which lets a silent StateRecorder act in
    // the middle of an update.
    void OnUpdate(float) override
    {
        if (m_RecordFrames)
            Write("Update");
        if (onUpdate)
            onUpdate();
    }
    void OnLateUpdate(float) override
    {
        if (m_RecordFrames)
            Write("LateUpdate");
    }
    void OnDisabled() override
    {
        Write("Disabled");
        if (onDisabled)
            onDisabled();
    }
    void OnDestroyed() override
    {
        Write("Destroyed");
        if (onDestroyed)
            onDestroyed();
    }

private:
    void Write(const char* callback) { m_Journal->push_back(m_Label + "." + callback); }

    Journal* m_Journal;
    std::string m_Label;
    bool m_RecordFrames;
};

// Journals only the state changes, not the per-frame calls.
class StateRecorder final : public Recorder
{
    ENGINE_TYPE(StateRecorder)

public:
    StateRecorder(Journal& journal, std::string label)
        : Recorder(journal, std::move(label), false)
    {
    }
};

class LifeCycleTest : public ::testing::Test
{
protected:
    // One frame of 1/40 s: exactly one fixed step at time scale 1.
    void StepOneFixedStepFrame() { m_Scene.Step(1, 0.025); }

    // A moved-from vector has no guaranteed content, so the explicit clear is what makes the next
    // take start from nothing.
    Journal TakeJournal()
    {
        Journal taken = std::move(m_Journal);
        m_Journal.clear();
        return taken;
    }

    Journal m_Journal; // declared first: the scene's teardown still writes to it
    tests::TestScene m_Scene;
};

// The walk goes depth first: A, its child B, then C. B is created although its component is
// disabled, because its object is active; Hidden sits on an inactive object and gets not even
// Created. All three Created entries come before the first Enabled.
TEST_F(LifeCycleTest, SceneLoadCreatesEveryObjectBeforeEnablingAnyInWalkOrder)
{
    engine::World& world = m_Scene.GetWorld();
    world.Scenes().Register("Level", [this](engine::Scene& scene) {
        engine::GameObject& a = scene.CreateObject("A");
        a.AddComponent<StateRecorder>(m_Journal, "A");
        engine::GameObject& b = a.CreateChild("B");
        // Switched off while the scene is still being built, before any callback has run, so B
        // gets neither Enabled nor Disabled.
        b.AddComponent<StateRecorder>(m_Journal, "B").SetEnabled(false);
        engine::GameObject& c = scene.CreateObject("C");
        c.AddComponent<StateRecorder>(m_Journal, "C");
        engine::GameObject& hidden = c.CreateChild("Hidden");
        hidden.SetActive(false);
        hidden.AddComponent<StateRecorder>(m_Journal, "Hidden");
    });

    ASSERT_NE(world.Scenes().LoadNow("Level"), nullptr);
    EXPECT_EQ(TakeJournal(), (Journal{"A.Created", "B.Created", "C.Created", "A.Enabled", "C.Enabled"}));

    m_Scene.Step();
    EXPECT_EQ(TakeJournal(), (Journal{"A.Start", "C.Start"})) << "a disabled component must not start";
}

// Created and Enabled arrive before any frame, Start at the beginning of the first one. The
// second, equal frame repeats the same sequence without Start.
TEST_F(LifeCycleTest, StartRunsOnceBeforeTheFirstFixedStepAndUpdate)
{
    m_Scene.Spawn("Gun").AddComponent<Recorder>(m_Journal, "Gun");
    EXPECT_EQ(TakeJournal(), (Journal{"Gun.Created", "Gun.Enabled"})) << "run inside AddComponent";

    StepOneFixedStepFrame();
    EXPECT_EQ(TakeJournal(), (Journal{"Gun.Start", "Gun.FixedUpdate", "Gun.Update", "Gun.LateUpdate"}));

    StepOneFixedStepFrame();
    EXPECT_EQ(TakeJournal(), (Journal{"Gun.FixedUpdate", "Gun.Update", "Gun.LateUpdate"}));
}

// Late is created and enabled inside the running update but has not started, so the rest of that
// frame passes it by. In the next frame its Start comes ahead even of the fixed step.
TEST_F(LifeCycleTest, ComponentAddedDuringUpdateStartsNextFrameBeforeItsFirstUpdate)
{
    engine::GameObject& spawner = m_Scene.Spawn("Spawner");
    auto& source = spawner.AddComponent<StateRecorder>(m_Journal, "Spawner");
    bool added = false;
    // The update hook runs again in the second frame; without the flag it would add another
    // component there and spoil the second expectation.
    source.onUpdate = [&] {
        if (added)
            return;
        added = true;
        spawner.AddComponent<Recorder>(m_Journal, "Late");
    };
    TakeJournal();
    m_Scene.Step();
    EXPECT_EQ(TakeJournal(), (Journal{"Spawner.Start", "Late.Created", "Late.Enabled"}))
        << "no update or late update before its start";

    StepOneFixedStepFrame();
    EXPECT_EQ(TakeJournal(), (Journal{"Late.Start", "Late.FixedUpdate", "Late.Update", "Late.LateUpdate"}));
}

// Second joins the pending starts while First is being started, and the same flush must still
// reach it. Start is called directly here, so no update or other part of a frame is involved.
TEST_F(LifeCycleTest, ComponentEnabledInsideAStartIsStartedInTheSameFlush)
{
    engine::GameObject& object = m_Scene.Spawn("Object");
    auto& first = object.AddComponent<StateRecorder>(m_Journal, "First");
    first.onStart = [&] { object.AddComponent<StateRecorder>(m_Journal, "Second"); };
    TakeJournal();

    m_Scene.Start();
    EXPECT_EQ(TakeJournal(), (Journal{"First.Start", "Second.Created", "Second.Enabled", "Second.Start"}));
}

// A sequence of activation changes and the callbacks each must produce, inside the call.
struct ActivationStep
{
    const char* action;
    // An empty journal is an expectation too: the action must cause no callback.
    Journal expected;
};

struct ActivationCase
{
    // Becomes the suffix of the generated test's name, so it must be unique within the suite and
    // made of letters, digits and underscores.
    const char* name;
    std::vector<ActivationStep> steps;
};

// GoogleTest finds this through argument-dependent lookup, so it has to stay in the namespace of
// ActivationCase. Without it, a failure would show the case as raw bytes instead of its name.
void PrintTo(const ActivationCase& activationCase, std::ostream* out)
{
    *out << activationCase.name;
}

class ActivationTest : public LifeCycleTest, public ::testing::WithParamInterface<ActivationCase>
{
protected:
    // The frame stepped here uses up both recorders' Start, so a later "frame" action journals a
    // Start only for components the case itself added. The take then drops all setup entries.
    void SetUp() override
    {
        m_Parent = &m_Scene.Spawn("Parent");
        m_Child = &m_Parent->CreateChild("Child");
        m_ParentRecorder = &m_Parent->AddComponent<StateRecorder>(m_Journal, "P");
        m_ChildRecorder = &m_Child->AddComponent<StateRecorder>(m_Journal, "C");
        m_Scene.Step();
        TakeJournal();
    }

    // Turns the text of a step into one call on the parent, the child or its recorder. A misspelt
    // action fails the test instead of passing silently as a step that expects nothing. FAIL only
    // leaves this function, so the caller's loop goes on with the next step.
    void Do(const std::string& action)
    {
        if (action == "parent off")
            m_Parent->SetActive(false);
        else if (action == "parent on")
            m_Parent->SetActive(true);
        else if (action == "child off")
            m_Child->SetActive(false);
        else if (action == "child on")
            m_Child->SetActive(true);
        else if (action == "disable child component")
            m_ChildRecorder->SetEnabled(false);
        else if (action == "enable child component")
            m_ChildRecorder->SetEnabled(true);
        else if (action == "add to child")
            m_Child->AddComponent<StateRecorder>(m_Journal, "New");
        else if (action == "frame")
            m_Scene.Step();
        else
            FAIL() << "unknown action " << action;
    }

    engine::GameObject* m_Parent = nullptr;
    engine::GameObject* m_Child = nullptr;
    StateRecorder* m_ParentRecorder = nullptr;
    StateRecorder* m_ChildRecorder = nullptr;
};

// The journal is taken after each step, so a callback that comes late shows up as an error in the
// step that follows. The trace adds the action's text to the failure message.
TEST_P(ActivationTest, CallbacksFollowActiveInHierarchyAndEnabledFlag)
{
    for (const ActivationStep& step : GetParam().steps)
    {
        SCOPED_TRACE(step.action);
        Do(step.action);
        EXPECT_EQ(TakeJournal(), step.expected);
    }
}

// Callbacks follow the combined state, not the single switches. With the child off, toggling its
// component is silent, and Enabled comes only when both are on again. A component added under an
// inactive parent is not even created until the parent returns; then New.Created precedes all the
// Enabled entries, which follow the walk. A Start that is due is kept, not lost: New is switched
// off before its first frame, sees one frame pass without starting, and starts in the first frame
// after it is enabled again.
INSTANTIATE_TEST_SUITE_P(
    Changes, ActivationTest,
    ::testing::Values(
        ActivationCase{"ObjectInactiveDisablesDescendantsToo",
                       {{"parent off", {"P.Disabled", "C.Disabled"}}, {"parent on", {"P.Enabled", "C.Enabled"}}}},
        ActivationCase{"ComponentDisabledThenReEnabled",
                       {{"disable child component", {"C.Disabled"}}, {"enable child component", {"C.Enabled"}}}},
        ActivationCase{"BothOffThenOnlyTheComponentBack",
                       {{"child off", {"C.Disabled"}},
                        {"disable child component", {}},
                        {"enable child component", {}},
                        {"child on", {"C.Enabled"}}}},
        ActivationCase{"ChildSelfInactiveStaysOffWhenParentReturns",
                       {{"child off", {"C.Disabled"}},
                        {"parent off", {"P.Disabled"}},
                        {"parent on", {"P.Enabled"}},
                        {"child on", {"C.Enabled"}}}},
        ActivationCase{"ComponentAddedToInactiveObjectWaitsForActivation",
                       {{"parent off", {"P.Disabled", "C.Disabled"}},
                        {"add to child", {}},
                        {"parent on", {"New.Created", "P.Enabled", "C.Enabled", "New.Enabled"}},
                        {"frame", {"New.Start"}}}},
        ActivationCase{"StartWaitsWhileDisabledBeforeItsFirstFlush",
                       {{"add to child", {"New.Created", "New.Enabled"}},
                        {"child off", {"C.Disabled", "New.Disabled"}},
                        {"frame", {}},
                        {"child on", {"C.Enabled", "New.Enabled"}},
                        {"frame", {"New.Start"}}}}),
    [](const ::testing::TestParamInfo<ActivationCase>& testInfo) { return std::string(testInfo.param.name); });

TEST_F(LifeCycleTest, AnActivationInsideACallbackRunsInsideItAndTheOuterChangeStillFinishes)
{
    // Turning the weapon off brings the holster up; both changes must run completely, in that nesting.
    class Swapper final : public engine::Component
    {
    public:
        Swapper(Journal& journal, engine::GameObject& other)
            : m_Journal(&journal)
            , m_Other(&other)
        {
        }
        // Writes on both sides of the activation, so the journal shows whether the holster's
        // callbacks ran inside the call or were put off until after it.
        void OnDisabled() override
        {
            m_Journal->push_back("Weapon.Disabled");
            m_Other->SetActive(true);
            m_Journal->push_back("Weapon.Disabled returns");
        }

    private:
        Journal* m_Journal;
        engine::GameObject* m_Other;
    };
    engine::GameObject& holster = m_Scene.Spawn("Holster");
    // Inactive before its recorder is added, so that recorder's Created is still owed and appears
    // inside the swap together with Enabled.
    holster.SetActive(false);
    holster.AddComponent<StateRecorder>(m_Journal, "Holster");
    engine::GameObject& weapon = m_Scene.Spawn("Weapon");
    weapon.AddComponent<Swapper>(m_Journal, holster);
    // A component further down the weapon's hierarchy: its Disabled must still come after the
    // nested activation, which proves that the interrupted walk was resumed.
    weapon.CreateChild("Sight").AddComponent<StateRecorder>(m_Journal, "Sight");
    TakeJournal();

    weapon.SetActive(false);
    EXPECT_EQ(TakeJournal(), (Journal{"Weapon.Disabled", "Holster.Created", "Holster.Enabled",
                                      "Weapon.Disabled returns", "Sight.Disabled"}));
    EXPECT_TRUE(holster.ActiveInHierarchy());
    // The flag includes inactive objects in the search; the weapon is off by now, and the search
    // would otherwise skip its recorder.
    EXPECT_FALSE(weapon.GetComponentInChildren<StateRecorder>(true)->IsActiveAndEnabled());
}

// Two orders meet in the expected journal. Starts follow the order in which the components were
// added, so Head comes before Target; Disabled and Destroyed follow the hierarchy from the top, so
// Target comes before Head. Target.LateUpdate shows that the object still works after Destroy was
// called during the update phase.
TEST_F(LifeCycleTest, DestroyIsDeferredToTheEndOfTheFrame)
{
    engine::GameObject& target = m_Scene.Spawn("Target");
    target.CreateChild("Head").AddComponent<StateRecorder>(m_Journal, "Head");
    target.AddComponent<Recorder>(m_Journal, "Target");
    auto& gun = m_Scene.Spawn("Shooter").AddComponent<StateRecorder>(m_Journal, "Gun");
    engine::Handle<engine::GameObject> targetHandle(target);
    bool flaggedAtOnce = false;
    bool stillThereAtOnce = false;
    gun.onUpdate = [&] {
        // The handle is asked first because the gun updates again in the second frame, when the
        // target is gone. The short circuit then keeps the plain reference from being used.
        if (targetHandle.Get() == nullptr || target.IsPendingDestroy())
            return;
        target.Destroy();
        flaggedAtOnce = target.IsPendingDestroy();
        stillThereAtOnce = targetHandle.Get() == &target;
    };
    TakeJournal();

    m_Scene.Step(1, 0.01); // short enough for no fixed step
    EXPECT_TRUE(flaggedAtOnce);
    EXPECT_TRUE(stillThereAtOnce);
    EXPECT_EQ(TakeJournal(), (Journal{"Head.Start", "Target.Start", "Gun.Start", "Target.Update", "Target.LateUpdate",
                                      "Target.Disabled", "Head.Disabled", "Target.Destroyed", "Head.Destroyed"}))
        << "the destroyed object keeps working until the end of the frame";
    EXPECT_TRUE(targetHandle.IsDestroyed());
    EXPECT_EQ(targetHandle.Get(), nullptr);
    // Only the shooter is left; Head was a child of the target and went with it.
    EXPECT_EQ(m_Scene.GetScene().RootCount(), 1u);

    m_Scene.Step(1, 0.01);
    EXPECT_EQ(TakeJournal(), Journal{});
}

// Off was created and then deactivated, so at its destruction it gets no second Disabled but still
// its Destroyed. All Disabled entries come before the first Destroyed, so a component being
// disabled can still find its relatives undestroyed.
TEST_F(LifeCycleTest, DestroyingASubtreeDisablesAllThenDestroysAllInWalkOrder)
{
    engine::GameObject& root = m_Scene.Spawn("Root");
    root.AddComponent<StateRecorder>(m_Journal, "Root");
    engine::GameObject& left = root.CreateChild("Left");
    left.AddComponent<StateRecorder>(m_Journal, "Left");
    left.CreateChild("LeftLeaf").AddComponent<StateRecorder>(m_Journal, "LeftLeaf");
    engine::GameObject& off = root.CreateChild("Off");
    off.AddComponent<StateRecorder>(m_Journal, "Off");
    off.SetActive(false);
    m_Scene.Step();
    TakeJournal();

    root.Destroy();
    m_Scene.Step();
    EXPECT_EQ(TakeJournal(), (Journal{"Root.Disabled", "Left.Disabled", "LeftLeaf.Disabled", "Root.Destroyed",
                                      "Left.Destroyed", "LeftLeaf.Destroyed", "Off.Destroyed"}));
}

// A request made from inside the destruction pass is neither nested nor left for the next frame.
// Even when it is made in OnDisabled, Dying.Destroyed comes before Linked.Disabled: the dying
// object is finished first, then the linked object, then the single component. Both rounds expect
// the same journal.
TEST_F(LifeCycleTest, ADestroyAskedForByADyingComponentIsCarriedOutInTheSamePass)
{
    for (const bool fromDestroyed : {false, true})
    {
        SCOPED_TRACE(fromDestroyed ? "from OnDestroyed" : "from OnDisabled");
        engine::GameObject& dying = m_Scene.Spawn("Dying");
        auto& recorder = dying.AddComponent<StateRecorder>(m_Journal, "Dying");
        engine::GameObject& linked = m_Scene.Spawn("Linked");
        linked.AddComponent<StateRecorder>(m_Journal, "Linked");
        engine::GameObject& other = m_Scene.Spawn("Other");
        auto& part = other.AddComponent<StateRecorder>(m_Journal, "Part");
        // Sits beside Part on the same object; its absence from the expected journal shows that
        // only the one component was taken.
        other.AddComponent<StateRecorder>(m_Journal, "Kept");
        const engine::Handle<engine::GameObject> linkedHandle(linked);
        const engine::Handle<engine::Component> partHandle(part);
        // It takes an object and a component of another object with it.
        (fromDestroyed ? recorder.onDestroyed : recorder.onDisabled) = [&linked, &part] {
            linked.Destroy();
            part.Destroy();
        };
        m_Scene.Step();
        TakeJournal();

        dying.Destroy();
        m_Scene.Step();
        EXPECT_TRUE(linkedHandle.IsDestroyed()) << "the object asked for was left";
        EXPECT_TRUE(partHandle.IsDestroyed()) << "the component asked for was left";
        EXPECT_EQ(TakeJournal(), (Journal{"Dying.Disabled", "Dying.Destroyed", "Linked.Disabled", "Linked.Destroyed",
                                          "Part.Disabled", "Part.Destroyed"}));
        // Clears away what is left of this round and drops its entries, so the second round starts
        // with an empty journal.
        other.Destroy();
        m_Scene.Step();
        TakeJournal();
    }
}

// The update shows that Kept goes on working in the frame that removes its sibling. The lookup at
// the end finds nothing because Kept is a plain Recorder, and a search for the derived type does
// not accept its base.
TEST_F(LifeCycleTest, DestroyingOneComponentLeavesItsObjectAndSiblings)
{
    engine::GameObject& object = m_Scene.Spawn("Object");
    auto& doomed = object.AddComponent<StateRecorder>(m_Journal, "Doomed");
    object.AddComponent<Recorder>(m_Journal, "Kept");
    engine::Handle<engine::Component> doomedHandle(doomed);
    m_Scene.Step(1, 0.01);
    TakeJournal();

    doomed.Destroy();
    m_Scene.Step(1, 0.01);
    EXPECT_EQ(TakeJournal(), (Journal{"Kept.Update", "Kept.LateUpdate", "Doomed.Disabled", "Doomed.Destroyed"}));
    EXPECT_TRUE(doomedHandle.IsDestroyed());
    EXPECT_EQ(object.ComponentCount(), 1u);
    EXPECT_EQ(object.GetComponent<StateRecorder>(), nullptr);
}

// Hash and equality of a handle must not depend on the target being alive, or an entry could no
// longer be told apart or found after the destruction. The count of 3 ties the destroyed handle to
// the alien's own entry.
TEST_F(LifeCycleTest, HandlesKeepTheirIdentityAsMapKeysAfterTheTargetIsGone)
{
    engine::GameObject& alien = m_Scene.Spawn("Alien");
    engine::GameObject& other = m_Scene.Spawn("Other");
    std::unordered_map<engine::Handle<engine::GameObject>, int> kills;
    kills[engine::Handle<engine::GameObject>(alien)] = 3;
    kills[engine::Handle<engine::GameObject>(other)] = 1;

    alien.Destroy();
    m_Scene.Step();

    EXPECT_EQ(kills.size(), 2u);
    int destroyedCount = 0;
    for (const auto& [handle, count] : kills)
    {
        if (handle.IsDestroyed())
        {
            ++destroyedCount;
            EXPECT_EQ(count, 3);
        }
    }
    EXPECT_EQ(destroyedCount, 1);
    EXPECT_FALSE(engine::Handle<engine::GameObject>().IsDestroyed()) << "an empty handle is not a destroyed one";
}

// The exception must end in the log and not escape from the frame. Besides its text, the log has
// to name the callback and the object, as in "OnUpdate on 'Broken'".
TEST_F(LifeCycleTest, AThrowingCallbackIsLoggedAndTheOthersStillRun)
{
    class Faulty final : public engine::Component
    {
    public:
        void OnUpdate(float) override { throw std::runtime_error("jammed"); }
    };
    tests::CapturedLog log;
    m_Scene.Spawn("Broken").AddComponent<Faulty>();
    m_Scene.Spawn("Fine").AddComponent<Recorder>(m_Journal, "Fine");
    TakeJournal();

    m_Scene.Step(1, 0.01);
    EXPECT_EQ(TakeJournal(), (Journal{"Fine.Start", "Fine.Update", "Fine.LateUpdate"}));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Exception, "jammed"));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Exception, "OnUpdate on 'Broken'"));
}

// The mask is worked out from the type alone, without an instance: one bit for each frame callback
// that differs from Component's own. UpdateOnly has a single bit; Derived adds nothing itself but
// inherits three overrides from Recorder, giving 0b111.
TEST(FrameCallbacks, ATypeTakesPartOnlyInTheCallbacksItOverrides)
{
    class UpdateOnly final : public engine::Component
    {
    public:
        void OnUpdate(float) override {}
    };
    class Derived : public Recorder
    {
    public:
        using Recorder::Recorder;
    };
    using engine::Component;
    EXPECT_EQ(Component::FrameCallbacksOf<UpdateOnly>(), 1u << static_cast<int>(engine::FrameCallback::Update));
    EXPECT_EQ(Component::FrameCallbacksOf<Component>(), 0u);
    EXPECT_EQ(Component::FrameCallbacksOf<Derived>(), 0b111u) << "overrides in a base class count";
}

TEST_F(LifeCycleTest, LookupsFindBaseClassesChildrenAndParents)
{
    engine::GameObject& root = m_Scene.Spawn("Root");
    engine::GameObject& hand = root.CreateChild("Hand");
    engine::GameObject& holster = root.CreateChild("Holster");
    holster.SetActive(false);
    auto& held = hand.AddComponent<StateRecorder>(m_Journal, "Held");
    auto& stored = holster.AddComponent<StateRecorder>(m_Journal, "Stored");

    EXPECT_EQ(root.GetComponentInChildren<Recorder>(), &held) << "a base class matches";
    std::vector<StateRecorder*> active;
    root.GetComponentsInChildren(active);
    EXPECT_EQ(active, (std::vector<StateRecorder*>{&held}));
    std::vector<StateRecorder*> all;
    root.GetComponentsInChildren(all, true);
    EXPECT_EQ(all, (std::vector<StateRecorder*>{&held, &stored}));
    EXPECT_EQ(hand.GetComponentInParent<StateRecorder>(), &held);
    // Added only now, so the searches above had no recorder on the root itself to consider.
    auto& rootRecorder = root.AddComponent<StateRecorder>(m_Journal, "Root");
    EXPECT_EQ(holster.GetComponentInParent<StateRecorder>(), &rootRecorder) << "the inactive holster is skipped";
    EXPECT_EQ(holster.GetComponentInParent<StateRecorder>(true), &stored) << "own component first";
    EXPECT_TRUE(engine::GameObject::IsExactly<StateRecorder>(held));
    // Held is a StateRecorder, so the base class does not count here, unlike in the lookups above.
    EXPECT_FALSE(engine::GameObject::IsExactly<Recorder>(held));
}

// A kind an object holds once; the zoom lens is of the same kind.
class Lens : public Recorder
{
    ENGINE_TYPE(Lens)
    ENGINE_ONE_PER_OBJECT(Lens)

public:
    Lens(Journal& journal, std::string label)
        : Recorder(journal, std::move(label), false)
    {
    }
};

class ZoomLens final : public Lens
{
    // The one-per-object rule is not declared again: it is inherited from Lens, so a ZoomLens
    // competes with a plain Lens for the same place.
    ENGINE_TYPE(ZoomLens)

public:
    using Lens::Lens;
};

// AddComponent returns a reference even for a refused component, which is already marked for
// destruction but exists until the end of the frame; that is why second and third can still be
// asked. After the step the count is 2: First and Other.
TEST_F(LifeCycleTest, ASecondComponentOfAOnePerObjectKindIsDestroyedAtCreationAndTheFirstStays)
{
    tests::CapturedLog log;
    engine::GameObject& camera = m_Scene.Spawn("Camera");
    Lens& first = camera.AddComponent<Lens>(m_Journal, "First");
    Lens& second = camera.AddComponent<ZoomLens>(m_Journal, "Second");
    bool prepared = false;
    Lens& third = camera.AddComponentPrepared<Lens>([&prepared](Lens&) { prepared = true; }, m_Journal, "Third");
    camera.AddComponent<StateRecorder>(m_Journal, "Other"); // another kind is welcome

    EXPECT_EQ(TakeJournal(), (Journal{"First.Created", "First.Enabled", "Other.Created", "Other.Enabled"}))
        << "the refused ones get no callback at all";
    EXPECT_FALSE(prepared) << "a refused one is not prepared (injected)";
    EXPECT_TRUE(second.IsPendingDestroy());
    EXPECT_TRUE(third.IsPendingDestroy());
    EXPECT_FALSE(first.IsPendingDestroy());
    // One warning for each refusal. The text names the type that was added, ZoomLens, not the kind
    // it clashed with.
    EXPECT_EQ(log.Messages(engine::LogLevel::Warning).size(), 2u);
    EXPECT_TRUE(log.ContainsWarning("A second ZoomLens added to 'Camera' was destroyed"));

    m_Scene.Step();
    EXPECT_EQ(camera.ComponentCount(), 2u);
    EXPECT_EQ(camera.GetComponent<Lens>(), &first);
    EXPECT_EQ(TakeJournal(), (Journal{"First.Start", "Other.Start"})) << "nothing of the refused ones ran";
}

// On an inactive object the first lens is still waiting for its Created when the second is
// refused. Neither enabling the refused one nor activating the object may bring it to life.
TEST_F(LifeCycleTest, ARefusedSecondComponentStaysSilentWhenItsObjectIsActivated)
{
    tests::CapturedLog log;
    engine::GameObject& stored = m_Scene.Spawn("Stored");
    stored.SetActive(false);
    stored.AddComponent<Lens>(m_Journal, "First");
    stored.AddComponent<Lens>(m_Journal, "Second").SetEnabled(true);
    stored.SetActive(true);
    EXPECT_EQ(TakeJournal(), (Journal{"First.Created", "First.Enabled"}));
}

TEST_F(LifeCycleTest, AOnePerObjectComponentCanBeReplacedWithinAFrame)
{
    tests::CapturedLog log;
    engine::GameObject& camera = m_Scene.Spawn("Camera");
    // Destroy is deferred, so the old lens is still on the object when the new one arrives; the
    // kind's place counts as free from the moment the old one is marked.
    camera.AddComponent<Lens>(m_Journal, "Old").Destroy();
    Lens& replacement = camera.AddComponent<ZoomLens>(m_Journal, "New");
    EXPECT_FALSE(replacement.IsPendingDestroy()) << "the one going does not count";
    m_Scene.Step();
    EXPECT_EQ(camera.GetComponent<Lens>(), &replacement);
    EXPECT_EQ(camera.ComponentCount(), 1u);
    EXPECT_TRUE(log.Messages(engine::LogLevel::Warning).empty());
}

} // namespace
