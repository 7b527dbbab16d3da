#include "engine/async/DelayedCalls.h"

#include "engine/base/Log.h"

#include <algorithm>
#include <exception>
#include <memory>
#include <utility>

namespace engine
{

DelayedCalls::DelayedCalls(TaskRuntime& runtime)
    : m_Runtime(&runtime)
    , m_Pass(runtime.EveryPass([this] { RunDue(); }))
{
}

DelayedCalls::Handle DelayedCalls::Schedule(double seconds, std::function<void()> callback, TaskRuntime::Clock clock)
{
    if (!callback)
        return {};
    const Handle handle{++m_LastId};
    m_Pending.push_back({m_Runtime->Now(clock) + seconds, handle.id, clock, std::move(callback)});
    return handle;
}

DelayedCalls::~DelayedCalls()
{
    *m_Alive = false;
}

bool DelayedCalls::Cancel(Handle handle)
{
    if (!handle.IsValid())
        return false;
    const auto named = [&](const Pending& pending) { return pending.id == handle.id; };
    // A call due in the pass under way but not yet run is called off too.
    return std::erase_if(m_Pending, named) + std::erase_if(m_Due, named) > 0;
}

std::size_t DelayedCalls::CancelAll()
{
    const std::size_t count = m_Pending.size() + m_Due.size();
    m_Pending.clear();
    m_Due.clear();
    return count;
}

void DelayedCalls::RunDue()
{
    if (m_Pending.empty())
        return;
    // Taken out first: the calls may schedule and cancel others.
    std::size_t kept = 0;
    for (Pending& pending : m_Pending)
    {
        if (pending.due <= m_Runtime->Now(pending.clock) + TaskRuntime::DueTolerance)
            m_Due.push_back(std::move(pending));
        else
            m_Pending[kept++] = std::move(pending);
    }
    m_Pending.resize(kept);
    std::sort(m_Due.begin(), m_Due.end(),
              [](const Pending& a, const Pending& b) { return a.due != b.due ? a.due < b.due : a.id < b.id; });
    // Front to back, each taken out before it runs, so a call that cancels the later ones finds them.
    std::reverse(m_Due.begin(), m_Due.end());
    // A call may destroy this object (its facility ends): the walk stops there.
    const std::shared_ptr<bool> alive = m_Alive;
    while (*alive && !m_Due.empty())
    {
        const std::function<void()> callback = std::move(m_Due.back().callback);
        m_Due.pop_back();
        try
        {
            callback();
        }
        catch (const std::exception& exception)
        {
            ENGINE_LOG_EXCEPTION(exception, "A delayed call failed");
        }
        catch (...)
        {
            ENGINE_LOG_ERROR("A delayed call failed: an exception of unknown type");
        }
    }
}

} // namespace engine
