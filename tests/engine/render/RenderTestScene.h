#pragma once

#include "engine/loop/FramePhase.h"
#include "engine/object/GameObject.h"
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

// A headless test scene with a render system that draws every frame after the late updates.
class RenderTestScene final
{
public:
    RenderTestScene()
        : m_System(m_Scene.GetWorld().GetTime())
    {
        m_Scene.Loop().AddHook(engine::FramePhase::Render, [this] { m_System.RenderFrame(); });
    }
    // The scene's components let go of the render system before it goes.
    ~RenderTestScene() { m_Scene.GetWorld().Shutdown(); }
    RenderTestScene(const RenderTestScene&) = delete;
    RenderTestScene& operator=(const RenderTestScene&) = delete;

    // A component of T on object, drawing through this scene's render system.
    template <typename T>
    T& Add(engine::GameObject& object)
    {
        T& component = object.AddComponent<T>();
        Attach(component);
        return component;
    }

    engine::GameObject& Spawn(std::string name) { return m_Scene.Spawn(std::move(name)); }
    void Step(int frames = 1, double deltaSeconds = TestScene::FrameDelta) { m_Scene.Step(frames, deltaSeconds); }

    [[nodiscard]] engine::RenderSystem& System() { return m_System; }
    [[nodiscard]] TestScene& Scene() { return m_Scene; }

private:
    template <typename T>
    void Attach(T& component)
    {
        const bool live = component.IsActiveAndEnabled();
        if constexpr (std::is_same_v<T, engine::Camera>)
        {
            component.AttachTo(&m_System);
            if (live)
                m_System.AddCamera(component);
        }
        else if constexpr (std::is_same_v<T, engine::TrailRenderer>)
        {
            component.AttachTo(&m_System);
            if (live)
                m_System.AddTrail(component);
        }
        else if constexpr (std::is_base_of_v<engine::Renderer, T>)
        {
            component.AttachTo(&m_System);
            if (live)
                m_System.AddRenderer(component);
        }
        else if constexpr (std::is_same_v<T, engine::ParticleSystem>)
        {
            component.AttachTo(&m_System);
            if (live)
                m_System.AddParticleSystem(component);
        }
        else if constexpr (std::is_same_v<T, engine::MuzzleFlash>)
        {
            component.AttachTo(&m_System);
            if (live)
                m_System.AddMuzzleFlash(component);
        }
    }

    TestScene m_Scene;
    engine::RenderSystem m_System;
};

} // namespace tests
