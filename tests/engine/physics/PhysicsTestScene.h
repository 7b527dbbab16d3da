#pragma once

#include "engine/object/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/physics/PhysicsWorld.h"
#include "tests/support/TestScene.h"

#include <memory>
#include <string>

namespace tests
{

// A headless test scene (a runtime as the game makes one, with the real physics in its world's slot), and builders
// for the usual bodies. Each
// builder fills its components before their object is active, as a template's copy is filled, so the physics
// meets them as they are meant.
class PhysicsTestScene
{
public:
    PhysicsTestScene()
        : m_Physics(m_Scene.GetWorld().System<engine::PhysicsWorld>())
    {
    }

    [[nodiscard]] engine::PhysicsWorld& Physics() { return *m_Physics; }
    [[nodiscard]] TestScene& Scene() { return m_Scene; }

    // A fixed box (no body) whose centre is at position.
    engine::Collider& Box(std::string name, const engine::Vector3& position, const engine::Vector3& size, int layer = 0)
    {
        engine::GameObject& object = Inactive(std::move(name), position, layer);
        auto& collider = object.AddComponent<engine::Collider>();
        collider.shape = engine::ColliderShape::Box;
        collider.size = size;
        object.SetActive(true);
        return collider;
    }

    engine::Collider& Sphere(std::string name, const engine::Vector3& position, float radius, int layer = 0)
    {
        engine::GameObject& object = Inactive(std::move(name), position, layer);
        auto& collider = object.AddComponent<engine::Collider>();
        collider.shape = engine::ColliderShape::Sphere;
        collider.radius = radius;
        object.SetActive(true);
        return collider;
    }

    // The ground: a 40 x 1 x 40 box whose top is at height 0.
    engine::Collider& Ground(int layer = 0) { return Box("Ground", {0.0f, -0.5f, 0.0f}, {40.0f, 1.0f, 40.0f}, layer); }

    // A dynamic body with one collider of the shape on its object.
    engine::PhysicsBody& Body(std::string name, engine::ColliderShape shape, const engine::Vector3& position,
                              float mass = 1.0f, int layer = 0)
    {
        engine::GameObject& object = Inactive(std::move(name), position, layer);
        auto& collider = object.AddComponent<engine::Collider>();
        collider.shape = shape;
        collider.size = engine::Vector3(1.0f);
        collider.radius = 0.5f;
        collider.height = 2.0f;
        auto& body = object.AddComponent<engine::PhysicsBody>();
        body.SetMass(mass);
        object.SetActive(true);
        return body;
    }

    // Fixed steps of the physics alone, of the default fixed delta.
    void StepPhysics(int steps = 1)
    {
        for (int i = 0; i < steps; ++i)
            m_Physics->Step(engine::Time::BaseFixedStep);
    }

    // A new root object, not active yet, for the caller to fill and then activate.
    engine::GameObject& Inactive(std::string name, const engine::Vector3& position, int layer = 0)
    {
        engine::GameObject& object = m_Scene.Spawn(std::move(name));
        object.SetActive(false);
        object.SetLayer(layer);
        object.GetTransform().SetPosition(position);
        return object;
    }

private:
    TestScene m_Scene;
    engine::PhysicsWorld* m_Physics;
};

} // namespace tests
