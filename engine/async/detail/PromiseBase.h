#pragma once

#include "engine/async/detail/Liveness.h"

#include <coroutine>
#include <type_traits>

namespace engine
{
class TaskRuntime;
}

namespace engine::detail
{

// What every engine coroutine's promise shares: its liveness, and its place in the task runtime's list of
// unfinished frames, which the runtime destroys when it shuts down so that no frame outlives the world.
class PromiseBase
{
public:
    PromiseBase();
    ~PromiseBase();
    PromiseBase(const PromiseBase&) = delete;
    PromiseBase& operator=(const PromiseBase&) = delete;

    [[nodiscard]] const LivenessPtr& GetLiveness() const { return m_Liveness; }
    void MarkSuspended() { m_EverSuspended = true; }
    [[nodiscard]] bool EverSuspended() const { return m_EverSuspended; }

protected:
    void SetFrame(std::coroutine_handle<> frame) { m_Liveness->frame = frame; }

private:
    friend class engine::TaskRuntime;

    LivenessPtr m_Liveness;
    TaskRuntime* m_Runtime = nullptr;
    PromiseBase* m_Previous = nullptr;
    PromiseBase* m_Next = nullptr;
    bool m_EverSuspended = false;
};

// The resumer of the coroutine that is suspending on an engine awaitable.
template <typename Promise>
[[nodiscard]] Resumer Suspending(std::coroutine_handle<Promise> frame)
{
    static_assert(std::is_base_of_v<PromiseBase, Promise>,
                  "engine awaitables are awaited from engine coroutines (Task, Routine)");
    frame.promise().MarkSuspended();
    return Resumer{frame.promise().GetLiveness()};
}

} // namespace engine::detail
