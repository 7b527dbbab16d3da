#pragma once

#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <string_view>

namespace engine
{

/// The failure of a task whose owner (see Task) was destroyed while the task was waiting: the frame was ended at
/// that wait instead of resuming. It is the normal end of the owner's work, so a cancellation nobody awaits is
/// never logged as an unhandled failure.
class TaskCanceled final : public std::exception
{
public:
    // The owner is gone by the time the task is cancelled, so its names are taken when the task starts.
    TaskCanceled(std::string ownerTypeName, std::uint64_t ownerInstanceId);
    // Copies share the details; there is no move, so no copy is ever left without them.
    TaskCanceled(const TaskCanceled&) = default;
    TaskCanceled& operator=(const TaskCanceled&) = default;
    ~TaskCanceled() override = default;

    [[nodiscard]] const char* what() const noexcept override { return m_Details->message.c_str(); }
    [[nodiscard]] std::string_view OwnerTypeName() const { return m_Details->ownerTypeName; }
    [[nodiscard]] std::uint64_t OwnerInstanceId() const { return m_OwnerInstanceId; }

private:
    struct Details
    {
        std::string ownerTypeName;
        std::string message;
    };

    // Shared, so that copying the exception (every awaiter rethrows it) never throws.
    std::shared_ptr<const Details> m_Details;
    std::uint64_t m_OwnerInstanceId;
};

namespace detail
{
// The failure is a TaskCanceled: the end of an owner's work rather than an error.
[[nodiscard]] bool IsCancellation(const std::exception_ptr& error);
} // namespace detail

} // namespace engine
