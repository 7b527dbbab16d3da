#pragma once

#include "engine/async/TaskCanceled.h"
#include "engine/async/detail/PromiseBase.h"
#include "engine/async/detail/TaskState.h"
#include "engine/base/ObjectIdentity.h"

#include <coroutine>
#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

namespace engine
{

template <typename T>
class Task;

namespace detail
{

// The promise is handed an object as the coroutine's first argument: the object of a member function, or the
// first parameter of any other. GCC deduces the object of a member function as a reference type, hence the
// remove_reference. A pointer conversion, because the first argument may be an incomplete closure type.
template <typename First>
concept TaskOwner = (std::is_convertible_v<std::remove_reference_t<First>*, const ObjectIdentity*>);

template <typename T, typename Derived>
class TaskPromiseBase : public PromiseBase
{
public:
    TaskPromiseBase() = default;
    explicit TaskPromiseBase(const ObjectIdentity& owner)
        : m_OwnerTypeName(owner.TypeName())
        , m_OwnerInstanceId(owner.InstanceId())
    {
        Liveness& liveness = *GetLiveness();
        liveness.owner = owner.LifeToken();
        owner.LifeToken()->ownsTasks = true;
        liveness.cancel = &Cancel;
    }

    std::suspend_never initial_suspend() noexcept { return {}; }
    // The frame ends here and frees itself; the result lives on in the shared state.
    std::suspend_never final_suspend() noexcept
    {
        m_State->SetSynchronous(!EverSuspended());
        if (m_Error != nullptr)
            m_State->Fail(m_Error);
        else
            static_cast<Derived*>(this)->Succeed();
        return {};
    }
    void unhandled_exception() noexcept { m_Error = std::current_exception(); }

protected:
    std::shared_ptr<TaskState<T>> m_State = std::make_shared<TaskState<T>>();
    std::exception_ptr m_Error;

private:
    // In place of resuming a frame whose owner has gone: its locals go, then its awaiters learn why.
    static void Cancel(Liveness& liveness)
    {
        const auto frame = std::coroutine_handle<Derived>::from_address(liveness.frame.address());
        TaskPromiseBase& promise = frame.promise();
        const std::shared_ptr<TaskState<T>> state = promise.m_State;
        std::exception_ptr error;
        try
        {
            error =
                std::make_exception_ptr(TaskCanceled(std::string(promise.m_OwnerTypeName), promise.m_OwnerInstanceId));
        }
        catch (...)
        {
            // Out of memory for the message: the frame still ends, and its awaiters learn of that failure instead.
            error = std::current_exception();
        }
        liveness.alive = false;
        frame.destroy();
        state->Fail(std::move(error));
    }

    // Taken at the start: the owner is gone by the time they are needed. Type names are static text.
    std::string_view m_OwnerTypeName;
    std::uint64_t m_OwnerInstanceId = 0;
};

template <typename T>
class TaskPromise final : public TaskPromiseBase<T, TaskPromise<T>>
{
public:
    TaskPromise() = default;
    template <TaskOwner Owner, typename... Rest>
    explicit TaskPromise(Owner& owner, Rest&...)
        : TaskPromiseBase<T, TaskPromise<T>>(owner)
    {
    }

    Task<T> get_return_object();
    template <typename U>
    void return_value(U&& value)
    {
        m_Value.emplace(std::forward<U>(value));
    }

private:
    friend class TaskPromiseBase<T, TaskPromise<T>>;
    void Succeed() { this->m_State->Succeed(std::move(*m_Value)); }

    std::optional<T> m_Value;
};

template <>
class TaskPromise<void> final : public TaskPromiseBase<void, TaskPromise<void>>
{
public:
    TaskPromise() = default;
    template <TaskOwner Owner, typename... Rest>
    explicit TaskPromise(Owner& owner, Rest&...)
        : TaskPromiseBase<void, TaskPromise<void>>(owner)
    {
    }

