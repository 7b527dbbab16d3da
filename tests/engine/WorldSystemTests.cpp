/*
 * Checks how a world holds and runs its systems, with a fake physics system that writes down what
 * was asked of it. A test puts the system into the world's slot, lets the scene step, and then
 * reads the counters through the raw pointer that SetSystem returned. The world owns the system,
 * so that pointer is good until the slot is emptied or the scene goes away. The tests cover two
 * worlds side by side, the typing and emptying of a slot, and a step that throws.
 */
#include "engine/object/Component.h"
#include "engine/object/GameObject.h"
#include "engine/object/Scene.h"
#include "engine/object/World.h"
#include "engine/object/WorldSystem.h"

#include "tests/support/CapturedLog.h"
#include "tests/support/TestScene.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{

// A stand-in for the physics system: it counts its steps and keeps the bodies that joined it.
class StepCountingPhysics final : public engine::WorldSystem
{
public:
    static constexpr engine::SystemSlot Slot = engine::SystemSlot::Physics;

    [[nodiscard]] engine::SystemSteps Steps() const override
    {
        // Asks for two steps, so one fixed step of the world gives two calls of RunStep, one for
        // each bit.
        return engine::StepBit(engine::SystemStep::Physics) | engine::StepBit(engine::SystemStep::Contacts);
    }
    void RunStep(engine::SystemStep step, engine::World& world) override
    {
        // Recording and counting come before the throw below, so a step that fails is still
        // counted.
        ranIn.push_back(&world);
        if (step == engine::SystemStep::Physics)
            ++physicsSteps;
        else
            ++contactSteps;
        if (failNext)
        {
            // Cleared before the throw, because nothing after it would run. Left set, it would
            // make the following steps fail as well.
            failNext = false;
            throw std::runtime_error("the broad phase lost a body");
        }
    }

    int physicsSteps = 0;
    int contactSteps = 0;
    bool failNext = false;
    std::vector<engine::World*> ranIn;
    std::vector<std::string> bodies;
};

// Another kind of system that claims the same slot: the slot is typed by the kind it was filled with.
class OtherPhysics final : public engine::WorldSystem
{
public:
    static constexpr engine::SystemSlot Slot = engine::SystemSlot::Physics;

    // No bits are set, so this kind asks for no steps. It is there for its type alone.
    [[nodiscard]] engine::SystemSteps Steps() const override { return 0; }
    void RunStep(engine::SystemStep, engine::World&) override {}
};

// Joins the physics of its own scene's world when it comes to life.
class Body final : public engine::Component
{
public:
    void OnCreated() override
    {
        // The result is null when the slot is empty or holds another kind, and the body then joins
        // nothing. A test must therefore set the system before it adds a Body.
        if (auto* physics = GetScene()->GetWorld().System<StepCountingPhysics>())
            physics->bodies.push_back(Owner().Name());
    }
};

TEST(WorldSystems, TwoWorldsAliveTogetherEachRunTheirOwnSystemsAndTheirComponentsFindThem)
{
    tests::TestScene first;
    tests::TestScene second;
    auto* firstPhysics = first.GetWorld().SetSystem(std::make_unique<StepCountingPhysics>());
    auto* secondPhysics = second.GetWorld().SetSystem(std::make_unique<StepCountingPhysics>());
    first.Spawn("Crate").AddComponent<Body>();
    second.Spawn("Barrel").AddComponent<Body>();
    second.Spawn("Drone").AddComponent<Body>();

    first.Step(1, 0.05); // two fixed steps of 0.025 s
    second.Step(3, 0.025); // one in each frame

    EXPECT_EQ(firstPhysics->bodies, std::vector<std::string>{"Crate"});
    EXPECT_EQ(secondPhysics->bodies, (std::vector<std::string>{"Barrel", "Drone"}));
    EXPECT_EQ(firstPhysics->physicsSteps, 2);
    EXPECT_EQ(firstPhysics->contactSteps, 2);
    EXPECT_EQ(secondPhysics->physicsSteps, 3);
    // The counts above show that the list is not empty: two physics and two contacts steps make
    // four entries here.
    for (engine::World* world : firstPhysics->ranIn)
        EXPECT_EQ(world, &first.GetWorld()) << "a system ran in another world's frame";
    for (engine::World* world : secondPhysics->ranIn)
        EXPECT_EQ(world, &second.GetWorld()) << "a system ran in another world's frame";
}

TEST(WorldSystems, ASlotGivesItsSystemOnlyAsTheKindItWasFilledWithAndAnEmptiedSlotRunsNothing)
{
    tests::TestScene scene;
    engine::World& world = scene.GetWorld();
    EXPECT_EQ(world.System<StepCountingPhysics>(), nullptr) << "slots start empty";

    auto* physics = world.SetSystem(std::make_unique<StepCountingPhysics>());
    EXPECT_EQ(world.System<StepCountingPhysics>(), physics);
    EXPECT_EQ(world.System<OtherPhysics>(), nullptr) << "the slot holds another kind";

    scene.Step(1, 0.025);
    ASSERT_EQ(physics->physicsSteps, 1);
    // The type is spelled out because a bare nullptr gives the template nothing to deduce it from.
    // The pointer in physics must not be used after this line.
    world.SetSystem<StepCountingPhysics>(nullptr);
    EXPECT_EQ(world.System<StepCountingPhysics>(), nullptr);
    scene.Step(1, 0.025); // the emptied slot is skipped, and nothing reaches the destroyed system

    auto* other = world.SetSystem(std::make_unique<OtherPhysics>());
    EXPECT_EQ(world.System<OtherPhysics>(), other);
    EXPECT_EQ(world.System<StepCountingPhysics>(), nullptr);
}

TEST(WorldSystems, AFailingStepIsLoggedAndTheFrameGoesOn)
{
    tests::CapturedLog log;
    tests::TestScene scene;
    auto* physics = scene.GetWorld().SetSystem(std::make_unique<StepCountingPhysics>());
    // The physics step runs before the contacts step, so it is the one that meets the flag and
    // throws.
    physics->failNext = true;

    scene.Step(1, 0.025);

    EXPECT_EQ(physics->contactSteps, 1) << "the contacts step after the failed physics step still ran";
    EXPECT_TRUE(log.Contains(engine::LogLevel::Exception, "the broad phase lost a body"));
    // The thrown text does not hold this word, so whoever catches the exception has to add it to
    // the log.
    EXPECT_TRUE(log.Contains(engine::LogLevel::Exception, "Physics"));
}

} // namespace
