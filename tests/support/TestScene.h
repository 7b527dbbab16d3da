#pragma once

#include "engine/loop/HeadlessBackend.h"
#include "engine/loop/MainLoop.h"
#include "engine/loop/Runtime.h"
#include "engine/object/GameObject.h"
#include "engine/object/Scene.h"
#include "engine/object/World.h"

#include <string>

namespace tests
{

// A headless run as the game makes one (engine::Runtime), with one loaded scene and a main loop stepping fixed
// 1/60 s frames (or a chosen delta).
class TestScene final
{
public:
    static constexpr double FrameDelta = engine::HeadlessBackend::DefaultFrameDelta;

    explicit TestScene(std::string sceneName = "TestScene", engine::RuntimeOptions options = {});
    ~TestScene();
    TestScene(const TestScene&) = delete;
    TestScene& operator=(const TestScene&) = delete;

    // A new active root object in the test scene.
    engine::GameObject& Spawn(std::string name);
    // Runs the pending OnStart calls now, as the next frame would.
    void Start() { GetWorld().FlushStarts(); }
    // Runs whole frames of the given real delta.
    void Step(int frames = 1, double deltaSeconds = FrameDelta);
    // Runs frames of the default delta until at least this many real seconds have gone by.
    void Advance(double seconds);

    [[nodiscard]] engine::Scene& GetScene() { return *m_Scene; }
    [[nodiscard]] engine::Runtime& GetRuntime() { return m_Runtime; }
    [[nodiscard]] engine::World& GetWorld() { return m_Runtime.GetWorld(); }
    [[nodiscard]] engine::MainLoop& Loop() { return m_Runtime.Loop(); }
    [[nodiscard]] engine::HeadlessBackend& Backend() { return m_Backend; }
    [[nodiscard]] engine::Time& GetTime() { return GetWorld().GetTime(); }

private:
    engine::HeadlessBackend m_Backend;
    engine::Runtime m_Runtime;
    engine::Scene* m_Scene;
};

} // namespace tests
