#include "engine/tween/Tweens.h"

#include "engine/async/Signal.h"
#include "engine/base/Log.h"
#include "engine/base/ObjectIdentity.h"
#include "engine/math/AnimationCurve.h"
#include "engine/object/Component.h"
#include "engine/object/Scene.h"
#include "engine/object/World.h"
#include "engine/tween/CurveAsset.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>
#include <string_view>
#include <utility>
#include <vector>

namespace engine
{

namespace
{

constexpr std::uint32_t NoSlot = std::numeric_limits<std::uint32_t>::max();

enum class Life : std::uint8_t
{
    Free,
    Active,
    Dead, // completed or killed; its slot is freed after the step
};

// One tween or callback on a sequence's timeline.
struct SequenceItem
{
    double start = 0.0; // seconds from the timeline's start
    std::uint32_t child = NoSlot; // the tween, or NoSlot for a callback
    std::function<void()> callback;
    bool fired = false; // the callback ran in the loop under way
};

// The fields a step reads come first, so a step of a plain tween touches the fewest cache lines.
struct Record
{
    std::uint32_t generation = 1;
    Life life = Life::Free;
    bool isSequence = false;
    bool started = false; // left its delay (a tween has read its start value)
    bool finished = false; // inside a sequence: reached its end in the sequence's loop under way
    bool silenced = false; // inside a sequence: its target's tweens were killed, so it no longer runs
    bool unscaled = false;
    Ease ease = DefaultEase;
    LoopType loopType = LoopType::Restart;
    int loops = 1; // negative: endless
    int loopsDone = 0;
    float overshoot = DefaultOvershoot;
    float duration = 0.0f; // one loop; a sequence's is its timeline's length
    float delay = 0.0f;
    std::uint32_t parent = NoSlot; // the sequence it is in
    double inverseDuration = 0.0; // 1 / duration, 0 without one
    double elapsed = 0.0; // seconds on its clock since its first step, delay included
    std::shared_ptr<detail::LifeToken> targetLife;
    std::shared_ptr<const AnimationCurve> curve;
    std::unique_ptr<detail::TweenValue> value; // null for a sequence
    std::function<void()> onUpdate;
    std::function<void()> onStepComplete;
    std::function<void()> onComplete;
    float curveStart = 0.0f; // the curve's first key time and the span to its last
    float curveSpan = 0.0f;
    const ObjectIdentity* target = nullptr;
    // Sequences
    std::vector<SequenceItem> items;
    double lastTweenStart = 0.0; // where Join places a tween
};

[[nodiscard]] float Sanitized(float seconds)
{
    return std::isfinite(seconds) && seconds > 0.0f ? seconds : 0.0f;
}

// The length of one tween inside a sequence: its delay and all its loops.
[[nodiscard]] double SpanInSequence(const Record& record)
{
    return static_cast<double>(record.delay) + static_cast<double>(record.duration) * std::max(record.loops, 1);
}

} // namespace

struct Tweens::State
{
    std::vector<Record> records; // by slot; grows only when no slot is free
    std::vector<std::uint32_t> freeSlots;
    std::vector<std::uint32_t> running; // top-level tweens in the order they were made
    std::size_t activeCount = 0;
    // Steps, completions and kills under way (they nest through callbacks): slots are freed only once none is, so
    // no record goes while something still works on it.
    int busy = 0;

    // Held while working on records; the last one out frees what has ended.
    class Busy
    {
    public:
        explicit Busy(State& state)
            : m_State(state)
        {
            ++m_State.busy;
        }
        ~Busy()
        {
            if (--m_State.busy == 0)
                m_State.Sweep();
        }
        Busy(const Busy&) = delete;
        Busy& operator=(const Busy&) = delete;

    private:
        State& m_State;
    };

    [[nodiscard]] Record* Find(std::uint32_t slot, std::uint32_t generation)
    {
        if (slot >= records.size())
            return nullptr;
        Record& record = records[slot];
        return record.generation == generation && record.life == Life::Active ? &record : nullptr;
    }

