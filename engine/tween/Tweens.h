#pragma once

#include "engine/object/WorldSystem.h"
#include "engine/tween/Tween.h"
#include "engine/tween/detail/TweenValue.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <type_traits>

namespace engine
{

class Component;
class ObjectIdentity;

/// Every tween and sequence of one world, in the world's tween slot, advanced once per frame in the frame's tween
/// step (after the updates, the routines and the tasks, before navigation, animation and the late updates; see
/// engine/loop/FramePhase.h): each by that frame's delta of its own clock, scaled or unscaled, in the order they
/// were made, its callbacks running there. A tween made before the step of a frame takes part in it; one made by a
/// tween's callback during the step starts at the next one. Once a tween runs, a step allocates nothing. Main
/// thread only.
///
/// Each tween may name its target, the object it animates: once the target is destroyed the tween ends at its next
/// step without another call of its get, set or callbacks (Complete and Kill then do nothing either), so no
/// callback reaches a destroyed object. KillTweensOf ends every tween of a target at once.
class Tweens final : public WorldSystem
{
public:
    static constexpr SystemSlot Slot = SystemSlot::Tweens;

    Tweens();
    ~Tweens() override;
    Tweens(const Tweens&) = delete;
    Tweens& operator=(const Tweens&) = delete;

    // A tween from the value get reads when the tween starts (after its delay) to end, over duration seconds (0 or
    // less: it reaches the end at its first step), written through set at each step. target may be null when
    // nothing owns the value.
    // The value type is the end's (say To<float> to tween a float to a whole-number end).
    template <detail::Tweenable V>
    Tween To(const ObjectIdentity* target, std::type_identity_t<std::function<V()>> get,
             std::type_identity_t<std::function<void(V)>> set, V end, float duration);
    // From start to end, whatever the value is when it starts.
    template <detail::Tweenable V>
    Tween FromTo(const ObjectIdentity* target, std::type_identity_t<std::function<void(V)>> set,
                 std::type_identity_t<V> start, V end, float duration);
    // Angles in degrees (one, or Euler angles): as To, but the end is taken the shorter way round from the start,
    // so 350 to 10 turns 20 degrees, not 340.
    Tween AngleTo(const ObjectIdentity* target, std::function<float()> get, std::function<void(float)> set,
                  float endDegrees, float duration);
    Tween AngleTo(const ObjectIdentity* target, std::function<Vector3()> get, std::function<void(Vector3)> set,
                  const Vector3& endDegrees, float duration);
    // An empty sequence to build (see Sequence).
    Sequence CreateSequence();

    // Ends every tween whose target it is, as Kill(complete) would; tweens of that target inside a sequence are
    // silenced (the sequence goes on without them). Gives how many.
    std::size_t KillTweensOf(const ObjectIdentity& target, bool complete = false);
    // Tweens and sequences running or waiting out their delay (tweens inside sequences are not counted).
    [[nodiscard]] std::size_t ActiveCount() const;

    // The frame's step: moves every tween on by the frame's delta of its clock.
    void Advance(float scaledDeltaSeconds, float unscaledDeltaSeconds);

    [[nodiscard]] SystemSteps Steps() const override { return StepBit(SystemStep::Tweens); }
    // Advance by the world's frame deltas.
    void RunStep(SystemStep step, World& world) override;

private:
    friend class Tween;
    friend class Sequence;
    struct State;

    Tween Add(const ObjectIdentity* target, std::unique_ptr<detail::TweenValue> value, float duration);

    std::unique_ptr<State> m_State;
    // Handles hold it weakly, so one used after the system has gone finds nothing.
    std::shared_ptr<Tweens* const> m_Alive;
};

// The tweens of the component's world; null when its world has none, or it is in no scene.
[[nodiscard]] Tweens* TweensOf(const Component& component);

template <detail::Tweenable V>
Tween Tweens::To(const ObjectIdentity* target, std::type_identity_t<std::function<V()>> get,
                 std::type_identity_t<std::function<void(V)>> set, V end, float duration)
{
    return Add(target, std::make_unique<detail::ValueTween<V>>(std::move(get), std::move(set), end, end, false),
               duration);
}

template <detail::Tweenable V>
Tween Tweens::FromTo(const ObjectIdentity* target, std::type_identity_t<std::function<void(V)>> set,
                     std::type_identity_t<V> start, V end, float duration)
{
    return Add(target, std::make_unique<detail::ValueTween<V>>(nullptr, std::move(set), start, end, false), duration);
}

} // namespace engine
