#pragma once

#include "engine/async/Subscription.h"
#include "engine/async/TaskRuntime.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace engine
{

/// Callbacks run once, a delay from now, on the main thread: the short delayed effects of one facility, which its
/// owner can call off one by one or all at once (when the scene that asked for them ends). Due callbacks run in the
/// task runtime's pass after the frame's updates, earliest first (ties in the order they were scheduled); one
/// scheduled meanwhile waits for a later pass, so a delay of 0 runs at the next pass, never inside Schedule. A
/// callback that throws is logged and the others still run. Destroying it drops what is pending unrun.
class DelayedCalls final
{
public:
    // Names one scheduled call; the default one names none.
    struct Handle
    {
        std::uint64_t id = 0;

        [[nodiscard]] bool IsValid() const { return id != 0; }
        friend bool operator==(const Handle&, const Handle&) = default;
    };

    // The runtime must outlive it.
    explicit DelayedCalls(TaskRuntime& runtime);
    ~DelayedCalls();
    DelayedCalls(const DelayedCalls&) = delete;
    DelayedCalls& operator=(const DelayedCalls&) = delete;

    // seconds on the given clock (game time by default, so a pause holds the call back). An empty callback is not
    // scheduled and gives an invalid handle.
    Handle Schedule(double seconds, std::function<void()> callback,
                    TaskRuntime::Clock clock = TaskRuntime::Clock::Scaled);
    // False when the call has run already, was cancelled, or was never scheduled here.
    bool Cancel(Handle handle);
    // Drops every pending call unrun (also from inside one of them); gives how many went.
    std::size_t CancelAll();

    [[nodiscard]] std::size_t PendingCount() const { return m_Pending.size(); }

private:
    struct Pending
    {
        double due;
        std::uint64_t id; // also the scheduling order
        TaskRuntime::Clock clock;
        std::function<void()> callback;
    };

    void RunDue();

    TaskRuntime* m_Runtime;
    std::vector<Pending> m_Pending;
    std::vector<Pending> m_Due;
    std::uint64_t m_LastId = 0;
    std::shared_ptr<bool> m_Alive = std::make_shared<bool>(true);
    Subscription m_Pass;
};

} // namespace engine