    [[nodiscard]] bool TargetAlive(const Record& record) const
    {
        return !record.targetLife || record.targetLife->alive;
    }

    [[nodiscard]] float Eased(const Record& record, float fraction) const
    {
        if (record.curve)
            return record.curve->Evaluate(record.curveStart + fraction * record.curveSpan);
        return EaseValue(record.ease, fraction, record.overshoot);
    }

    // The fraction of the way the last loop leaves it at.
    [[nodiscard]] static float FinalFraction(const Record& record)
    {
        if (record.loopType == LoopType::Yoyo && record.loops > 0 && record.loops % 2 == 0)
            return 0.0f;
        return 1.0f;
    }

    std::uint32_t NewRecord()
    {
        std::uint32_t slot;
        if (!freeSlots.empty())
        {
            slot = freeSlots.back();
            freeSlots.pop_back();
        }
        else
        {
            slot = static_cast<std::uint32_t>(records.size());
            records.emplace_back();
        }
        Record& record = records[slot];
        record.life = Life::Active;
        running.push_back(slot);
        ++activeCount;
        return slot;
    }

    void Free(std::uint32_t slot)
    {
        Record& record = records[slot];
        std::vector<SequenceItem> items = std::move(record.items);
        const std::uint32_t generation = record.generation;
        record = Record{};
        record.generation = generation + 1;
        freeSlots.push_back(slot);
        for (const SequenceItem& item : items)
        {
            if (item.child != NoSlot)
                Free(item.child);
        }
    }

    // Marks a top-level tween (and what is in it) as over; the slots go at the end of the step.
    void End(std::uint32_t slot)
    {
        Record& record = records[slot];
        if (record.life != Life::Active)
            return;
        record.life = Life::Dead;
        if (record.parent == NoSlot)
            --activeCount;
        for (const SequenceItem& item : record.items)
        {
            if (item.child != NoSlot)
                records[item.child].life = Life::Dead;
        }
    }

    // Drops what has ended or moved into a sequence from the running list, keeping the order, and frees what
    // has ended.
    void Sweep()
    {
        std::erase_if(running, [this](std::uint32_t slot) {
            const Record& record = records[slot];
            if (record.parent != NoSlot)
                return true;
            if (record.life != Life::Dead)
                return false;
            Free(slot);
            return true;
        });
    }

    // Runs one of the record's callbacks; false when the record has ended meanwhile (the callback killed it, or
    // its sequence). The callback is moved out while it runs, so it may replace itself.
    bool Call(std::uint32_t slot, std::function<void()> Record::*member)
    {
        Record& record = records[slot];
        if (!(record.*member))
            return record.life == Life::Active;
        std::function<void()> callback = std::move(record.*member);
        RunCallback(callback, "A tween callback failed");
        Record& after = records[slot]; // the callback may have made tweens, moving the records
        if (!(after.*member))
            after.*member = std::move(callback);
        return after.life == Life::Active;
    }

    // Reads the start value or writes a value; a get or set that throws ends the tween.
    template <typename Use>
    bool UseValue(std::uint32_t slot, const Use& use)
    {
        try
        {
            use(*records[slot].value);
            return records[slot].life == Life::Active;
        }
        catch (...)
        {
            detail::LogHandlerFailure("A tween's value could not be read or written; the tween ends");
        }
        Record& record = records[slot];
        if (record.parent == NoSlot)
            End(slot);
        else
            record.silenced = true;
        return false;
    }

    bool Begin(std::uint32_t slot)
    {
        records[slot].started = true;
        return UseValue(slot, [](detail::TweenValue& value) { value.Begin(); });
    }

    bool ApplyFraction(std::uint32_t slot, float fraction)
    {
        const float eased = Eased(records[slot], fraction);
        return UseValue(slot, [eased](detail::TweenValue& value) { value.Apply(eased); });
    }

    // Where a tween stands at elapsed seconds: loops done, the fraction of the way, whether it has ended.
    struct Placement
    {
        int loops = 0;
        float fraction = 0.0f;
        bool finished = false;
    };

