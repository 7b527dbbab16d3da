#pragma once

#include "core/EventMessage.h"

#include "engine/async/Subject.h"
#include "engine/async/Subscription.h"

#include <exception>
#include <functional>
#include <memory>
#include <type_traits>

namespace zentu
{

// The one application-wide event hub: every notification that crosses from one part of the game to another, or
// from one scene to another, is published here. Made by Core and shared by every context; it lives for the whole
// run. Main thread only.
class EventAggregator final
{
public:
    EventAggregator();
    ~EventAggregator();
    EventAggregator(const EventAggregator&) = delete;
    EventAggregator& operator=(const EventAggregator&) = delete;

    // Logs "Publishing event of type:" and the short name of the event's run-time class, then hands the event to
    // every subscriber whose type it matches, in subscription order, before returning. A subscriber that throws
    // is logged and stays subscribed; the ones after it still receive the event, and the publisher never sees
    // the exception. A subscriber that publishes has its event delivered at once, inside this delivery.
    void Publish(const EventMessage& evt);

    // The events whose run-time class is TEvent, derives from it, or implements it when TEvent is an interface,
    // each arriving as TEvent. Subscribing returns the subscription; ending it stops the delivery to that
    // subscriber. Each subscription to the stream is independent of the others.
    template <typename TEvent>
    [[nodiscard]] engine::Observable<TEvent> GetEvent() const;

    // The hub as a plain stream of events. OnNext delivers like Publish, without the log line. OnCompleted ends
    // the stream: nothing is delivered after it. OnError logs the failure and ends the stream the same way.
    // Subscribe receives every event, unfiltered.
    void OnNext(const EventMessage& value);
    void OnError(std::exception_ptr error);
    void OnCompleted();
    [[nodiscard]] engine::Subscription Subscribe(std::function<void(const EventMessage&)> observer) const;

    // Ends every subscription; the hub delivers nothing from then on. Later calls do nothing.
    void Dispose();
    [[nodiscard]] bool IsDisposed() const { return m_IsDisposed; }

private:
    [[nodiscard]] engine::Observable<EventMessage> Events() const;

    std::unique_ptr<engine::Subject<EventMessage>> m_EventsSubject; // none once disposed
    bool m_IsDisposed = false;
    bool m_IsStopped = false; // completed or failed: the stream carries nothing more
};

template <typename TEvent>
engine::Observable<TEvent> EventAggregator::GetEvent() const
{
    static_assert(std::is_class_v<TEvent> && !std::is_const_v<TEvent>, "subscribe to a class or an interface");
    static_assert(std::is_polymorphic_v<TEvent> || std::is_base_of_v<TEvent, EventMessage>,
                  "events are told apart at run time: subscribe to a polymorphic class or interface");
    return Events().OfType<TEvent>();
}

} // namespace zentu
