#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace engine
{

namespace detail
{
// What a subscription reaches back into to end its delivery. The source owns itself; a subscription only knows
// it weakly, so a source may go first.
class ISubscriptionSource
{
public:
    virtual ~ISubscriptionSource() = default;
    virtual void Unsubscribe(std::uint64_t id) = 0;
};
} // namespace detail

/// One subscription to an observable, ended when disposed or destroyed. Move-only: keep it as a member of the
/// listener, so the listener's end is the subscription's end. Disposing it stops delivery at once, also for a
/// value being delivered right now; it may be disposed from inside its own callback and after its source is gone.
class Subscription final
{
public:
    Subscription() = default;
    Subscription(std::weak_ptr<detail::ISubscriptionSource> source, std::uint64_t id);
    ~Subscription();
    Subscription(Subscription&& other) noexcept;
    // Ends the subscription held so far before taking the other's.
    Subscription& operator=(Subscription&& other) noexcept;
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;

    // Calling it again, or on an empty subscription, does nothing.
    void Dispose() noexcept;

    // False once disposed, moved from, or its source is gone.
    [[nodiscard]] bool IsActive() const;

private:
    std::weak_ptr<detail::ISubscriptionSource> m_Source;
    std::uint64_t m_Id = 0; // 0 when it holds nothing
};

/// Holds many subscriptions and ends them together, e.g. everything one screen listens to while it is shown.
/// Dispose leaves it empty and ready to take new ones; destroying it disposes what it holds.
class CompositeSubscription final
{
public:
    CompositeSubscription() = default;
    ~CompositeSubscription();
    CompositeSubscription(CompositeSubscription&& other) noexcept = default;
    CompositeSubscription& operator=(CompositeSubscription&& other) noexcept;
    CompositeSubscription(const CompositeSubscription&) = delete;
    CompositeSubscription& operator=(const CompositeSubscription&) = delete;

    void Add(Subscription subscription);
    // Safe from inside one of the held callbacks; a subscription added by a callback meanwhile is kept.
    void Dispose() noexcept;

private:
    std::vector<Subscription> m_Subscriptions;
};

} // namespace engine
