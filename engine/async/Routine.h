#pragma once

#include "engine/async/detail/PromiseBase.h"

#include <coroutine>
#include <exception>
#include <memory>
#include <string>
#include <vector>

namespace engine
{

class Component;

namespace detail
{

// What a routine's handles, its owner and its frame share.
struct RoutineState
{
    LivenessPtr liveness;
    std::vector<Resumer> awaiters; // routines and tasks waiting for this one to end
    std::string ownerName; // for the log: "<Type> on '<object>'"
    bool started = false;
    bool finished = false; // ran to its end, failed, or was stopped
};

} // namespace detail

/// A coroutine owned by a component: write a member function returning Routine and hand its result to
/// Component::StartRoutine. Nothing runs until then; from then on it runs synchronously up to its first wait.
/// It ends when its body ends, when it fails (logged), or when it is stopped: by handle, or because its component
/// was disabled or destroyed or its object deactivated. A Routine never started is simply dropped.
class Routine final
{
public:
    class promise_type final : public detail::PromiseBase
    {
    public:
        promise_type();
        ~promise_type();
        promise_type(const promise_type&) = delete;
        promise_type& operator=(const promise_type&) = delete;

        Routine get_return_object();
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_never final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() noexcept;

        [[nodiscard]] const std::shared_ptr<detail::RoutineState>& State() const { return m_State; }

    private:
        std::shared_ptr<detail::RoutineState> m_State = std::make_shared<detail::RoutineState>();
    };

    Routine(Routine&& other) noexcept;
    Routine& operator=(Routine&& other) noexcept;
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine();

private:
    friend class Component;

    explicit Routine(std::coroutine_handle<promise_type> frame)
        : m_Frame(frame)
        , m_Liveness(frame.promise().GetLiveness())
    {
    }
    // Gives the frame up to its owner; the routine is then running or finished.
    [[nodiscard]] std::shared_ptr<detail::RoutineState> Start(std::string ownerName);
    // The world's end destroys every frame, one not yet started included; the Routine then holds nothing.
    void DestroyFrame();

    std::coroutine_handle<promise_type> m_Frame;
    detail::LivenessPtr m_Liveness;
};

/// Refers to a started routine; says whether it is still running, and can be awaited (by a Task or another
/// Routine) to its end, whatever ended it. An empty handle counts as finished.
class RoutineHandle final
{
public:
    RoutineHandle() = default;
    explicit RoutineHandle(std::shared_ptr<detail::RoutineState> state)
        : m_State(std::move(state))
    {
    }

    [[nodiscard]] bool IsRunning() const { return m_State != nullptr && !m_State->finished; }
    [[nodiscard]] bool IsFinished() const { return !IsRunning(); }

    struct Awaiter
    {
        std::shared_ptr<detail::RoutineState> state;

        [[nodiscard]] bool await_ready() const { return state == nullptr || state->finished; }
        template <typename Promise>
        void await_suspend(std::coroutine_handle<Promise> frame)
        {
            state->awaiters.push_back(detail::Suspending(frame));
        }
        void await_resume() const noexcept {}
    };
    [[nodiscard]] Awaiter operator co_await() const { return Awaiter{m_State}; }

private:
    friend class Component;

    std::shared_ptr<detail::RoutineState> m_State;
};

} // namespace engine
