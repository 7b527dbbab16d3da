#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace engine
{

namespace detail
{
// Ids unique across every signal of the process, so a handle given to the wrong signal removes nothing.
[[nodiscard]] std::uint64_t NextHandlerId();
// Logs the exception being handled as a handler's failure, after the context (a default one when empty).
// Call it only inside a catch.
void LogHandlerFailure(std::string_view context) noexcept;
} // namespace detail

/// A multicast callback an object raises for its own events, e.g. a weapon's shot. Main thread only.
/// Handlers run in the order they were added. Each Invoke walks the handlers there when it began: one removed
/// before its turn is skipped, one added meanwhile waits for the next Invoke (a nested Invoke from a handler is a
/// new walk and sees it). A throwing handler is logged and the rest still run. A handler may destroy the signal;
/// the walk then ends after that handler. Invoke itself allocates nothing (logging a failure may).
template <typename... Args>
class Signal final
{
public:
    using Handler = std::function<void(Args...)>;

    // Names one handler of one signal; the default one names none.
    struct Handle
    {
        std::uint64_t id = 0;

        [[nodiscard]] bool IsValid() const { return id != 0; }
        friend bool operator==(const Handle&, const Handle&) = default;
    };

    Signal() = default;
    // The context opens the log line of a failing handler, e.g. "Weapon shot handler failed".
    explicit Signal(std::string failureContext);
    ~Signal();
    Signal(const Signal&) = delete;
    Signal& operator=(const Signal&) = delete;
    Signal(Signal&&) = delete;
    Signal& operator=(Signal&&) = delete;

    // An empty callable (a null function pointer or std::function) is not added and gives an invalid handle.
    template <typename Callable>
    Handle Add(Callable&& callable);
    // False when the handle names no handler of this signal (any more). Takes effect at once, mid-walk too.
    bool Remove(Handle handle);
    // Every handler gets the same arguments: values are copied for each, never moved from.
    void Invoke(Args... args);

    [[nodiscard]] bool HasListeners() const { return m_ListenerCount > 0; }

private:
    struct Entry
    {
        std::uint64_t id;
        std::shared_ptr<Handler> handler; // null once removed during a walk, until the walks end
    };

    // One running Invoke, on its stack; they chain outwards.
    struct Walk
    {
        Walk* outer;
        bool signalDestroyed = false;
    };

    std::string m_FailureContext; // empty for the default
    std::vector<Entry> m_Entries; // in the order added, so also by id
    std::size_t m_ListenerCount = 0;
    std::size_t m_Holes = 0;
    Walk* m_Walk = nullptr; // innermost Invoke running now
};

template <typename... Args>
Signal<Args...>::Signal(std::string failureContext)
    : m_FailureContext(std::move(failureContext))
{
}

template <typename... Args>
Signal<Args...>::~Signal()
{
    for (Walk* walk = m_Walk; walk != nullptr; walk = walk->outer)
        walk->signalDestroyed = true;
}

template <typename... Args>
template <typename Callable>
typename Signal<Args...>::Handle Signal<Args...>::Add(Callable&& callable)
{
    static_assert(std::is_invocable_v<std::decay_t<Callable>&, Args...>,
                  "a handler must be callable with the signal's arguments");
    auto handler = std::make_shared<Handler>(std::forward<Callable>(callable));
    if (!*handler)
        return {};
    const Handle handle{detail::NextHandlerId()};
    m_Entries.push_back({handle.id, std::move(handler)});
    ++m_ListenerCount;
    return handle;
}

template <typename... Args>
bool Signal<Args...>::Remove(Handle handle)
{
    const auto at = std::lower_bound(m_Entries.begin(), m_Entries.end(), handle.id,
                                     [](const Entry& entry, std::uint64_t id) { return entry.id < id; });
    if (!handle.IsValid() || at == m_Entries.end() || at->id != handle.id || !at->handler)
        return false;

    // Released on return, once the list is consistent again: the handler's captures may reach back into it.
    const std::shared_ptr<Handler> removed = std::move(at->handler);
    --m_ListenerCount;
    if (m_Walk != nullptr)
        ++m_Holes;
    else
        m_Entries.erase(at);
    return true;
}

template <typename... Args>
void Signal<Args...>::Invoke(Args... args)
{
    Walk walk{m_Walk};
    m_Walk = &walk;
    const std::size_t count = m_Entries.size();
    for (std::size_t i = 0; i < count; ++i)
    {
        // A counted copy keeps the handler alive while it runs, should it remove itself or destroy the signal.
        const std::shared_ptr<Handler> handler = m_Entries[i].handler;
        if (!handler)
            continue;
        try
        {
            (*handler)(args...);
        }
        catch (...)
        {
            detail::LogHandlerFailure(walk.signalDestroyed ? std::string_view() : std::string_view(m_FailureContext));
        }
        if (walk.signalDestroyed)
            return;
    }
    m_Walk = walk.outer;
    // Holes are closed only when no walk is left that counts on the positions.
    if (m_Walk == nullptr && m_Holes > 0)
    {
        std::erase_if(m_Entries, [](const Entry& entry) { return entry.handler == nullptr; });
        m_Holes = 0;
    }
}

} // namespace engine
