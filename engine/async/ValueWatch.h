#pragma once

#include "engine/async/Subscription.h"
#include "engine/async/TaskRuntime.h"

#include <concepts>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

namespace engine
{

namespace detail
{
inline constexpr const char* WatchFailureContext = "A watched value's reader or listener failed";
// Runs the first reading of a watch, logging a failure as the later readings' failures are logged.
void FirstLook(const std::function<void()>& look);
} // namespace detail

/// Watches a value once per frame: read gives the value, onValue hears its first reading at once (inside the
/// call) and from then on each reading that differs from the last one delivered, in the task runtime's pass after
/// the frame's updates. A value that changes and changes back between two readings is never heard. The watch ends
/// when the subscription is disposed or destroyed: keep it as a member of the listener. A reader or listener that
/// throws is logged and the watch goes on.
template <typename Read, typename OnValue>
[[nodiscard]] Subscription WatchEveryFrame(TaskRuntime& runtime, Read read, OnValue onValue)
{
    using Value = std::decay_t<std::invoke_result_t<Read&>>;
    static_assert(std::equality_comparable<Value>, "a watched value is compared with the last one heard");
    static_assert(std::is_invocable_v<OnValue&, const Value&>, "the listener takes the value");

    struct Watch
    {
        Read read;
        OnValue onValue;
        std::optional<Value> last;

        void Look()
        {
            Value now = std::invoke(read);
            if (last && *last == now)
                return;
            last = std::move(now);
            std::invoke(onValue, std::as_const(*last));
        }
    };
    auto watch = std::make_shared<Watch>(Watch{std::move(read), std::move(onValue), std::nullopt});
    detail::FirstLook([&watch] { watch->Look(); });
    return runtime.EveryPass([watch] { watch->Look(); }, detail::WatchFailureContext);
}

} // namespace engine