    Task<void> get_return_object();
    void return_void() {}

private:
    friend class TaskPromiseBase<void, TaskPromise<void>>;
    void Succeed() { m_State->Succeed(); }
};

} // namespace detail

/// A coroutine's result. The coroutine starts at once and runs synchronously up to its first wait; after that it
/// continues on the main thread. A Task is a shared handle: copy it, await it any number of times, late or early;
/// every awaiter gets the same value, or the same failure rethrown. The work goes on whether or not anyone awaits
/// it. Awaiting a finished task continues at once; awaiting an unfinished one resumes through the main-thread
/// queue after it ends. A failure that nobody ever awaits is logged when the last handle to it goes.
///
/// A member coroutine of an engine Object (a component, say), or one whose first parameter is an Object
/// reference, is that object's work and is never resumed once the object is destroyed: where it would resume (for
/// frame, time and condition waits, at the next pass already) its frame is destroyed with its locals and the task
/// fails with TaskCanceled for its awaiters. If the object goes while the frame runs, it runs on to its next wait.
/// A cancellation nobody awaits is not logged. A lambda belongs to nobody (its first argument is the closure):
/// write the work as a member function to have it end with its object.
template <typename T = void>
class Task final
{
public:
    using promise_type = detail::TaskPromise<T>;
    using State = detail::TaskState<T>;

    // An empty handle; awaiting it fails.
    Task() = default;
    explicit Task(std::shared_ptr<State> state)
        : m_State(std::move(state))
    {
    }

    [[nodiscard]] static Task FromException(std::exception_ptr error)
    {
        auto state = std::make_shared<State>();
        state->Fail(std::move(error));
        return Task(std::move(state));
    }

    [[nodiscard]] bool IsValid() const { return m_State != nullptr; }
    [[nodiscard]] bool IsCompleted() const { return m_State != nullptr && m_State->IsDone(); }
    [[nodiscard]] bool IsFaulted() const { return m_State != nullptr && m_State->IsFaulted(); }
    // Finished before its coroutine ever waited.
    [[nodiscard]] bool CompletedSynchronously() const
    {
        return m_State != nullptr && m_State->CompletedSynchronously();
    }
    // The value of a finished task, or its failure rethrown; a logic error for one that has not finished.
    [[nodiscard]] decltype(auto) Result() const
    {
        if (!IsCompleted())
            throw std::logic_error("the result of an unfinished task was asked for");
        return m_State->Get();
    }

    [[nodiscard]] const std::shared_ptr<State>& GetState() const { return m_State; }

    struct Awaiter
    {
        std::shared_ptr<State> state;

        [[nodiscard]] bool await_ready() const { return state == nullptr || state->IsDone(); }
        template <typename Promise>
        void await_suspend(std::coroutine_handle<Promise> frame)
        {
            state->AddAwaiter(detail::Suspending(frame));
        }
        decltype(auto) await_resume()
        {
            if (state == nullptr)
                throw std::logic_error("an empty task was awaited");
            return state->Get();
        }
    };
    [[nodiscard]] Awaiter operator co_await() const { return Awaiter{m_State}; }

private:
    std::shared_ptr<State> m_State;
};

// A finished task holding this value.
template <typename T>
[[nodiscard]] Task<std::decay_t<T>> FromResult(T&& value)
{
    auto state = std::make_shared<detail::TaskState<std::decay_t<T>>>();
    state->Succeed(std::forward<T>(value));
    return Task<std::decay_t<T>>(std::move(state));
}

[[nodiscard]] inline Task<void> CompletedTask()
{
    auto state = std::make_shared<detail::TaskState<void>>();
    state->Succeed();
    return Task<void>(std::move(state));
}

// A hot single-result task shared by every awaiter; Task already behaves so, the name says what the holder
// relies on.
template <typename T>
using SharedTask = Task<T>;

namespace detail
{

template <typename T>
Task<T> TaskPromise<T>::get_return_object()
{
    this->SetFrame(std::coroutine_handle<TaskPromise>::from_promise(*this));
    return Task<T>(this->m_State);
}

inline Task<void> TaskPromise<void>::get_return_object()
{
    SetFrame(std::coroutine_handle<TaskPromise>::from_promise(*this));
    return Task<void>(m_State);
}

} // namespace detail

} // namespace engine
