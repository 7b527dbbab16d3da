#pragma once

#include "engine/object/GameObject.h"
#include "engine/object/World.h"
#include "engine/platform/ScreenFacts.h"
#include "engine/render/Camera.h"
#include "engine/render/MuzzleFlash.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Renderer.h"
#include "engine/render/TrailRenderer.h"
#include "tests/support/TestScene.h"

#include <string>

namespace tests
{

// A headless run with the render system the runtime puts in, drawing every frame after the late updates.
class RenderTestScene final
{
public:
    RenderTestScene()
        : m_System(m_Scene.GetWorld().System<engine::RenderSystem>())
    {
    }

    // The headless screen's size, which the render system follows.
    void SetScreen(int width, int height)
    {
        engine::ScreenFacts screen = m_Scene.Backend().Screen();
        screen.display.width = width;
        screen.display.height = height;
        m_Scene.Backend().SetScreen(screen);
        m_System->SetScreenSize(engine::Vector2(static_cast<float>(width), static_cast<float>(height)));
    }

    template <typename T>
    T& Add(engine::GameObject& object)
    {
        return object.AddComponent<T>();
    }

    engine::GameObject& Spawn(std::string name) { return m_Scene.Spawn(std::move(name)); }
    void Step(int frames = 1, double deltaSeconds = TestScene::FrameDelta) { m_Scene.Step(frames, deltaSeconds); }

    [[nodiscard]] engine::RenderSystem& System() { return *m_System; }
    [[nodiscard]] TestScene& Scene() { return m_Scene; }

private:
    TestScene m_Scene;
    engine::RenderSystem* m_System; // the world's
};

} // namespace tests
