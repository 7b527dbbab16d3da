#pragma once

#include <cstdint>

namespace engine
{

class World;

// The kinds of system a world holds, one of each: the slots of World. The system modules fill them.
enum class SystemSlot : std::uint8_t
{
    Input,
    Tweens,
    UI,
    Render,
    Audio,
    Physics,
    Navigation,
    Animation,
};
inline constexpr int SystemSlotCount = 8;

// The frame steps that belong to systems, named after what they do; the main loop reaches them in the frame order
// written in engine/loop/FramePhase.h. Within one step the systems run in slot order.
enum class SystemStep : std::uint8_t
{
    Input, // the backend's input frame, before the time advance
    Physics, // one physics step of the fixed delta, after the fixed-step waits
    Contacts, // the trigger and collision callbacks of that step
    Interface, // pointer events to the interface: buttons, toggles, scroll views
    Tweens,
    Navigation,
    Animation,
    Layout, // the interface layout, with its dimension and children callbacks
    Render,
    Audio,
    BeforeFixedSteps, // every frame, before its fixed steps (whether one is due or not)
    AfterFixedSteps, // every frame, after its fixed steps
};
inline constexpr int SystemStepCount = 12;

using SystemSteps = std::uint16_t;

[[nodiscard]] constexpr SystemSteps StepBit(SystemStep step)
{
    return static_cast<SystemSteps>(1u << static_cast<unsigned>(step));
}

/// A system of one world, in the world's slot for its kind. The class that names the slot says so with
///     static constexpr SystemSlot Slot = SystemSlot::Physics;
/// and the implementations (a headless one, a real one) derive from it; World::System<ThatClass>() finds it.
/// Made by the composition root (engine::Runtime), which puts the headless ones in by default; owned by the world,
/// which destroys it after its scenes, so components may still reach it while they are destroyed. Components find
/// it through their scene's world, never through a global or the calling thread.
class WorldSystem
{
public:
    WorldSystem() = default;
    virtual ~WorldSystem() = default;
    WorldSystem(const WorldSystem&) = delete;
    WorldSystem& operator=(const WorldSystem&) = delete;

    // The steps it takes part in, read once when it is put in its slot; a step it does not name costs nothing.
    [[nodiscard]] virtual SystemSteps Steps() const = 0;
    // Runs one of its steps; an exception that leaves it is logged and the frame goes on.
    virtual void RunStep(SystemStep step, World& world) = 0;
};

} // namespace engine
