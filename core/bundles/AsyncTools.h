#pragma once

#include "engine/async/Awaitables.h"
#include "engine/async/Task.h"
#include "engine/async/TaskCanceled.h"

#include <exception>
#include <functional>
#include <type_traits>
#include <utility>

namespace zentu
{

// Asynchronous helpers of the asset bundles.
class AsyncTools final
{
public:
    // Runs the operation until it succeeds: after each failure the user-input step (asking the player) runs to its
    // end, then the next attempt starts. Both are started through the main thread's queue, never inside the call.
    // retryCount c of 0 or more allows c + 1 attempts; the last failure then ends the retry, rethrown as it was
    // raised. A negative count allows any number. A failing user-input step ends the retry with its failure, and so
    // does a cancellation (the operation's owner went), which is never retried. Yields the result of the attempt
    // that succeeded.
    template <typename Operation>
    [[nodiscard]] static auto Retry(Operation operation, std::function<engine::Task<>()> userInput, int retryCount)
        -> decltype(operation())
    {
        using Result = decltype(operation());
        return RetryLoop(std::function<Result()>(std::move(operation)), std::move(userInput), retryCount);
    }

private:
    template <typename T>
    static engine::Task<T> RetryLoop(std::function<engine::Task<T>()> operation,
                                     std::function<engine::Task<>()> userInput, int retryCount);
};

template <typename T>
engine::Task<T> AsyncTools::RetryLoop(std::function<engine::Task<T>()> operation,
                                      std::function<engine::Task<>()> userInput, int retryCount)
{
    for (;;)
    {
        std::exception_ptr failure;
        co_await engine::Yield();
        try
        {
            if constexpr (std::is_void_v<T>)
            {
                co_await operation();
                co_return;
            }
            else
            {
                co_return co_await operation();
            }
        }
        catch (...)
        {
            failure = std::current_exception();
        }
        if (retryCount == 0 || engine::detail::IsCancellation(failure))
            std::rethrow_exception(failure);
        // A negative count stays as it is: counting it down would overflow after enough attempts.
        if (retryCount > 0)
            --retryCount;
        co_await engine::Yield();
        co_await userInput();
    }
}

} // namespace zentu
