/*
 * Builds a cancellation's texts once, at construction, and tells a cancellation from other
 * failures by rethrowing the error and seeing which handler catches it.
 */
#include "engine/async/TaskCanceled.h"

#include <exception>
#include <string>
#include <utility>

namespace engine
{

TaskCanceled::TaskCanceled(std::string ownerTypeName, std::uint64_t ownerInstanceId)
    : m_OwnerInstanceId(ownerInstanceId)
{
    const std::string object = ownerTypeName + " (object " + std::to_string(ownerInstanceId) + ")";
    // For "Loader" and 12 this reads "the task was cancelled: the Loader (object 12) that started
    // it is gone".
    std::string message = "the task was cancelled: the " + object + " that started it is gone";
    m_Details =
        std::make_shared<const Details>(Details{std::move(ownerTypeName), object + " is gone", std::move(message)});
}

TaskCanceled::TaskCanceled(std::string origin)
{
    std::string message = "the wait was cancelled: " + origin;
    // The origin is moved only now, after the message has copied it.
    m_Details = std::make_shared<const Details>(Details{{}, std::move(origin), std::move(message)});
}

namespace detail
{

bool IsCancellation(const std::exception_ptr& error)
{
    // Rethrowing a null pointer is undefined behaviour, so it is answered first.
    if (error == nullptr)
        return false;
    try
    {
        std::rethrow_exception(error);
    }
    catch (const TaskCanceled&)
    {
        return true;
    }
    catch (...)
    {
        return false;
    }
}

} // namespace detail

} // namespace engine
