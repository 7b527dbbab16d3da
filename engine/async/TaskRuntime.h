#pragma once

#include "engine/async/Cancellation.h"
#include "engine/async/Subscription.h"
#include "engine/async/detail/Liveness.h"

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace engine
{

class Time;

namespace detail
{
class PromiseBase;
}

/// The main thread's scheduler for coroutines: it resumes the frames waiting for a frame, a time, a fixed step,
/// the end of the frame or a condition, and runs work posted to the main thread. The World owns it and the main
/// loop drives it; awaitables reach the one of the thread they run on. A frame whose owner has gone (see Task) is
/// cancelled instead of resumed, at the latest in the pass after the owner went, whatever it waits for.
/// When the runtime goes, every coroutine frame that has not finished is destroyed with it.
class TaskRuntime final
{
public:
    explicit TaskRuntime(const Time& time);
    ~TaskRuntime();
    TaskRuntime(const TaskRuntime&) = delete;
    TaskRuntime& operator=(const TaskRuntime&) = delete;

    // The runtime of the calling thread's world; null on any other thread.
    [[nodiscard]] static TaskRuntime* Current();

    // Runs work on the main thread at the next drain of the queue, never inside the call. Safe from any thread.
    void Post(std::function<void()> work);
    // Resumes an awaiter at the next drain, or in the drain under way: a chain of awaiters that each finish when
    // the one they await does unwinds inside one drain, however deep.
    void PostResume(detail::Resumer resumer);
    // Runs poll in every pass after the frame's updates (after the due waits, before the posted work) until the
    // subscription ends; one added during a pass starts with the next. A poll that throws is logged under
    // failureContext and keeps its place. For per-frame watches and timers.
    [[nodiscard]] Subscription EveryPass(std::function<void()> poll,
                                         std::string failureContext = "A per-frame poll failed");
    // An object that started tasks has gone: the next pass ends whatever of its work is still waiting, on
    // anything (a task that never ends, a fixed step during a pause), so nothing waits on it for ever.
    void NoteOwnerGone();

    // Main loop phases.
    // After the frame's updates: frame counts, times and conditions that are due, then the queue drain.
    void RunAfterUpdate();
    // In each fixed step, before the physics step: the waits for the next fixed step, then the queue drain.
    void RunAfterFixedStep();
    // The main-thread queue: the work and resumes posted before the drain began, in the order they came, then the
    // resumes those post, round after round, until none is left (work posted meanwhile waits for the next drain,
    // so work that posts itself cannot hold the frame). A runaway chain stops after MaxDrainRounds rounds and goes
    // on at the next drain.
    void Drain();
    static constexpr int MaxDrainRounds = 1024;
    // After rendering, before the frame's destructions.
    void RunEndOfFrame();

    enum class Clock : std::uint8_t
    {
        Scaled, // game time: stops while the time scale is 0
        Unscaled, // frame time without the scale: runs during a pause
        Real, // wall time since start-up, long frames included
    };

    // Frame times are sums of float deltas: half a second of 1/60 s frames must be due after 30 of them, so a
    // time within this of its due time counts as due.
    static constexpr double DueTolerance = 1e-6;

    // Used by the awaitables.
    void WaitFrames(std::int64_t frames, detail::Resumer resumer);
    void WaitSeconds(Clock clock, double seconds, detail::Resumer resumer);
    // As WaitSeconds, and ended early, at the first pass after the token is cancelled, with TaskCanceled in failure
    // (which lives in the waiting frame and is written only while that frame lives).
    void WaitSeconds(Clock clock, double seconds, const CancellationToken& token, std::exception_ptr* failure,
                     detail::Resumer resumer);
    void WaitFixedStep(detail::Resumer resumer);
    void WaitEndOfFrame(detail::Resumer resumer);
    // The condition is read each pass until it gives `until`; one that throws ends the wait with the failure.
    void WaitCondition(const std::function<bool()>* condition, bool until, std::exception_ptr* failure,
                       detail::Resumer resumer);

    [[nodiscard]] std::size_t WaitingCount() const;
    [[nodiscard]] const Time& GetTime() const { return *m_Time; }
    // The clock's reading now, in seconds.
    [[nodiscard]] double Now(Clock clock) const;

private:
    friend class detail::PromiseBase;

    struct FrameWait
    {
        std::int64_t dueFrame;
        detail::Resumer resumer;
    };
    struct TimeWait
    {
        double due;
        std::uint64_t order; // ties resume in the order they began
        detail::Resumer resumer;
        CancellationToken token; // the default one for a wait nothing can cancel
        std::exception_ptr* failure = nullptr; // in the waiting frame; set when the token ends the wait
    };
    struct ConditionWait
    {
        const std::function<bool()>* condition; // lives in the waiting frame: read only while it is alive
        std::exception_ptr* failure;
        bool until;
        detail::Resumer resumer;
    };
    struct Posted
    {
        std::function<void()> work;
        detail::Resumer resumer;
    };

    class PassPolls;

    void CancelOrphans();
    void RunFrameWaits();
    void RunTimeWaits(Clock clock);
    void RunConditionWaits();
    void RunPolls();
    static void RunWork(const std::function<void()>& work);
    static void ResumeAll(std::vector<detail::Resumer>& resumers);

    void Register(detail::PromiseBase& promise);
    void Unregister(detail::PromiseBase& promise);

    const Time* m_Time;
    TaskRuntime* m_Previous; // the thread's runtime before this one, back in place when this one goes
    detail::PromiseBase* m_Frames = nullptr; // unfinished coroutine frames
    std::uint64_t m_NextOrder = 0;
    bool m_OwnerGone = false;

    std::vector<FrameWait> m_FrameWaits;
    std::vector<FrameWait> m_FrameScratch;
    std::vector<TimeWait> m_TimeWaits[3];
    std::vector<TimeWait> m_TimeScratch;
    std::vector<ConditionWait> m_ConditionWaits;
    std::vector<ConditionWait> m_ConditionScratch;
    std::vector<detail::Resumer> m_FixedStepWaits;
    std::vector<detail::Resumer> m_EndOfFrameWaits;
    std::vector<detail::Resumer> m_ResumeScratch;
    std::shared_ptr<PassPolls> m_Polls; // shared with the subscriptions, which know it weakly

    mutable std::mutex m_PostedMutex;
    std::vector<Posted> m_Posted;
    std::vector<Posted> m_PostedScratch;
    std::vector<Posted> m_DeferredWork; // posted during a drain, for the next
};

} // namespace engine
