/*
 * Passes events from publishers to subscribers through one subject. Publish logs and calls OnNext,
 * which drops the event once the stream has stopped or the subject is gone. Stopping and disposing
 * are separate states: OnCompleted and OnError keep the subject but let nothing more through,
 * while Dispose destroys it.
 */
#include "core/EventAggregator.h"

#include "engine/base/Log.h"

#include <utility>

namespace zentu
{

EventAggregator::EventAggregator()
    : m_EventsSubject(std::make_unique<engine::Subject<EventMessage>>("Event subscriber failed"))
{
}

EventAggregator::~EventAggregator() = default;

void EventAggregator::Publish(const EventMessage& evt)
{
    // Logged before OnNext checks the state, so an event published after the end still shows in
    // the log.
    ENGINE_LOG("Publishing event of type:", evt.TypeName());
    OnNext(evt);
}

void EventAggregator::OnNext(const EventMessage& value)
{
    if (m_EventsSubject == nullptr || m_IsStopped)
        return;
    m_EventsSubject->OnNext(value);
}

void EventAggregator::OnError(std::exception_ptr error)
{
    if (m_IsStopped)
        return;
    m_IsStopped = true;
    if (error == nullptr)
    {
        ENGINE_LOG_ERROR("The event stream failed without saying why");
        return;
    }
    // An exception_ptr gives no access to what it holds; rethrowing it here is what makes its
    // message readable.
    try
    {
        std::rethrow_exception(error);
    }
    catch (const std::exception& failure)
    {
        ENGINE_LOG_EXCEPTION(failure, "The event stream failed");
    }
    catch (...)
    {
        ENGINE_LOG_ERROR("The event stream failed with an unknown error");
    }
}

void EventAggregator::OnCompleted()
{
    m_IsStopped = true;
}

engine::Subscription EventAggregator::Subscribe(std::function<void(const EventMessage&)> observer) const
{
    return Events().Subscribe(std::move(observer));
}

void EventAggregator::Dispose()
{
    if (m_IsDisposed)
        return;
    m_IsDisposed = true;
    m_EventsSubject.reset();
}

engine::Observable<EventMessage> EventAggregator::Events() const
{
    if (m_EventsSubject != nullptr)
        return *m_EventsSubject;
    // A view of a source that is gone subscribes to nothing.
    const engine::Subject<EventMessage> ended;
    return ended;
}

} // namespace zentu
