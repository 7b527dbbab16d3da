#include "tests/support/TestScene.h"

#include "engine/object/SceneManager.h"

namespace tests
{

TestScene::TestScene(std::string sceneName)
    : m_Loop(m_Backend, m_World)
    , m_Scene(&m_World.Scenes().CreateScene(std::move(sceneName)))
{
}

TestScene::~TestScene()
{
    m_World.Shutdown();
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
        m_Loop.RunFrame();
    m_Backend.SetFrameDelta(previous);
}

void TestScene::Advance(double seconds)
{
    const double until = m_World.GetTime().UnscaledTime() + seconds - 1e-9;
    while (m_World.GetTime().UnscaledTime() < until)
        m_Loop.RunFrame();
}

} // namespace tests
