#pragma once

#include "engine/async/Task.h"
#include "engine/async/TaskCanceled.h"

#include <cstddef>
#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <type_traits>
#include <vector>

namespace engine
{

namespace detail
{

// Collects the outcomes of a list of tasks as they end. The tasks' states hold it (through their completion
// callbacks), never the other way round, so a task that never ends does not keep the others alive.
template <typename T>
struct WhenAllGather
{
    using Values = std::conditional_t<std::is_void_v<T>, std::nullptr_t, std::vector<std::optional<T>>>;
    using Result = std::conditional_t<std::is_void_v<T>, void, std::vector<T>>;

    explicit WhenAllGather(std::size_t count)
        : remaining(count)
        , failures(count)
    {
        if constexpr (!std::is_void_v<T>)
            values.resize(count);
    }

    void Finish()
    {
        // A real failure goes before a cancellation, which only says that some task's owner went.
        const std::exception_ptr* first = nullptr;
        for (const std::exception_ptr& failure : failures)
        {
            if (failure == nullptr)
                continue;
            if (!IsCancellation(failure))
            {
                result->Fail(failure);
                return;
            }
            if (first == nullptr)
                first = &failure;
        }
        if (first != nullptr)
        {
            result->Fail(*first);
            return;
        }
        if constexpr (std::is_void_v<T>)
        {
            result->Succeed();
        }
        else
        {
            std::vector<T> out;
            out.reserve(values.size());
            for (std::optional<T>& value : values)
                out.push_back(std::move(*value));
            result->Succeed(std::move(out));
        }
    }

    std::size_t remaining;
    std::vector<std::exception_ptr> failures;
    Values values{};
    std::shared_ptr<TaskState<Result>> result = std::make_shared<TaskState<Result>>();
};

} // namespace detail

// Ends when every task of the list has ended: with their values in list order, or, once all have ended, with
// the first failure in list order that is not a cancellation (the first cancellation when all are). The failures
// are WhenAll's to report from then on. An empty handle in the list is a logic error.
template <typename T>
[[nodiscard]] auto WhenAll(const std::vector<Task<T>>& tasks)
{
    using Gather = detail::WhenAllGather<T>;
    using Result = typename Gather::Result;
    for (const Task<T>& task : tasks)
    {
        if (!task.IsValid())
            return Task<Result>::FromException(
                std::make_exception_ptr(std::logic_error("WhenAll was given an empty task")));
    }
    auto gather = std::make_shared<Gather>(tasks.size());
    Task<Result> all(gather->result);
    if (tasks.empty())
    {
        gather->Finish();
        return all;
    }
    for (std::size_t index = 0; index < tasks.size(); ++index)
    {
        detail::TaskState<T>* state = tasks[index].GetState().get();
        state->AddCallback([gather, index, state] {
            state->MarkObserved();
            if (state->IsFaulted())
                gather->failures[index] = state->Error();
            else if constexpr (!std::is_void_v<T>)
                gather->values[index].emplace(state->Get());
            if (--gather->remaining == 0)
                gather->Finish();
        });
    }
    return all;
}

} // namespace engine
