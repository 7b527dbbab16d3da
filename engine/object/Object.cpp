#include "engine/object/Object.h"

#include "engine/async/TaskRuntime.h"

#include <atomic>

namespace engine
{

namespace
{
std::atomic<std::uint64_t> g_NextInstanceId{1};
}

Object::Object()
    : m_Life(std::make_shared<detail::LifeToken>())
    , m_InstanceId(g_NextInstanceId.fetch_add(1, std::memory_order_relaxed))
{
}

Object::~Object()
{
    m_Life->alive = false;
    // Work it started that waits on something that may never end is cancelled at the runtime's next pass.
    if (m_Life->ownsTasks)
    {
        if (TaskRuntime* runtime = TaskRuntime::Current())
            runtime->NoteOwnerGone();
    }
}

} // namespace engine
