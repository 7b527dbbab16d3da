#pragma once

#include "engine/async/Task.h"

#include <exception>
#include <memory>
#include <stdexcept>
#include <utility>

namespace engine
{

/// The producer side of a Task for callback-style work: hand out GetTask(), then finish it once with a value or
/// a failure. Finish it on the main thread (from another thread, post the call to the task runtime).
template <typename T = void>
class TaskCompletionSource final
{
public:
    using State = detail::TaskState<T>;

    [[nodiscard]] Task<T> GetTask() const { return Task<T>(m_State); }
    [[nodiscard]] bool IsCompleted() const { return m_State->IsDone(); }

    // False, and nothing changes, when the task has finished already.
    template <typename... Value>
    bool TrySetResult(Value&&... value)
    {
        if (m_State->IsDone())
            return false;
        m_State->Succeed(std::forward<Value>(value)...);
        return true;
    }
    bool TrySetException(std::exception_ptr error)
    {
        if (m_State->IsDone())
            return false;
        m_State->Fail(std::move(error));
        return true;
    }
    // A logic error when the task has finished already.
    template <typename... Value>
    void SetResult(Value&&... value)
    {
        if (!TrySetResult(std::forward<Value>(value)...))
            throw std::logic_error("a task completion source was finished twice");
    }
    void SetException(std::exception_ptr error)
    {
        if (!TrySetException(std::move(error)))
            throw std::logic_error("a task completion source was finished twice");
    }

private:
    std::shared_ptr<State> m_State = std::make_shared<State>();
};

} // namespace engine
