/*
 * Drives a headless runtime frame by frame; the destructor shuts the runtime down while the
 * scene's backend still exists.
 */
#include "tests/support/TestScene.h"

#include "engine/object/SceneManager.h"

#include <utility>

namespace tests
{

TestScene::TestScene(std::string sceneName, engine::RuntimeOptions options)
    : m_Runtime(m_Backend, std::move(options))
    , m_Scene(&m_Runtime.GetWorld().Scenes().CreateScene(std::move(sceneName)))
{
}

TestScene::~TestScene()
{
    m_Runtime.Shutdown();
}

engine::GameObject& TestScene::Spawn(std::string name)
{
    return m_Scene->CreateObject(std::move(name));
}

void TestScene::Step(int frames, double deltaSeconds)
{
    const double previous = m_Backend.FrameDelta();
    m_Backend.SetFrameDelta(deltaSeconds);
    for (int i = 0; i < frames; ++i)
        Loop().RunFrame();
    m_Backend.SetFrameDelta(previous);
}

void TestScene::Advance(double seconds)
{
    // The tiny slack absorbs rounding: sixty frames of 1/60 s may sum to just under 1.0, which
    // would otherwise cost a 61st frame.
    const double until = GetWorld().GetTime().UnscaledTime() + seconds - 1e-9;
    while (GetWorld().GetTime().UnscaledTime() < until)
        Loop().RunFrame();
}

} // namespace tests
