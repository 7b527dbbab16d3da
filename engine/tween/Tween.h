#pragma once

#include "engine/tween/Ease.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace engine
{

class AnimationCurve;
class AnimationCurveAsset;
class Tweens;

// What a tween does after its first run when it has more loops.
enum class LoopType : std::uint8_t
{
    Restart, // every loop runs from the start to the end again
    Yoyo, // every other loop runs back from the end to the start
};

// A loop count that never runs out.
inline constexpr int EndlessLoops = -1;

/// Names one tween or sequence of a Tweens system. A small value: copies name the same tween. Once the tween has
/// completed or been killed, IsActive() is false and every other call does nothing, also after its place has gone
/// to a tween made later, and after the system itself has gone.
///
/// A tween starts at its system's next step: it waits out its delay, then reads its start value and runs for its
/// duration, each loop after the other; OnUpdate runs after each step that moved it, OnStepComplete at the end of
/// each loop, OnComplete once at the end. Settings can be changed while it runs. A callback that throws is logged
/// and the tween goes on; a get or set that throws ends the tween (logged).
class Tween
{
public:
    Tween() = default;

    // From its making until it completes or is killed (also while it waits out its delay).
    [[nodiscard]] bool IsActive() const;

    // Without one the tween has DefaultEase.
    Tween& SetEase(Ease ease, float overshoot = DefaultOvershoot);
    // An authored ease: the curve's keys span the duration (its first key at the start, its last at the end) and
    // its value is the fraction of the way, so a curve that ends at 0 brings the value back to its start. An empty
    // curve eases nothing (0 all the way).
    Tween& SetEase(const AnimationCurve& curve);
    // None: back to DefaultEase.
    Tween& SetEase(const std::shared_ptr<const AnimationCurveAsset>& curve);
    // Seconds before it starts, on its clock; once, before the first loop. Negative counts as 0.
    Tween& SetDelay(float seconds);
    // How many times it runs: 1 is once, 0 counts as 1, EndlessLoops (or any negative count) for ever.
    Tween& SetLoops(int loops, LoopType type = LoopType::Restart);
    // On the unscaled clock it runs at the same pace while the game is slowed down or paused (time scale 0);
    // on the scaled clock (the default) it follows the time scale and stands still at 0.
    Tween& SetUnscaled(bool unscaled = true);
    // Each replaces the callback set before; an empty one removes it.
    Tween& OnUpdate(std::function<void()> callback);
    Tween& OnStepComplete(std::function<void()> callback);
    Tween& OnComplete(std::function<void()> callback);

    // Jumps to the end state (for a Yoyo with an even loop count the start, for endless loops the end of the loop
    // under way) and runs OnComplete; a sequence runs everything it has left, in order, on the way there. Refused
    // (a warning) for a tween inside a sequence: its sequence drives it.
    void Complete();
    // Stops it where it is; no OnComplete. With complete, as Complete. Refused (a warning) for a tween inside a
    // sequence.
    void Kill(bool complete = false);

    [[nodiscard]] bool operator==(const Tween& other) const
    {
        return m_Slot == other.m_Slot && m_Generation == other.m_Generation && !m_System.owner_before(other.m_System) &&
               !other.m_System.owner_before(m_System);
    }

protected:
    friend class Sequence;
    friend class Tweens;

    Tween(std::weak_ptr<Tweens* const> system, std::uint32_t slot, std::uint32_t generation)
        : m_System(std::move(system))
        , m_Slot(slot)
        , m_Generation(generation)
    {
    }

    // Its system while it still exists.
    [[nodiscard]] Tweens* System() const;
    // Applies change to its record while it is active; gives the handle back.
    template <typename Change>
    Tween& Edit(const Change& change);

    std::weak_ptr<Tweens* const> m_System;
    std::uint32_t m_Slot = 0;
    std::uint32_t m_Generation = 0;
};

/// Tweens and callbacks laid out on one timeline, run as one tween: its delay, loops, clock and callbacks are its
/// own; the tweens in it run on its clock and cannot be completed or killed one by one. Built before it starts
/// (in the frame it is made); an addition after that, or of a tween that has started, is in a sequence already or
/// is itself a sequence, is refused with a warning. Its callbacks run only while it moves forward (not on the way
/// back of a Yoyo loop).
class Sequence final : public Tween
{
public:
    Sequence() = default;

    // At the end of the timeline so far.
    Sequence& Append(const Tween& tween);
    // At the start of the tween added last (at 0 when there is none).
    Sequence& Join(const Tween& tween);
    // At that time of the timeline (seconds from its start); the timeline grows to hold it.
    Sequence& Insert(float atSeconds, const Tween& tween);
    // Empty time at the end of the timeline.
    Sequence& AppendInterval(float seconds);
    Sequence& AppendCallback(std::function<void()> callback);
    Sequence& InsertCallback(float atSeconds, std::function<void()> callback);

    // The length of one loop of the timeline, delays of the tweens in it included; 0 once it is no longer active.
    [[nodiscard]] float Duration() const;

private:
    friend class Tweens;
    using Tween::Tween;

    // Its system while this sequence can still be built; null (warned once it has started) otherwise.
    [[nodiscard]] Tweens* Building() const;
    void Place(const Tween& tween, double start);
    void PlaceCallback(std::function<void()> callback, double at);
};

} // namespace engine
