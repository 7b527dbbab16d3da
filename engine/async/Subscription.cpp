#include "engine/async/Subscription.h"

#include <algorithm>
#include <utility>

namespace engine
{

Subscription::Subscription(std::weak_ptr<detail::ISubscriptionSource> source, std::uint64_t id)
    : m_Source(std::move(source))
    , m_Id(id)
{
}

Subscription::~Subscription()
{
    Dispose();
}

Subscription::Subscription(Subscription&& other) noexcept
    : m_Source(std::move(other.m_Source))
    , m_Id(std::exchange(other.m_Id, 0))
{
}

Subscription& Subscription::operator=(Subscription&& other) noexcept
{
    if (this == &other)
        return *this;
    // Taken first: ending the old subscription destroys its callback, which may own the other one.
    auto source = std::move(other.m_Source);
    const std::uint64_t id = std::exchange(other.m_Id, 0);
    Dispose();
    m_Source = std::move(source);
    m_Id = id;
    return *this;
}

void Subscription::Dispose() noexcept
{
    const std::uint64_t id = std::exchange(m_Id, 0);
    auto source = std::exchange(m_Source, {}).lock();
    if (id != 0 && source)
        source->Unsubscribe(id);
}

bool Subscription::IsActive() const
{
    return m_Id != 0 && !m_Source.expired();
}

CompositeSubscription::~CompositeSubscription()
{
    Dispose();
}

CompositeSubscription& CompositeSubscription::operator=(CompositeSubscription&& other) noexcept
{
    if (this == &other)
        return *this;
    auto taken = std::move(other.m_Subscriptions);
    other.m_Subscriptions.clear();
    Dispose();
    m_Subscriptions = std::move(taken);
    return *this;
}

void CompositeSubscription::Add(Subscription subscription)
{
    if (!subscription.IsActive())
        return;
    // A long-lived holder would otherwise keep growing with subscriptions whose sources are long gone; pruning
    // only when the storage is full keeps Add cheap.
    if (m_Subscriptions.size() == m_Subscriptions.capacity())
        std::erase_if(m_Subscriptions, [](const Subscription& held) { return !held.IsActive(); });
    m_Subscriptions.push_back(std::move(subscription));
}

void CompositeSubscription::Dispose() noexcept
{
    // Moved out first, so a callback ended here that adds to or disposes this holder finds it consistent.
    auto ending = std::move(m_Subscriptions);
    m_Subscriptions.clear();
    for (auto& subscription : ending)
        subscription.Dispose();
}

} // namespace engine