    [[nodiscard]] static Placement Place(const Record& record, double elapsed)
    {
        Placement placement;
        const double active = elapsed - record.delay;
        const double duration = record.duration;
        if (duration <= 0.0)
        {
            placement.loops = record.loops > 0 ? record.loops : 1;
            placement.finished = true;
            placement.fraction = FinalFraction(record);
            return placement;
        }
        if (record.loops > 0 && active >= duration * record.loops)
        {
            placement.loops = record.loops;
            placement.finished = true;
            placement.fraction = FinalFraction(record);
            return placement;
        }
        const double loop = std::floor(active / duration);
        placement.loops = static_cast<int>(std::min(loop, static_cast<double>(std::numeric_limits<int>::max())));
        const auto along = static_cast<float>((active - loop * duration) / duration);
        const bool backwards = record.loopType == LoopType::Yoyo && placement.loops % 2 == 1;
        placement.fraction = backwards ? 1.0f - along : along;
        return placement;
    }

    // As Place, without a division for the usual step, one that stays in the loop under way.
    [[nodiscard]] static Placement PlaceForward(const Record& record, double elapsed)
    {
        if (record.inverseDuration > 0.0 && (record.loops < 0 || record.loopsDone < record.loops))
        {
            const double along =
                (elapsed - record.delay - record.loopsDone * static_cast<double>(record.duration)) *
                record.inverseDuration;
            if (along >= 0.0 && along < 1.0)
            {
                Placement placement;
                placement.loops = record.loopsDone;
                const bool backwards = record.loopType == LoopType::Yoyo && placement.loops % 2 == 1;
                placement.fraction = backwards ? 1.0f - static_cast<float>(along) : static_cast<float>(along);
                return placement;
            }
        }
        return Place(record, elapsed);
    }

    // Moves a tween forward to elapsed seconds on its clock, with its callbacks. False once it has ended (or, in a
    // sequence, stopped being able to run).
    bool MoveTween(std::uint32_t slot, double elapsed)
    {
        Record& record = records[slot];
        if (elapsed < record.delay)
        {
            record.elapsed = elapsed;
            return true;
        }
        if (!record.started && !Begin(slot))
            return false;
        records[slot].elapsed = elapsed;
        const Placement placement = PlaceForward(records[slot], elapsed);
        if (!ApplyFraction(slot, placement.fraction) || !Call(slot, &Record::onUpdate))
            return false;
        while (records[slot].loopsDone < placement.loops)
        {
            ++records[slot].loopsDone;
            if (!Call(slot, &Record::onStepComplete))
                return false;
        }
        if (!placement.finished)
            return true;
        if (records[slot].parent != NoSlot)
        {
            records[slot].finished = true;
            return Call(slot, &Record::onComplete);
        }
        Finish(slot);
        return false;
    }

    // A top-level tween at its end: over first, so its OnComplete sees it inactive and may start it anew.
    void Finish(std::uint32_t slot)
    {
        std::function<void()> onComplete = std::move(records[slot].onComplete);
        End(slot);
        RunCallback(onComplete, "A tween callback failed");
    }

    // Puts a started tween of a sequence back to where it stands at elapsed seconds, without callbacks: the way
    // back of a Yoyo sequence, and the rewind before a sequence's next loop.
    void PlaceTween(std::uint32_t slot, double elapsed)
    {
        Record& record = records[slot];
        if (!record.started || record.silenced || !TargetAlive(record))
            return;
        record.elapsed = elapsed;
        if (elapsed < record.delay)
        {
            record.loopsDone = 0;
            record.finished = false;
            (void)ApplyFraction(slot, 0.0f);
            return;
        }
        const Placement placement = Place(record, elapsed);
        record.loopsDone = placement.loops;
        record.finished = placement.finished;
        (void)ApplyFraction(slot, placement.fraction);
    }

