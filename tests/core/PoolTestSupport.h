#pragma once

#include "core/BasicObjectPool.h"
#include "core/CoreComponents.h"
#include "core/IPooledObject.h"
#include "core/PooledObject.h"
#include "core/Scene.h"
#include "core/ZentuPool.h"
#include "tests/core/CoreTestWorld.h"
#include "tests/core/SkeletonTestTypes.h"
#include "tests/support/TempDir.h"

#include "engine/content/ComponentRegistry.h"
#include "engine/content/Resources.h"
#include "engine/content/Template.h"
#include "engine/content/TemplateLoader.h"
#include "engine/di/Binder.h"
#include "engine/di/Injector.h"
#include "engine/object/GameObject.h"
#include "engine/object/Scene.h"
#include "engine/object/SceneManager.h"
#include "engine/serial/FieldReadContext.h"
#include "engine/serial/FieldTable.h"
#include "engine/serial/Json.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tests
{

// A pooled shot that gives itself back, as the game's bullets do.
class Bullet final : public engine::Component, public zentu::IPooledObject
{
    ENGINE_TYPE(Bullet)

public:
    int damage = 1;

    static void DeclareFields(engine::FieldTable<Bullet>& fields) { fields.Add("damage", &Bullet::damage); }

    void SetPool(std::weak_ptr<zentu::BasicObjectPool> pool) override { m_Pool = std::move(pool); }

    // False when its pool has gone.
    bool GiveBack()
    {
        const std::shared_ptr<zentu::BasicObjectPool> pool = m_Pool.lock();
        if (pool == nullptr)
            return false;
        pool->Return(this);
        return true;
    }

private:
    std::weak_ptr<zentu::BasicObjectPool> m_Pool;
};

// A second pooled kind; its templates carry it second on their root.
class Shell final : public engine::Component
{
    ENGINE_TYPE(Shell)
};

// Nobody pools it.
class Unpooled final : public engine::Component
{
    ENGINE_TYPE(Unpooled)
};

// Needs its scene before anything else happens to it, as the game's aliens do; notes what happened in order.
class Alien final : public engine::Component
{
    ENGINE_TYPE(Alien)

public:
    std::vector<std::string> events;
    engine::Scene* injectedFrom = nullptr; // the engine scene of the root it was given

    void InjectDependencies(engine::Injector& injector) override
    {
        engine::Component::InjectDependencies(injector);
        injector.Call(*this, &Alien::Construct);
    }
    void OnCreated() override { events.emplace_back("OnCreated"); }
    void OnEnabled() override { events.emplace_back("OnEnabled"); }

private:
    void Construct(zentu::Scene& scene)
    {
        injectedFrom = scene.GetScene();
        events.emplace_back("Construct");
    }
};

// A fixed-size pool's object that notes what its pool told it.
class Crate final : public zentu::PooledObject
{
    ENGINE_TYPE(Crate)

public:
    std::vector<std::string> events;

    void OnCreatedInPool() override { events.emplace_back("OnCreatedInPool"); }
    void OnInstantiated() override { events.emplace_back("OnInstantiated"); }
    void OnReleased() override { events.emplace_back("OnReleased"); }
};

inline engine::ComponentRegistry PoolComponents()
{
    engine::ComponentRegistry components;
    zentu::RegisterCoreComponents(components);
    components.Register<Bullet>();
    components.Register<Shell>();
    components.Register<Unpooled>();
    components.Register<Alien>();
    components.Register<Crate>();
    return components;
}

// A content folder of its own with the pools' templates, written before anything reads it.
class PoolContent final
{
public:
    PoolContent()
    {
        WriteTemplate("Prefabs/Bullet",
                      R"({"name": "Bullet", "components": [{"type": "Bullet", "fields": {"damage": 7}}],
                                            "children": [{"name": "Trail"}]})");
        WriteTemplate("Prefabs/Tracer",
                      R"({"name": "Tracer", "components": [{"type": "Bullet", "fields": {"damage": 9}}]})");
        WriteTemplate("Prefabs/Shell", R"({"name": "Shell", "components": [{"type": "Unpooled"}, {"type": "Shell"}]})");
        WriteTemplate("Prefabs/Alien", R"({"name": "Alien", "components": [{"type": "Alien"}]})");
        WriteTemplate("Prefabs/Crate",
                      R"({"name": "Crate", "position": [5, 0, 0], "components": [{"type": "Crate"}]})");
    }

    [[nodiscard]] const std::filesystem::path& Root() const { return m_Dir.Path(); }
    void Write(std::string_view name, std::string_view content) const { m_Dir.WriteFile(name, content); }

private:
    void WriteTemplate(const std::string& path, const std::string& root) const
    {
        m_Dir.WriteFile(path + ".json", R"({"assetType": "Template", "root": )" + root + "}");
    }

    TempDir m_Dir;
};

