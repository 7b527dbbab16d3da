#pragma once

#include "engine/object/WorldSystem.h"

#include <vector>

namespace engine
{

class Animator;
class Component;
class Time;
class World;

/// The animators of one world (each adds itself while enabled), stepped once a frame on the scaled clock after the
/// tweens and before the late updates, in the order they were enabled.
class AnimationSystem final : public WorldSystem
{
public:
    static constexpr SystemSlot Slot = SystemSlot::Animation;

    // time is the world's clock, which outlives this.
    explicit AnimationSystem(const Time& time);
    ~AnimationSystem() override;

    // The animation system of the component's world; null for a world that has none.
    [[nodiscard]] static AnimationSystem* Of(const Component& component);

    [[nodiscard]] SystemSteps Steps() const override { return StepBit(SystemStep::Animation); }
    void RunStep(SystemStep step, World& world) override;

    void AddAnimator(Animator& animator);
    void RemoveAnimator(Animator& animator);
    [[nodiscard]] std::size_t AnimatorCount() const { return m_Animators.size(); }

    // Steps every animator by deltaSeconds (scaled).
    void Advance(float deltaSeconds);

private:
    const Time* m_Time;
    std::vector<Animator*> m_Animators;
    std::vector<Animator*> m_Stepping; // the list as the step began: an event may enable or disable animators
};

} // namespace engine