    // Moves a sequence's timeline, in its loop under way, to position: forward runs what it reaches in order
    // (tweens and callbacks), backward puts its tweens back in reverse order. False once the sequence has ended.
    bool MoveTimeline(std::uint32_t slot, double position, bool backward)
    {
        const std::size_t count = records[slot].items.size();
        if (!backward)
        {
            for (std::size_t i = 0; i < count; ++i)
            {
                SequenceItem& item = records[slot].items[i];
                if (item.start > position)
                    continue;
                if (item.child == NoSlot)
                {
                    if (item.fired)
                        continue;
                    item.fired = true;
                    std::function<void()> callback = std::move(item.callback);
                    RunCallback(callback, "A sequence callback failed");
                    records[slot].items[i].callback = std::move(callback);
                }
                else
                {
                    const std::uint32_t child = item.child;
                    const Record& tween = records[child];
                    if (tween.finished || tween.silenced || !TargetAlive(tween))
                        continue;
                    (void)MoveTween(child, position - item.start);
                }
                if (records[slot].life != Life::Active)
                    return false;
            }
        }
        else
        {
            for (std::size_t i = count; i-- > 0;)
            {
                const SequenceItem& item = records[slot].items[i];
                if (item.child == NoSlot)
                    continue;
                const double local = std::clamp(position - item.start, 0.0, SpanInSequence(records[item.child]));
                if (local < records[item.child].elapsed)
                    PlaceTween(item.child, local);
            }
        }
        return true;
    }

    // A callback that throws is logged under context; the tweens go on.
    static void RunCallback(const std::function<void()>& callback, std::string_view context)
    {
        if (!callback)
            return;
        try
        {
            callback();
        }
        catch (...)
        {
            detail::LogHandlerFailure(context);
        }
    }

    // Back to the start of the timeline for the next loop.
    void Rewind(std::uint32_t slot)
    {
        (void)MoveTimeline(slot, 0.0, true);
        for (SequenceItem& item : records[slot].items)
        {
            item.fired = false;
            if (item.child != NoSlot)
            {
                records[item.child].finished = false;
                records[item.child].loopsDone = 0;
            }
        }
    }

    // Moves a sequence forward to elapsed seconds on its clock, loop by loop. With finishThisLoop the loop under
    // way is its last (Complete of an endless sequence).
    void MoveSequence(std::uint32_t slot, double elapsed, bool finishThisLoop)
    {
        Record& record = records[slot];
        if (elapsed < record.delay)
        {
            record.elapsed = elapsed;
            return;
        }
        record.started = true;
        record.elapsed = elapsed;
        const double duration = record.duration;
        const double active = elapsed - record.delay;
        const int lastLoop = finishThisLoop ? records[slot].loopsDone + 1 : records[slot].loops;
        for (;;)
        {
            const int loop = records[slot].loopsDone;
            const bool backward = records[slot].loopType == LoopType::Yoyo && loop % 2 == 1;
            const double loopEnd = duration * (loop + 1);
            if (duration > 0.0 && active < loopEnd)
            {
                const double along = active - duration * loop;
                if (!MoveTimeline(slot, backward ? duration - along : along, backward))
                    return;
                (void)Call(slot, &Record::onUpdate);
                return;
            }
            if (!MoveTimeline(slot, backward ? 0.0 : duration, backward))
                return;
            ++records[slot].loopsDone;
            const bool last = (lastLoop > 0 && records[slot].loopsDone >= lastLoop) || duration <= 0.0;
            if (last)
            {
                if (Call(slot, &Record::onUpdate) && Call(slot, &Record::onStepComplete))
                    Finish(slot);
                return;
            }
            if (!Call(slot, &Record::onStepComplete))
                return;
            if (records[slot].loopType == LoopType::Restart)
                Rewind(slot);
            else
                for (SequenceItem& item : records[slot].items)
                    item.fired = false;
        }
    }

    void Step(std::uint32_t slot, float delta)
    {
        Record& record = records[slot];
        if (!TargetAlive(record))
        {
            End(slot);
            return;
        }
        // Standing still (time scale 0 on the scaled clock): nothing moves and nothing is called, but a tween due
        // to start shows its start.
        const double seconds = std::isfinite(delta) && delta > 0.0f ? delta : 0.0;
        if (seconds == 0.0 && record.started)
            return;
        const double elapsed = record.elapsed + seconds;
        if (record.isSequence)
            MoveSequence(slot, elapsed, false);
        else
            (void)MoveTween(slot, elapsed);
    }

