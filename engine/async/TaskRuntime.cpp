#include "engine/async/TaskRuntime.h"

#include "engine/async/TaskCanceled.h"
#include "engine/async/detail/PromiseBase.h"
#include "engine/async/detail/TaskState.h"
#include "engine/base/Assert.h"
#include "engine/base/Log.h"
#include "engine/base/ObjectIdentity.h"
#include "engine/time/Time.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace engine
{

namespace
{

thread_local TaskRuntime* t_Current = nullptr;

void LogFailure(const std::exception_ptr& error, const char* context)
{
    try
    {
        std::rethrow_exception(error);
    }
    catch (const std::exception& exception)
    {
        ENGINE_LOG_EXCEPTION(exception, context);
    }
    catch (...)
    {
        ENGINE_LOG_ERROR(context, ": an exception of unknown type");
    }
}

} // namespace

// The polls of EveryPass, in the order they were added. A poll removed while the polls run leaves a hole that is
// closed after the walk.
class TaskRuntime::PassPolls final : public detail::ISubscriptionSource
{
public:
    Subscription Add(const std::shared_ptr<PassPolls>& self, std::function<void()> poll, std::string failureContext)
    {
        const std::uint64_t id = ++m_LastId;
        m_Entries.push_back({id, std::make_shared<std::function<void()>>(std::move(poll)), std::move(failureContext)});
        return Subscription(std::weak_ptr<detail::ISubscriptionSource>(self), id);
    }

    void Unsubscribe(std::uint64_t id) override
    {
        for (auto it = m_Entries.begin(); it != m_Entries.end(); ++it)
        {
            if (it->id != id)
                continue;
            // Released on return: the poll's captures may be what is ending it.
            const std::shared_ptr<std::function<void()>> removed = std::move(it->poll);
            if (m_Running)
                m_Holes = true;
            else
                m_Entries.erase(it);
            return;
        }
    }

    void Run()
    {
        if (m_Entries.empty())
            return;
        m_Running = true;
        const std::size_t count = m_Entries.size();
        for (std::size_t i = 0; i < count; ++i)
        {
            // A counted copy: the poll may end its own subscription.
            const std::shared_ptr<std::function<void()>> poll = m_Entries[i].poll;
            if (!poll)
                continue;
            try
            {
                (*poll)();
            }
            catch (...)
            {
                LogFailure(std::current_exception(), m_Entries[i].failureContext.c_str());
            }
        }
        m_Running = false;
        if (m_Holes)
        {
            std::erase_if(m_Entries, [](const Entry& entry) { return entry.poll == nullptr; });
            m_Holes = false;
        }
    }

private:
    struct Entry
    {
        std::uint64_t id;
        std::shared_ptr<std::function<void()>> poll; // null once removed during a walk
        std::string failureContext;
    };

    std::vector<Entry> m_Entries;
    std::uint64_t m_LastId = 0;
    bool m_Running = false;
    bool m_Holes = false;
};

namespace detail
{

bool Liveness::OwnerGone() const
{
    return owner != nullptr && !owner->alive;
}

void Resumer::Resume() const
{
    // A copy, so the liveness outlives a frame that finishes inside resume().
    const LivenessPtr keep = liveness;
    Liveness& state = *keep;
    if (!state.alive || state.destroyed || state.running)
        return;
    if (state.OwnerGone())
    {
        state.cancel(state);
        return;
    }
    state.running = true;
    state.frame.resume();
    if (state.destroyed)
        return;
    state.running = false;
    if (!state.alive)
        state.frame.destroy();
}

PromiseBase::PromiseBase()
    : m_Liveness(std::make_shared<Liveness>())
{
    if (TaskRuntime* runtime = TaskRuntime::Current())
        runtime->Register(*this);
}

PromiseBase::~PromiseBase()
{
    m_Liveness->alive = false;
    m_Liveness->destroyed = true;
    if (m_Runtime != nullptr)
        m_Runtime->Unregister(*this);
}

TaskStateBase::~TaskStateBase()
{
    if (m_Error != nullptr && !m_Observed && !detail::IsCancellation(m_Error))
        LogFailure(m_Error, "Unhandled task failure");
}

void TaskStateBase::AddCallback(std::function<void()> callback)
{
    if (m_Done)
        callback();
    else
        m_Callbacks.push_back(std::move(callback));
}

void TaskStateBase::Fail(std::exception_ptr error)
{
    m_Error = std::move(error);
    Complete();
}

void TaskStateBase::RethrowIfFaulted()
{
    m_Observed = true;
    if (m_Error != nullptr)
        std::rethrow_exception(m_Error);
}

void TaskStateBase::Complete()
{
    ENGINE_ASSERT(!m_Done, "a task finished twice");
    m_Done = true;
    TaskRuntime* runtime = TaskRuntime::Current();
    // Without a runtime (no world on this thread) there is no queue to go through; awaiters resume in place.
    std::vector<Resumer> awaiters = std::move(m_Awaiters);
    for (Resumer& awaiter : awaiters)
    {
        if (runtime != nullptr)
            runtime->PostResume(std::move(awaiter));
        else
            awaiter.Resume();
    }
    std::vector<std::function<void()>> callbacks = std::move(m_Callbacks);
    for (auto& callback : callbacks)
        callback();
}

} // namespace detail

TaskRuntime::TaskRuntime(const Time& time)
    : m_Time(&time)
    , m_Previous(t_Current)
    , m_Polls(std::make_shared<PassPolls>())
{
    t_Current = this;
}

TaskRuntime::~TaskRuntime()
{
    // Destroying a frame can end others (it holds the last handle of a task that holds a routine...), so take
    // them one at a time from the head.
    while (m_Frames != nullptr)
    {
        detail::PromiseBase* frame = m_Frames;
        Unregister(*frame);
        frame->m_Liveness->alive = false;
        frame->m_Liveness->frame.destroy();
    }
    // Worlds need not end in the reverse order of their making: one that goes first is taken out of the chain,
    // so the thread never falls back to a runtime that no longer exists.
    if (t_Current == this)
    {
        t_Current = m_Previous;
        return;
    }
    for (TaskRuntime* later = t_Current; later != nullptr; later = later->m_Previous)
    {
        if (later->m_Previous == this)
        {
            later->m_Previous = m_Previous;
            break;
        }
    }
}

TaskRuntime* TaskRuntime::Current()
{
    return t_Current;
}

void TaskRuntime::Register(detail::PromiseBase& promise)
{
    promise.m_Runtime = this;
    promise.m_Next = m_Frames;
    if (m_Frames != nullptr)
        m_Frames->m_Previous = &promise;
    m_Frames = &promise;
}

void TaskRuntime::Unregister(detail::PromiseBase& promise)
{
    if (promise.m_Previous != nullptr)
        promise.m_Previous->m_Next = promise.m_Next;
    else
        m_Frames = promise.m_Next;
    if (promise.m_Next != nullptr)
        promise.m_Next->m_Previous = promise.m_Previous;
    promise.m_Previous = nullptr;
    promise.m_Next = nullptr;
    promise.m_Runtime = nullptr;
}

void TaskRuntime::Post(std::function<void()> work)
{
    std::lock_guard lock(m_PostedMutex);
    m_Posted.push_back({std::move(work), {}});
}

void TaskRuntime::PostResume(detail::Resumer resumer)
{
    std::lock_guard lock(m_PostedMutex);
    m_Posted.push_back({{}, std::move(resumer)});
}

double TaskRuntime::Now(Clock clock) const
{
    switch (clock)
    {
    case Clock::Scaled:
        return m_Time->GameTime();
    case Clock::Unscaled:
        return m_Time->UnscaledTime();
    case Clock::Real:
        return m_Time->RealtimeSinceStartup();
    }
    return 0.0;
}

void TaskRuntime::WaitFrames(std::int64_t frames, detail::Resumer resumer)
{
    m_FrameWaits.push_back({m_Time->FrameCount() + std::max<std::int64_t>(frames, 1), std::move(resumer)});
}

void TaskRuntime::WaitSeconds(Clock clock, double seconds, detail::Resumer resumer)
{
    m_TimeWaits[static_cast<int>(clock)].push_back(
        {Now(clock) + seconds, m_NextOrder++, std::move(resumer), {}, nullptr});
}

void TaskRuntime::WaitSeconds(Clock clock, double seconds, const CancellationToken& token, std::exception_ptr* failure,
                              detail::Resumer resumer)
{
    m_TimeWaits[static_cast<int>(clock)].push_back(
        {Now(clock) + seconds, m_NextOrder++, std::move(resumer), token, failure});
}

Subscription TaskRuntime::EveryPass(std::function<void()> poll, std::string failureContext)
{
    if (!poll)
        return {};
    return m_Polls->Add(m_Polls, std::move(poll), std::move(failureContext));
}

void TaskRuntime::WaitFixedStep(detail::Resumer resumer)
{
    m_FixedStepWaits.push_back(std::move(resumer));
}

void TaskRuntime::WaitEndOfFrame(detail::Resumer resumer)
{
    m_EndOfFrameWaits.push_back(std::move(resumer));
}

void TaskRuntime::WaitCondition(const std::function<bool()>* condition, bool until, std::exception_ptr* failure,
                                detail::Resumer resumer)
{
    m_ConditionWaits.push_back({condition, failure, until, std::move(resumer)});
}

std::size_t TaskRuntime::WaitingCount() const
{
    std::size_t count =
        m_FrameWaits.size() + m_ConditionWaits.size() + m_FixedStepWaits.size() + m_EndOfFrameWaits.size();
    for (const auto& waits : m_TimeWaits)
        count += waits.size();
    return count;
}

void TaskRuntime::NoteOwnerGone()
{
    m_OwnerGone = true;
}

void TaskRuntime::CancelOrphans()
{
    if (!m_OwnerGone)
        return;
    m_OwnerGone = false;
    // Taken first: a cancellation can end other frames.
    std::vector<detail::LivenessPtr> orphans;
    for (detail::PromiseBase* frame = m_Frames; frame != nullptr; frame = frame->m_Next)
    {
        if (frame->GetLiveness()->OwnerGone())
            orphans.push_back(frame->GetLiveness());
    }
    for (const detail::LivenessPtr& orphan : orphans)
    {
        if (orphan->alive && !orphan->running && !orphan->destroyed)
            orphan->cancel(*orphan);
    }
}

void TaskRuntime::RunAfterUpdate()
{
    CancelOrphans();
    RunFrameWaits();
    RunTimeWaits(Clock::Scaled);
    RunTimeWaits(Clock::Unscaled);
    RunTimeWaits(Clock::Real);
    RunConditionWaits();
    RunPolls();
    Drain();
}

void TaskRuntime::RunPolls()
{
    m_Polls->Run();
}

void TaskRuntime::RunAfterFixedStep()
{
    ResumeAll(m_FixedStepWaits);
    Drain();
}

void TaskRuntime::RunEndOfFrame()
{
    ResumeAll(m_EndOfFrameWaits);
}

void TaskRuntime::ResumeAll(std::vector<detail::Resumer>& resumers)
{
    // What resumes and waits again lands in the emptied list, for the next pass.
    std::vector<detail::Resumer> due;
    due.swap(resumers);
    for (const detail::Resumer& resumer : due)
        resumer.Resume();
    due.clear();
    if (resumers.empty())
        resumers.swap(due); // keep the capacity
}

void TaskRuntime::RunFrameWaits()
{
    const std::int64_t frame = m_Time->FrameCount();
    m_FrameScratch.clear();
    m_FrameScratch.swap(m_FrameWaits);
    // Waits not yet due go back first, so they stay ahead of the ones the resumed frames add.
    for (FrameWait& wait : m_FrameScratch)
    {
        if (wait.dueFrame > frame && wait.resumer.liveness->alive)
            m_FrameWaits.push_back(std::move(wait));
    }
    for (const FrameWait& wait : m_FrameScratch)
    {
        if (wait.dueFrame <= frame)
            wait.resumer.Resume();
    }
    m_FrameScratch.clear();
}

void TaskRuntime::RunTimeWaits(Clock clock)
{
    std::vector<TimeWait>& waits = m_TimeWaits[static_cast<int>(clock)];
    if (waits.empty())
        return;
    const double now = Now(clock);
    m_TimeScratch.clear();
    std::size_t kept = 0;
    for (TimeWait& wait : waits)
    {
        if (!wait.resumer.liveness->alive)
            continue;
        if (wait.token.IsCancellationRequested())
        {
            // Ends now, and first among the ones due: it was called off before this pass.
            *wait.failure = std::make_exception_ptr(TaskCanceled(wait.token.Origin()));
            wait.due = -std::numeric_limits<double>::infinity();
            m_TimeScratch.push_back(std::move(wait));
        }
        else if (wait.due <= now + DueTolerance)
            m_TimeScratch.push_back(std::move(wait));
        else
            waits[kept++] = std::move(wait);
    }
    waits.resize(kept);
    std::sort(m_TimeScratch.begin(), m_TimeScratch.end(),
              [](const TimeWait& a, const TimeWait& b) { return a.due != b.due ? a.due < b.due : a.order < b.order; });
    // The scratch list is moved out first: a resumed frame may wait again on this same clock.
    std::vector<TimeWait> due = std::move(m_TimeScratch);
    for (const TimeWait& wait : due)
        wait.resumer.Resume();
    due.clear();
    m_TimeScratch = std::move(due);
}

void TaskRuntime::RunConditionWaits()
{
    if (m_ConditionWaits.empty())
        return;
    m_ConditionScratch.clear();
    m_ConditionScratch.swap(m_ConditionWaits);
    // Every condition is read before any frame resumes; the unmet ones go back ahead of the new waits.
    std::size_t due = 0;
    for (ConditionWait& wait : m_ConditionScratch)
    {
        detail::Liveness& liveness = *wait.resumer.liveness;
        if (!liveness.alive)
            continue;
        // The condition may read its gone owner: it is not read again, and the resume cancels the frame.
        if (liveness.OwnerGone())
        {
            m_ConditionScratch[due++] = std::move(wait);
            continue;
        }
        bool met = false;
        // The condition lives in the waiting frame, so the frame counts as running while it is read: a condition
        // that stops its own routine (disables its component, say) has the frame destroyed only once it returns.
        liveness.running = true;
        try
        {
            met = (*wait.condition)() == wait.until;
        }
        catch (...)
        {
            *wait.failure = std::current_exception();
            met = true;
        }
        liveness.running = false;
        if (!liveness.alive)
        {
            if (!liveness.destroyed)
                liveness.frame.destroy();
            continue;
        }
        if (met)
            m_ConditionScratch[due++] = std::move(wait);
        else
            m_ConditionWaits.push_back(std::move(wait));
    }
    m_ConditionScratch.resize(due);
    std::vector<ConditionWait> resumed = std::move(m_ConditionScratch);
    for (const ConditionWait& wait : resumed)
        wait.resumer.Resume();
    resumed.clear();
    m_ConditionScratch = std::move(resumed);
}

void TaskRuntime::Drain()
{
    for (int round = 0; round < MaxDrainRounds; ++round)
    {
        {
            std::lock_guard lock(m_PostedMutex);
            m_PostedScratch.clear();
            m_PostedScratch.swap(m_Posted);
        }
        if (m_PostedScratch.empty())
            break;
        bool resumed = false;
        for (Posted& posted : m_PostedScratch)
        {
            if (posted.resumer.liveness != nullptr)
            {
                resumed = true;
                posted.resumer.Resume();
            }
            else if (round == 0)
            {
                RunWork(posted.work);
            }
            else
            {
                m_DeferredWork.push_back(std::move(posted));
            }
        }
        m_PostedScratch.clear();
        if (!resumed)
            break;
    }
    if (m_DeferredWork.empty())
        return;
    // Ahead of what came meanwhile, in the order it was posted.
    std::lock_guard lock(m_PostedMutex);
    m_DeferredWork.insert(m_DeferredWork.end(), std::make_move_iterator(m_Posted.begin()),
                          std::make_move_iterator(m_Posted.end()));
    m_Posted.swap(m_DeferredWork);
    m_DeferredWork.clear();
}

void TaskRuntime::RunWork(const std::function<void()>& work)
{
    try
    {
        work();
    }
    catch (const std::exception& exception)
    {
        ENGINE_LOG_EXCEPTION(exception, "Posted work failed");
    }
    catch (...)
    {
        ENGINE_LOG_ERROR("Posted work failed: an exception of unknown type");
    }
}

} // namespace engine
