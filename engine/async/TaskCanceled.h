#pragma once

#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <string_view>

namespace engine
{

/// The failure of work that was called off: a task whose owner (see Task) was destroyed while the task was waiting,
/// so its frame was ended at that wait instead of resuming, or a wait whose cancellation token was cancelled
/// (see CancellationSource). Either way it is the normal end of that work, so a cancellation nobody awaits is never
/// logged as an unhandled failure. Origin() says who called it off.
class TaskCanceled final : public std::exception
{
public:
    // The owner is gone by the time the task is cancelled, so its names are taken when the task starts.
    TaskCanceled(std::string ownerTypeName, std::uint64_t ownerInstanceId);
    // A wait called off through a token; origin is the text its source was cancelled with.
    explicit TaskCanceled(std::string origin);
    // Copies share the details; there is no move, so no copy is ever left without them.
    TaskCanceled(const TaskCanceled&) = default;
    TaskCanceled& operator=(const TaskCanceled&) = default;
    ~TaskCanceled() override = default;

    [[nodiscard]] const char* what() const noexcept override { return m_Details->message.c_str(); }
    // Who called the work off: "FPS counter disabled" for a token's source, "Loader (object 12) is gone" for an
    // owner that went.
    [[nodiscard]] std::string_view Origin() const { return m_Details->origin; }
    // The owner that went; empty (and 0) for a cancellation through a token.
    [[nodiscard]] std::string_view OwnerTypeName() const { return m_Details->ownerTypeName; }
    [[nodiscard]] std::uint64_t OwnerInstanceId() const { return m_OwnerInstanceId; }

private:
    struct Details
    {
        std::string ownerTypeName;
        std::string origin;
        std::string message;
    };

    // Shared, so that copying the exception (every awaiter rethrows it) never throws.
    std::shared_ptr<const Details> m_Details;
    std::uint64_t m_OwnerInstanceId = 0;
};

namespace detail
{
// The failure is a TaskCanceled: the end of an owner's work rather than an error.
[[nodiscard]] bool IsCancellation(const std::exception_ptr& error);
} // namespace detail

} // namespace engine
