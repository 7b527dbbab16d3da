#pragma once

#include <functional>
#include <string>
#include <vector>

namespace engine
{

class Scene;

/// One asynchronous scene load or unload, advanced by the SceneManager at the end of each frame.
/// Progress runs from 0 to 1 and reads 1 exactly when the operation is done.
class SceneOperation final
{
public:
    enum class Kind
    {
        Load,
        Unload,
    };

    SceneOperation(Kind kind, std::string sceneName);

    [[nodiscard]] Kind GetKind() const { return m_Kind; }
    [[nodiscard]] const std::string& SceneName() const { return m_SceneName; }
    [[nodiscard]] float Progress() const { return m_Progress; }
    [[nodiscard]] bool IsDone() const { return m_Done; }
    [[nodiscard]] bool Succeeded() const { return m_Done && m_Error.empty(); }
    // Why it failed; empty while running and on success.
    [[nodiscard]] const std::string& Error() const { return m_Error; }
    // For a load: the scene once it is loaded, until it unloads. Null otherwise.
    [[nodiscard]] Scene* GetScene() const { return m_Done && m_Error.empty() ? m_Scene : nullptr; }

    // Runs once the operation is done, or inside the call when it is done already.
    void OnCompleted(std::function<void(const SceneOperation&)> callback);

private:
    friend class SceneManager;

    void Complete();
    void Fail(std::string error);

    Kind m_Kind;
    std::string m_SceneName;
    float m_Progress = 0.0f;
    bool m_Done = false;
    std::string m_Error;
    Scene* m_Scene = nullptr;
    std::size_t m_StepsDone = 0;
    std::vector<std::function<void(const SceneOperation&)>> m_Completed;
};

} // namespace engine