// The core test world with resources over a PoolContent (bound in the project context, as the game binds its
// own), a core scene, and a game scene "GameScene" whose object "Pools" carries a ZentuPool.
class PoolWorld final
{
public:
    static constexpr const char* GameSceneName = "GameScene";

    // extraContent is written into the content folder before the resources index it.
    explicit PoolWorld(const std::function<void(const PoolContent&)>& extraContent = {})
        : m_Resources(WithContent(m_Content, extraContent))
    {
        engine::RegisterTemplateType(m_Resources, m_World.Scenes(), m_Components);
        m_World.Project().Bind<engine::Resources>().ToInstance(m_Resources);
        LoadCoreScene(m_World, [](CoreSceneParts&) {});
    }
    PoolWorld(const PoolWorld&) = delete;
    PoolWorld& operator=(const PoolWorld&) = delete;

    // Loads the game scene with a ZentuPool whose fields are read from an authored snippet (as a scene file
    // gives them), and whatever fill adds beside it.
    zentu::ZentuPool& LoadGameScene(std::string_view authoredFields,
                                    const std::function<void(engine::Scene&)>& fill = {})
    {
        zentu::ZentuPool* registry = nullptr;
        m_GameScene = &LoadSceneWithRoot(m_World, GameSceneName, [&](engine::Scene& scene) {
            registry = &scene.CreateObject("Pools").AddComponent<zentu::ZentuPool>();
            engine::FieldReadContext context("test pools", engine::FieldReadMode::Authored, &m_Resources);
            engine::FieldsOf<zentu::ZentuPool>().Read(*registry, engine::Json::parse(authoredFields), context);
            if (fill)
                fill(scene);
        });
        return *registry;
    }

    [[nodiscard]] std::shared_ptr<engine::Template> Load(std::string_view path)
    {
        return m_Resources.Load<engine::Template>(path);
    }
    // A pool of the template at path, made of the first T on its root.
    template <typename PoolKind, typename T>
    [[nodiscard]] std::unique_ptr<PoolKind> PoolOf(std::string_view path)
    {
        std::shared_ptr<engine::Template> templ = Load(path);
        EXPECT_NE(templ, nullptr) << std::string(path);
        T* component = templ != nullptr ? templ->Root()->GetComponent<T>() : nullptr;
        EXPECT_NE(component, nullptr) << std::string(path);
        return std::make_unique<PoolKind>(std::move(templ), *component);
    }

    [[nodiscard]] engine::Scene& GameScene() { return *m_GameScene; }
    [[nodiscard]] engine::GameObject& PoolsObject() { return GameScene().Root(1); }
    [[nodiscard]] engine::Container* GameContext() { return m_World.ContextOf(GameScene()); }
    [[nodiscard]] CoreTestWorld& World() { return m_World; }
    [[nodiscard]] engine::Resources& GetResources() { return m_Resources; }
    [[nodiscard]] engine::ComponentRegistry& Components() { return m_Components; }
    void Step(int frames = 1) { m_World.Step(frames); }

private:
    static std::filesystem::path WithContent(const PoolContent& content,
                                             const std::function<void(const PoolContent&)>& extra)
    {
        if (extra)
            extra(content);
        return content.Root();
    }

    engine::ComponentRegistry m_Components = PoolComponents();
    PoolContent m_Content;
    engine::Resources m_Resources;
    CoreTestWorld m_World;
    engine::Scene* m_GameScene = nullptr;
};

// "Bullet 1", "Bullet 2 (active)": the objects under parent in sibling order, with their activity.
inline std::vector<std::string> ChildrenOf(const engine::GameObject& parent)
{
    std::vector<std::string> names;
    for (std::size_t i = 0; i < parent.ChildCount(); ++i)
    {
        const engine::GameObject& child = parent.Child(i);
        names.push_back(child.Name() + (child.ActiveSelf() ? " (active)" : ""));
    }
    return names;
}

} // namespace tests