    void Complete(std::uint32_t slot)
    {
        Record& record = records[slot];
        if (!TargetAlive(record))
        {
            End(slot);
            return;
        }
        if (record.isSequence)
        {
            const int loops = record.loops > 0 ? record.loops : record.loopsDone + 1;
            MoveSequence(slot, record.delay + static_cast<double>(record.duration) * loops, record.loops <= 0);
            return;
        }
        if (!record.started && !Begin(slot))
            return;
        if (!ApplyFraction(slot, FinalFraction(records[slot])))
            return;
        Finish(slot);
    }
};

Tweens::Tweens()
    : m_State(std::make_unique<State>())
    , m_Alive(std::make_shared<Tweens* const>(this))
{
}

Tweens::~Tweens() = default;

Tween Tweens::Add(const ObjectIdentity* target, std::unique_ptr<detail::TweenValue> value, float duration)
{
    const std::uint32_t slot = m_State->NewRecord();
    Record& record = m_State->records[slot];
    record.duration = Sanitized(duration);
    record.inverseDuration = record.duration > 0.0f ? 1.0 / record.duration : 0.0;
    record.value = std::move(value);
    if (target != nullptr)
    {
        record.target = target;
        record.targetLife = target->LifeToken();
    }
    return Tween(m_Alive, slot, record.generation);
}

Tween Tweens::AngleTo(const ObjectIdentity* target, std::function<float()> get, std::function<void(float)> set,
                      float endDegrees, float duration)
{
    return Add(target,
               std::make_unique<detail::ValueTween<float>>(std::move(get), std::move(set), endDegrees, endDegrees,
                                                           true),
               duration);
}

Tween Tweens::AngleTo(const ObjectIdentity* target, std::function<Vector3()> get, std::function<void(Vector3)> set,
                      const Vector3& endDegrees, float duration)
{
    return Add(target,
               std::make_unique<detail::ValueTween<Vector3>>(std::move(get), std::move(set), endDegrees, endDegrees,
                                                             true),
               duration);
}

Sequence Tweens::CreateSequence()
{
    const std::uint32_t slot = m_State->NewRecord();
    Record& record = m_State->records[slot];
    record.isSequence = true;
    return Sequence(m_Alive, slot, record.generation);
}

std::size_t Tweens::KillTweensOf(const ObjectIdentity& target, bool complete)
{
    State& state = *m_State;
    const State::Busy busy(state);
    std::size_t ended = 0;
    // Completing runs callbacks, which may make tweens: those are not looked at.
    const std::size_t count = state.running.size();
    for (std::size_t i = 0; i < count; ++i)
    {
        const std::uint32_t slot = state.running[i];
        Record& record = state.records[slot];
        if (record.life != Life::Active || record.parent != NoSlot)
            continue;
        if (record.target == &target)
        {
            ++ended;
            if (complete)
                state.Complete(slot);
            else
                state.End(slot);
            continue;
        }
        for (const SequenceItem& item : record.items)
        {
            if (item.child == NoSlot)
                continue;
            Record& child = state.records[item.child];
            if (child.target == &target && !child.silenced)
            {
                child.silenced = true;
                ++ended;
            }
        }
    }
    return ended;
}

std::size_t Tweens::ActiveCount() const
{
    return m_State->activeCount;
}

void Tweens::Advance(float scaledDeltaSeconds, float unscaledDeltaSeconds)
{
    State& state = *m_State;
    // A callback that asks for a step inside the step gets none.
    if (state.busy > 0)
        return;
    const State::Busy busy(state);
    // Tweens made by callbacks during the step join the list after these and wait for the next step.
    const std::size_t count = state.running.size();
    for (std::size_t i = 0; i < count; ++i)
    {
        const std::uint32_t slot = state.running[i];
        const Record& record = state.records[slot];
        if (record.life != Life::Active || record.parent != NoSlot)
            continue;
        state.Step(slot, record.unscaled ? unscaledDeltaSeconds : scaledDeltaSeconds);
    }
}

void Tweens::RunStep(SystemStep step, World& world)
{
    if (step != SystemStep::Tweens)
        return;
    const Time& time = world.GetTime();
    Advance(time.DeltaTime(), time.UnscaledDeltaTime());
}

Tweens* TweensOf(const Component& component)
{
    const Scene* scene = component.GetScene();
    return scene != nullptr ? scene->GetWorld().System<Tweens>() : nullptr;
}

// Tween handles

namespace
{

void WarnInSequence(std::string_view what)
{
    ENGINE_LOG_WARNING("A tween inside a sequence cannot be ", what, " on its own; its sequence drives it");
}

} // namespace

Tweens* Tween::System() const
{
    const std::shared_ptr<Tweens* const> system = m_System.lock();
    return system ? *system : nullptr;
}

bool Tween::IsActive() const
{
    Tweens* system = System();
    return system != nullptr && system->m_State->Find(m_Slot, m_Generation) != nullptr &&
           !system->m_State->records[m_Slot].silenced;
}

template <typename Change>
Tween& Tween::Edit(const Change& change)
{
    if (Tweens* system = System())
    {
        if (Record* record = system->m_State->Find(m_Slot, m_Generation))
            change(*record);
    }
    return *this;
}

namespace
{

void UseCurve(Record& record, std::shared_ptr<const AnimationCurve> curve)
{
    const auto& keys = curve->Keys();
    record.curveStart = keys.empty() ? 0.0f : keys.front().time;
    record.curveSpan = keys.empty() ? 0.0f : keys.back().time - keys.front().time;
    record.curve = std::move(curve);
}

} // namespace

Tween& Tween::SetEase(Ease ease, float overshoot)
{
    return Edit([&](Record& record) {
        record.ease = ease;
        record.overshoot = overshoot;
        record.curve.reset();
    });
}

Tween& Tween::SetEase(const AnimationCurve& curve)
{
    return Edit([&](Record& record) { UseCurve(record, std::make_shared<const AnimationCurve>(curve)); });
}

Tween& Tween::SetEase(const std::shared_ptr<const AnimationCurveAsset>& curve)
{
    if (!curve)
        return SetEase(DefaultEase);
    // Shares the asset's curve, keeping the asset alive while the tween uses it.
    return Edit([&](Record& record) { UseCurve(record, std::shared_ptr<const AnimationCurve>(curve, &curve->curve)); });
}

Tween& Tween::SetDelay(float seconds)
{
    return Edit([&](Record& record) { record.delay = Sanitized(seconds); });
}

Tween& Tween::SetLoops(int loops, LoopType type)
{
    return Edit([&](Record& record) {
        record.loops = loops == 0 ? 1 : (loops < 0 ? EndlessLoops : loops);
        record.loopType = type;
    });
}

Tween& Tween::SetUnscaled(bool unscaled)
{
    return Edit([&](Record& record) { record.unscaled = unscaled; });
}

Tween& Tween::OnUpdate(std::function<void()> callback)
{
    return Edit([&](Record& record) { record.onUpdate = std::move(callback); });
}

Tween& Tween::OnStepComplete(std::function<void()> callback)
{
    return Edit([&](Record& record) { record.onStepComplete = std::move(callback); });
}

Tween& Tween::OnComplete(std::function<void()> callback)
{
    return Edit([&](Record& record) { record.onComplete = std::move(callback); });
}

void Tween::Complete()
{
    Kill(true);
}

void Tween::Kill(bool complete)
{
    Tweens* system = System();
    if (system == nullptr)
        return;
    Tweens::State& state = *system->m_State;
    const Record* record = state.Find(m_Slot, m_Generation);
    if (record == nullptr)
        return;
    if (record->parent != NoSlot)
    {
        WarnInSequence(complete ? "completed" : "killed");
        return;
    }
    const Tweens::State::Busy busy(state);
    if (complete)
        state.Complete(m_Slot);
    else
        state.End(m_Slot);
}

// Sequences

namespace
{

void WarnSequence(std::string_view problem)
{
    ENGINE_LOG_WARNING("Nothing is added to the sequence: ", problem);
}

} // namespace

Tweens* Sequence::Building() const
{
    Tweens* system = System();
    if (system == nullptr)
        return nullptr;
    const Record* record = system->m_State->Find(m_Slot, m_Generation);
    if (record == nullptr)
        return nullptr;
    if (record->started || record->elapsed > 0.0)
    {
        WarnSequence("it has started");
        return nullptr;
    }
    return system;
}

void Sequence::Place(const Tween& tween, double start)
{
    Tweens* building = Building();
    if (building == nullptr)
        return;
    Tweens::State* state = building->m_State.get();
    const std::shared_ptr<Tweens* const> system = m_System.lock();
    const std::shared_ptr<Tweens* const> tweenSystem = tween.m_System.lock();
    Record* child = tweenSystem == system ? state->Find(tween.m_Slot, tween.m_Generation) : nullptr;
    if (child == nullptr)
    {
        WarnSequence("the tween is not active, or belongs to another world");
        return;
    }
    if (tween.m_Slot == m_Slot || child->isSequence)
    {
        WarnSequence("a sequence cannot hold a sequence");
        return;
    }
    if (child->parent != NoSlot)
    {
        WarnSequence("the tween is in a sequence already");
        return;
    }
    if (child->started || child->elapsed > 0.0)
    {
        WarnSequence("the tween has started");
        return;
    }
    if (child->loops < 0)
    {
        ENGINE_LOG_WARNING("An endless tween in a sequence runs once");
        child->loops = 1;
    }
    child->parent = m_Slot;
    --state->activeCount;
    const double span = SpanInSequence(*child);
    Record& sequence = state->records[m_Slot];
    SequenceItem item;
    item.start = std::max(start, 0.0);
    item.child = tween.m_Slot;
    sequence.items.push_back(std::move(item));
    sequence.lastTweenStart = std::max(start, 0.0);
    sequence.duration = static_cast<float>(std::max<double>(sequence.duration, sequence.lastTweenStart + span));
}

void Sequence::PlaceCallback(std::function<void()> callback, double at)
{
    Tweens* building = Building();
    if (building == nullptr || !callback)
        return;
    Record& sequence = building->m_State->records[m_Slot];
    SequenceItem item;
    item.start = std::max(at, 0.0);
    item.callback = std::move(callback);
    sequence.items.push_back(std::move(item));
    sequence.duration = static_cast<float>(std::max<double>(sequence.duration, std::max(at, 0.0)));
}

Sequence& Sequence::Append(const Tween& tween)
{
    if (Tweens* system = Building())
        Place(tween, system->m_State->records[m_Slot].duration);
    return *this;
}

Sequence& Sequence::Join(const Tween& tween)
{
    if (Tweens* system = Building())
        Place(tween, system->m_State->records[m_Slot].lastTweenStart);
    return *this;
}

Sequence& Sequence::Insert(float atSeconds, const Tween& tween)
{
    Place(tween, Sanitized(atSeconds));
    return *this;
}

Sequence& Sequence::AppendInterval(float seconds)
{
    if (Tweens* system = Building())
        system->m_State->records[m_Slot].duration += Sanitized(seconds);
    return *this;
}

Sequence& Sequence::AppendCallback(std::function<void()> callback)
{
    if (Tweens* system = Building())
        PlaceCallback(std::move(callback), system->m_State->records[m_Slot].duration);
    return *this;
}

Sequence& Sequence::InsertCallback(float atSeconds, std::function<void()> callback)
{
    PlaceCallback(std::move(callback), Sanitized(atSeconds));
    return *this;
}

float Sequence::Duration() const
{
    Tweens* system = System();
    if (system == nullptr)
        return 0.0f;
    const Record* record = system->m_State->Find(m_Slot, m_Generation);
    return record != nullptr ? record->duration : 0.0f;
}

} // namespace engine
