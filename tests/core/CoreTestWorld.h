#pragma once

#include "core/EventAggregator.h"

#include "engine/di/Container.h"
#include "engine/di/SceneContexts.h"
#include "engine/platform/ApplicationEvents.h"
#include "tests/support/TestScene.h"

#include <functional>
#include <string>
#include <vector>

namespace engine
{
class GameObject;
class Scene;
class SceneManager;
} // namespace engine

namespace tests
{

// What the skeleton's test components did, in order: "A.Init", "M1.DoUpdate", ...
struct Journal
{
    std::vector<std::string> lines;

    void Add(std::string line) { lines.push_back(std::move(line)); }
    // The lines that end with suffix, in order (Ending(".DoUpdate") is one frame pass after another).
    [[nodiscard]] std::vector<std::string> Ending(const std::string& suffix) const;
};

// A headless world set up as the game sets itself up, through the runtime: the project context with the core
// installer (and the journal bound in it), and a context for every scene built, the core scene's being the parent
// of the others.
class CoreTestWorld final
{
public:
    static constexpr const char* CoreSceneName = "zentuCoreScene";

    CoreTestWorld();
    ~CoreTestWorld();
    CoreTestWorld(const CoreTestWorld&) = delete;
    CoreTestWorld& operator=(const CoreTestWorld&) = delete;

    [[nodiscard]] engine::SceneManager& Scenes();
    [[nodiscard]] zentu::EventAggregator& Hub() { return *m_Hub; }
    [[nodiscard]] engine::ApplicationEvents& Application() { return m_Test.GetRuntime().Application(); }
    [[nodiscard]] engine::Container& Project() { return m_Test.GetRuntime().Project(); }
    [[nodiscard]] engine::Container* ContextOf(const engine::Scene& scene)
    {
        return m_Test.GetRuntime().Contexts()->ContextOf(scene);
    }
    // What the core scene's context gives for T, as other parts get it; null while the core scene is not loaded or
    // nothing there is bound to T.
    template <typename T>
    [[nodiscard]] T* TryResolveInCoreScene()
    {
        const engine::Scene* core = FindCoreScene();
        engine::Container* context = core != nullptr ? ContextOf(*core) : nullptr;
        return context != nullptr ? context->TryResolve<T>() : nullptr;
    }
    [[nodiscard]] Journal& GetJournal() { return m_Journal; }
    [[nodiscard]] tests::TestScene& Test() { return m_Test; }

    void Step(int frames = 1) { m_Test.Step(frames); }
    // Steps frames until the condition holds (checked before each frame); false when maxFrames went by first.
    // pauseMilliseconds of wall time between frames give a real server time to answer.
    bool StepUntil(const std::function<bool()>& condition, int maxFrames, int pauseMilliseconds = 0);

private:
    [[nodiscard]] const engine::Scene* FindCoreScene();

    Journal m_Journal; // before the runtime, so it outlives the scenes' teardown
    tests::TestScene m_Test{"Boot", {.coreSceneName = CoreSceneName}};
    zentu::EventAggregator* m_Hub = nullptr;
};

} // namespace tests
