/*
 * Carries a coroutine from creation to the waking of those who await it. The promise and the
 * handles share a RoutineState; Start gives up the frame and resumes it, and the promise's
 * destructor, reached however the routine ends, marks that state finished and posts the awaiters
 * to the runtime.
 */
#include "engine/async/Routine.h"

#include "engine/async/TaskCanceled.h"
#include "engine/async/TaskRuntime.h"
#include "engine/base/Log.h"

#include <utility>

namespace engine
{

Routine::promise_type::promise_type()
{
    m_State->liveness = GetLiveness();
}

Routine::promise_type::~promise_type()
{
    // Whatever ended the routine (its end, a failure, a stop, a shutdown), whoever awaits it goes on.
    detail::RoutineState& state = *m_State;
    state.finished = true;
    std::vector<detail::Resumer> awaiters = std::move(state.awaiters);
    TaskRuntime* runtime = TaskRuntime::Current();
    for (detail::Resumer& awaiter : awaiters)
    {
        if (runtime != nullptr)
            runtime->PostResume(std::move(awaiter));
    }
}

Routine Routine::promise_type::get_return_object()
{
    auto frame = std::coroutine_handle<promise_type>::from_promise(*this);
    SetFrame(frame);
    return Routine(frame);
}

void Routine::promise_type::unhandled_exception() noexcept
{
    try
    {
        // Rethrows the exception in flight so the clauses below can sort it by type.
        throw;
    }
    catch (const TaskCanceled&)
    {
        // It awaited the work of an object that has gone: it ends with that work, as a task would.
    }
    catch (const std::exception& exception)
    {
        ENGINE_LOG_EXCEPTION(exception, "Routine of ", m_State->ownerName, " failed");
    }
    catch (...)
    {
        ENGINE_LOG_ERROR("Routine of ", m_State->ownerName, " failed: an exception of unknown type");
    }
}

Routine::Routine(Routine&& other) noexcept
    : m_Frame(std::exchange(other.m_Frame, nullptr))
    , m_Liveness(std::move(other.m_Liveness))
{
}

Routine& Routine::operator=(Routine&& other) noexcept
{
    if (this != &other)
    {
        DestroyFrame();
        m_Frame = std::exchange(other.m_Frame, nullptr);
        m_Liveness = std::move(other.m_Liveness);
    }
    return *this;
}

Routine::~Routine()
{
    DestroyFrame();
}

void Routine::DestroyFrame()
{
    // Once liveness reads destroyed the frame is already gone, and destroying it again would be
    // undefined. A moved-from Routine has a null frame, so its empty liveness is never read.
    if (m_Frame && !m_Liveness->destroyed)
        m_Frame.destroy();
    m_Frame = nullptr;
    m_Liveness.reset();
}

std::shared_ptr<detail::RoutineState> Routine::Start(std::string ownerName)
{
    m_Liveness.reset();
    auto frame = std::exchange(m_Frame, nullptr);
    // Copied out before the resume: final_suspend does not suspend, so a body that never waits
    // frees its frame, promise included, before Resume returns.
    std::shared_ptr<detail::RoutineState> state = frame.promise().State();
    state->ownerName = std::move(ownerName);
    state->started = true;
    detail::Resumer{state->liveness}.Resume();
    return state;
}

} // namespace engine
