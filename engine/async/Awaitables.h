#pragma once

#include "engine/async/Cancellation.h"
#include "engine/async/TaskCanceled.h"
#include "engine/async/TaskRuntime.h"
#include "engine/async/detail/PromiseBase.h"

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <stdexcept>
#include <utility>

namespace engine
{

// What a Task or a Routine can wait for. Each resumes on the main thread, in the pass of the main loop named
// below; all need the world of the calling thread (a logic error otherwise).

namespace detail
{

[[nodiscard]] TaskRuntime& RequireRuntime();

struct FramesAwaiter
{
    std::int64_t frames;

    [[nodiscard]] bool await_ready() const noexcept { return false; }
    template <typename Promise>
    void await_suspend(std::coroutine_handle<Promise> frame) const
    {
        RequireRuntime().WaitFrames(frames, Suspending(frame));
    }
    void await_resume() const noexcept {}
};

struct SecondsAwaiter
{
    TaskRuntime::Clock clock;
    double seconds;

    [[nodiscard]] bool await_ready() const noexcept { return false; }
    template <typename Promise>
    void await_suspend(std::coroutine_handle<Promise> frame) const
    {
        RequireRuntime().WaitSeconds(clock, seconds, Suspending(frame));
    }
    void await_resume() const noexcept {}
};

struct CancellableSecondsAwaiter
{
    TaskRuntime::Clock clock;
    double seconds;
    CancellationToken token;
    std::exception_ptr failure;

    // A token cancelled already ends the wait before it begins.
    [[nodiscard]] bool await_ready()
    {
        if (!token.IsCancellationRequested())
            return false;
        failure = std::make_exception_ptr(TaskCanceled(token.Origin()));
        return true;
    }
    template <typename Promise>
    void await_suspend(std::coroutine_handle<Promise> frame)
    {
        RequireRuntime().WaitSeconds(clock, seconds, token, &failure, Suspending(frame));
    }
    void await_resume() const
    {
        if (failure != nullptr)
            std::rethrow_exception(failure);
    }
};

struct FixedStepAwaiter
{
    [[nodiscard]] bool await_ready() const noexcept { return false; }
    template <typename Promise>
    void await_suspend(std::coroutine_handle<Promise> frame) const
    {
        RequireRuntime().WaitFixedStep(Suspending(frame));
    }
    void await_resume() const noexcept {}
};

struct EndOfFrameAwaiter
{
    [[nodiscard]] bool await_ready() const noexcept { return false; }
    template <typename Promise>
    void await_suspend(std::coroutine_handle<Promise> frame) const
    {
        RequireRuntime().WaitEndOfFrame(Suspending(frame));
    }
    void await_resume() const noexcept {}
};

struct ConditionAwaiter
{
    std::function<bool()> condition;
    bool until;
    std::exception_ptr failure;

    // A condition that holds already does not wait.
    [[nodiscard]] bool await_ready() { return condition() == until; }
    template <typename Promise>
    void await_suspend(std::coroutine_handle<Promise> frame)
    {
        RequireRuntime().WaitCondition(&condition, until, &failure, Suspending(frame));
    }
    void await_resume() const
    {
        if (failure != nullptr)
            std::rethrow_exception(failure);
    }
};

struct PostAwaiter
{
    [[nodiscard]] bool await_ready() const noexcept { return false; }
    template <typename Promise>
    void await_suspend(std::coroutine_handle<Promise> frame) const
    {
        // As work, not as a resume: work posted during a drain waits for the next one.
        RequireRuntime().Post([resumer = Suspending(frame)] { resumer.Resume(); });
    }
    void await_resume() const noexcept {}
};

} // namespace detail

// The next frame, after its updates.
[[nodiscard]] inline detail::FramesAwaiter NextFrame()
{
    return {1};
}
// That many frames on (at least one).
[[nodiscard]] inline detail::FramesAwaiter Frames(std::int64_t count)
{
    return {count};
}
// Game seconds: stretched by the time scale and stopped while it is 0. Checked after each frame's updates, so
// zero or less waits one frame.
[[nodiscard]] inline detail::SecondsAwaiter WaitSeconds(double seconds)
{
    return {TaskRuntime::Clock::Scaled, seconds};
}
// Frame seconds without the time scale; they go on during a pause.
[[nodiscard]] inline detail::SecondsAwaiter WaitUnscaledSeconds(double seconds)
{
    return {TaskRuntime::Clock::Unscaled, seconds};
}
// Wall-clock seconds since start-up, long frames counted in full.
[[nodiscard]] inline detail::SecondsAwaiter WaitRealSeconds(double seconds)
{
    return {TaskRuntime::Clock::Real, seconds};
}
// The same, called off through token: a cancellation ends the wait at the next pass after it (or at once, for a token
// cancelled already) with TaskCanceled, whose Origin() names who cancelled.
[[nodiscard]] inline detail::CancellableSecondsAwaiter WaitSeconds(double seconds, CancellationToken token)
{
    return {TaskRuntime::Clock::Scaled, seconds, std::move(token), nullptr};
}
[[nodiscard]] inline detail::CancellableSecondsAwaiter WaitUnscaledSeconds(double seconds, CancellationToken token)
{
    return {TaskRuntime::Clock::Unscaled, seconds, std::move(token), nullptr};
}
[[nodiscard]] inline detail::CancellableSecondsAwaiter WaitRealSeconds(double seconds, CancellationToken token)
{
    return {TaskRuntime::Clock::Real, seconds, std::move(token), nullptr};
}
// Whole milliseconds on each clock, as the diagnostics counters wait ceil(interval x 1000) ms; cancellable as above.
[[nodiscard]] inline detail::CancellableSecondsAwaiter WaitMilliseconds(std::int64_t milliseconds,
                                                                        CancellationToken token = {})
{
    return {TaskRuntime::Clock::Scaled, static_cast<double>(milliseconds) / 1000.0, std::move(token), nullptr};
}
[[nodiscard]] inline detail::CancellableSecondsAwaiter WaitUnscaledMilliseconds(std::int64_t milliseconds,
                                                                                CancellationToken token = {})
{
    return {TaskRuntime::Clock::Unscaled, static_cast<double>(milliseconds) / 1000.0, std::move(token), nullptr};
}
[[nodiscard]] inline detail::CancellableSecondsAwaiter WaitRealMilliseconds(std::int64_t milliseconds,
                                                                            CancellationToken token = {})
{
    return {TaskRuntime::Clock::Real, static_cast<double>(milliseconds) / 1000.0, std::move(token), nullptr};
}
// After the next fixed step and its physics; never while the time scale is 0.
[[nodiscard]] inline detail::FixedStepAwaiter NextFixedStep()
{
    return {};
}
// After this frame's rendering (the next frame's when called at the end of a frame).
[[nodiscard]] inline detail::EndOfFrameAwaiter EndOfFrame()
{
    return {};
}
// Until the condition holds, read once now and then after each frame's updates. A condition that throws ends the
// wait with its failure.
[[nodiscard]] inline detail::ConditionAwaiter WaitUntil(std::function<bool()> condition)
{
    return {std::move(condition), true, nullptr};
}
[[nodiscard]] inline detail::ConditionAwaiter WaitWhile(std::function<bool()> condition)
{
    return {std::move(condition), false, nullptr};
}
// Continues through the main-thread queue: in the next pass, never inside this one.
[[nodiscard]] inline detail::PostAwaiter Yield()
{
    return {};
}

} // namespace engine
