#pragma once

#include "engine/async/Signal.h"
#include "engine/async/Subscription.h"

#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>

namespace engine
{

/// A stream of values of type T to subscribe to. Values arrive by reference and only for the length of the
/// callback: read them, don't keep the reference. An Observable is a view of its source: copies share the source,
/// Where and OfType give filtered views, and a view that outlives its source subscribes to nothing. A view cannot
/// be re-pointed (no assignment), so an owner's stream handed out by reference stays the owner's.
template <typename T>
class Observable
{
public:
    using Callback = std::function<void(const T&)>;

    Observable(const Observable&) = default;
    Observable& operator=(const Observable&) = delete;
    ~Observable() = default;

    // The callback runs for every value pushed until the subscription ends. An empty callback, or a source that is
    // gone, gives an inactive subscription.
    [[nodiscard]] Subscription Subscribe(Callback callback) const;

    // The values for which the predicate holds. A throwing predicate counts as a failing subscriber.
    template <typename Predicate>
    [[nodiscard]] Observable<T> Where(Predicate predicate) const;

    // The values whose run-time type is U, derives from U, or implements U when U is an interface; each arrives
    // as U. Needs a polymorphic T unless U is a base of T.
    template <typename U>
    [[nodiscard]] Observable<U> OfType() const;

protected:
    using SubscribeFunction = std::function<Subscription(Callback)>;

    explicit Observable(SubscribeFunction subscribe);

private:
    template <typename>
    friend class Observable;

    SubscribeFunction m_Subscribe; // never empty
};

/// An Observable its owner pushes values into. OnNext hands the value to every subscriber, in subscription order,
/// before it returns; a subscriber that pushes again has that value delivered at once, depth first. A throwing
/// subscriber is logged, stays subscribed, and the later ones still receive the value; the pusher never sees the
/// exception. A subscription made during a delivery starts with the next value. Main thread only. The owner keeps
/// the Subject and hands out `Observable<T>&`.
template <typename T>
class Subject final : public Observable<T>
{
public:
    Subject();
    // The context opens the log line of a failing subscriber.
    explicit Subject(std::string failureContext);
    Subject(const Subject&) = delete;
    Subject& operator=(const Subject&) = delete;
    ~Subject() = default;

    void OnNext(const T& value);

    [[nodiscard]] bool HasSubscribers() const { return m_Source->subscribers.HasListeners(); }

private:
    struct Source final : detail::ISubscriptionSource
    {
        explicit Source(std::string failureContext);
        void Unsubscribe(std::uint64_t id) override;

        Signal<const T&> subscribers;
    };

    explicit Subject(std::shared_ptr<Source> source);

    std::shared_ptr<Source> m_Source;
};

template <typename T>
Observable<T>::Observable(SubscribeFunction subscribe)
    : m_Subscribe(std::move(subscribe))
{
}

template <typename T>
Subscription Observable<T>::Subscribe(Callback callback) const
{
    if (!callback)
        return {};
    return m_Subscribe(std::move(callback));
}

template <typename T>
template <typename Predicate>
Observable<T> Observable<T>::Where(Predicate predicate) const
{
    static_assert(std::is_invocable_r_v<bool, Predicate&, const T&>, "a predicate takes the value and gives a bool");
    return Observable<T>([source = m_Subscribe, predicate = std::move(predicate)](Callback callback) {
        // Each subscription keeps its own copy of the predicate, so it needs nothing of this view.
        return source([predicate, callback = std::move(callback)](const T& value) mutable {
            if (std::invoke(predicate, value))
                callback(value);
        });
    });
}

template <typename T>
template <typename U>
Observable<U> Observable<T>::OfType() const
{
    static_assert(!std::is_reference_v<U>, "OfType takes the type, not a reference to it");
    static_assert(std::is_polymorphic_v<T> || std::is_base_of_v<U, T>,
                  "OfType tells types apart at run time, which needs a polymorphic payload");
    return Observable<U>([source = m_Subscribe](typename Observable<U>::Callback callback) {
        return source([callback = std::move(callback)](const T& value) {
            if (const U* match = dynamic_cast<const U*>(&value))
                callback(*match);
        });
    });
}

template <typename T>
Subject<T>::Subject()
    : Subject(std::make_shared<Source>(std::string()))
{
}

template <typename T>
Subject<T>::Subject(std::string failureContext)
    : Subject(std::make_shared<Source>(std::move(failureContext)))
{
}

template <typename T>
Subject<T>::Subject(std::shared_ptr<Source> source)
    : Observable<T>([weakSource = std::weak_ptr<Source>(source)](typename Observable<T>::Callback callback) {
        const std::shared_ptr<Source> alive = weakSource.lock();
        if (!alive)
            return Subscription();
        const auto handle = alive->subscribers.Add(std::move(callback));
        return Subscription(std::weak_ptr<detail::ISubscriptionSource>(alive), handle.id);
    })
    , m_Source(std::move(source))
{
}

template <typename T>
void Subject<T>::OnNext(const T& value)
{
    // Held for the delivery, so a subscriber that destroys this subject does not cut it short for the others.
    const std::shared_ptr<Source> source = m_Source;
    source->subscribers.Invoke(value);
}

template <typename T>
Subject<T>::Source::Source(std::string failureContext)
    : subscribers(failureContext.empty() ? std::string("Subscriber failed") : std::move(failureContext))
{
}

template <typename T>
void Subject<T>::Source::Unsubscribe(std::uint64_t id)
{
    subscribers.Remove(typename Signal<const T&>::Handle{id});
}

} // namespace engine
