#pragma once

#include "engine/async/detail/Liveness.h"

#include <exception>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace engine::detail
{

// The result of a task, shared by its frame and every Task handle to it. Awaiters are resumed through the
// main-thread queue when it completes; combinators hook in with callbacks that run inside the completion.
// Completion happens on the main thread.
class TaskStateBase
{
public:
    TaskStateBase() = default;
    TaskStateBase(const TaskStateBase&) = delete;
    TaskStateBase& operator=(const TaskStateBase&) = delete;
    // A failure nobody awaited is logged here, when the last handle lets go of it; a cancellation is not.
    ~TaskStateBase();

    [[nodiscard]] bool IsDone() const { return m_Done; }
    [[nodiscard]] bool IsFaulted() const { return m_Error != nullptr; }
    [[nodiscard]] bool CompletedSynchronously() const { return m_Synchronous; }
    [[nodiscard]] const std::exception_ptr& Error() const { return m_Error; }

    void AddAwaiter(Resumer resumer) { m_Awaiters.push_back(std::move(resumer)); }
    // Runs at once when the task is done already.
    void AddCallback(std::function<void()> callback);

    void Fail(std::exception_ptr error);
    // Someone has taken the failure over (an awaiter, a combinator): it is theirs to report.
    void MarkObserved() { m_Observed = true; }
    void RethrowIfFaulted();
    void SetSynchronous(bool synchronous) { m_Synchronous = synchronous; }

protected:
    void Complete();

private:
    std::vector<Resumer> m_Awaiters;
    std::vector<std::function<void()>> m_Callbacks;
    std::exception_ptr m_Error;
    bool m_Done = false;
    bool m_Observed = false;
    bool m_Synchronous = false;
};

template <typename T>
class TaskState final : public TaskStateBase
{
public:
    void Succeed(T value)
    {
        m_Value.emplace(std::move(value));
        Complete();
    }
    [[nodiscard]] T Get()
    {
        RethrowIfFaulted();
        return *m_Value;
    }

private:
    std::optional<T> m_Value;
};

template <>
class TaskState<void> final : public TaskStateBase
{
public:
    void Succeed() { Complete(); }
    void Get() { RethrowIfFaulted(); }
};

} // namespace engine::detail
