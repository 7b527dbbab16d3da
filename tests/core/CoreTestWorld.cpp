/*
 * Builds the headless world for the core tests, steps it and searches its journal. The constructor
 * makes the bindings first, then starts the project and only then resolves the event hub. The
 * destructor shuts the runtime down before any member goes.
 */
#include "tests/core/CoreTestWorld.h"

#include "core/CoreProjectInstaller.h"

#include "engine/di/Binder.h"
#include "engine/object/GameObject.h"
#include "engine/object/SceneManager.h"

#include <chrono>
#include <thread>

namespace tests
{

std::vector<std::string> Journal::Ending(const std::string& suffix) const
{
    std::vector<std::string> matching;
    for (const std::string& line : lines)
    {
        // The size check must come first, since the subtraction would wrap for a shorter line. For
        // "M1.DoUpdate" and ".DoUpdate" the comparison starts at 11 - 9 = 2. An empty suffix
        // matches every line.
        if (line.size() >= suffix.size() && line.compare(line.size() - suffix.size(), suffix.size(), suffix) == 0)
            matching.push_back(line);
    }
    return matching;
}

CoreTestWorld::CoreTestWorld()
{
    Project().Bind<Journal>().ToInstance(m_Journal);
    engine::GameObject& projectObject = Scenes().PersistentScene().CreateObject("ProjectContext");
    projectObject.AddComponent<zentu::CoreProjectInstaller>().Install(Project());
    m_Test.GetRuntime().StartProject();
    m_Hub = &Project().Resolve<zentu::EventAggregator>();
}

// The scenes go first, while their contexts still serve their teardown.
CoreTestWorld::~CoreTestWorld()
{
    m_Test.GetRuntime().Shutdown();
}

bool CoreTestWorld::StepUntil(const std::function<bool()>& condition, int maxFrames, int pauseMilliseconds)
{
    for (int frame = 0; frame < maxFrames; ++frame)
    {
        if (condition())
            return true;
        Step();
        if (pauseMilliseconds > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(pauseMilliseconds));
    }
    // Checked once more so that a condition met by the last frame counts; with maxFrames 0 this is
    // the only check.
    return condition();
}

engine::SceneManager& CoreTestWorld::Scenes()
{
    return m_Test.GetWorld().Scenes();
}

const engine::Scene* CoreTestWorld::FindCoreScene()
{
    return Scenes().Find(CoreSceneName);
}

} // namespace tests
