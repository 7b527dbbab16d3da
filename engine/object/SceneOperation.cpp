/*
 * Holds the state of one scene load or unload and runs its callbacks when it ends. Success and
 * failure both end in Complete; a failure is told apart by its error text, which therefore must
 * not be empty.
 */
#include "engine/object/SceneOperation.h"

#include "engine/base/Log.h"

#include <exception>

namespace engine
{

SceneOperation::SceneOperation(Kind kind, std::string sceneName)
    : m_Kind(kind)
    , m_SceneName(std::move(sceneName))
{
}

void SceneOperation::OnCompleted(std::function<void(const SceneOperation&)> callback)
{
    if (!callback)
        return;
    if (m_Done)
    {
        callback(*this);
        return;
    }
    m_Completed.push_back(std::move(callback));
}

void SceneOperation::Complete()
{
    m_Progress = 1.0f;
    m_Done = true;
    // Taken out first: a callback that calls OnCompleted finds m_Done set and runs the new one at
    // once, leaving this list untouched.
    auto callbacks = std::move(m_Completed);
    m_Completed.clear();
    for (const auto& callback : callbacks)
    {
        try
        {
            callback(*this);
        }
        catch (const std::exception& exception)
        {
            ENGINE_LOG_EXCEPTION(exception, "Completion of the scene operation on '", m_SceneName, "'");
        }
    }
}

void SceneOperation::Fail(std::string error)
{
    m_Error = std::move(error);
    m_Scene = nullptr;
    Complete();
}

} // namespace engine
