#include "engine/di/SceneContexts.h"

#include "engine/base/Log.h"
#include "engine/di/Binder.h"
#include "engine/di/Container.h"
#include "engine/di/Installer.h"
#include "engine/di/ObjectContext.h"
#include "engine/di/ParentSceneContext.h"
#include "engine/di/detail/CollectComponents.h"
#include "engine/object/GameObject.h"
#include "engine/object/Handle.h"
#include "engine/object/Scene.h"

#include <algorithm>
#include <exception>

namespace engine
{

namespace
{

// The scene's components outside object contexts, and its outermost object contexts, in walk order.
void ComponentsOf(const Scene& scene, std::vector<Handle<Component>>& components,
                  std::vector<Handle<ObjectContext>>& contexts)
{
    for (std::size_t i = 0; i < scene.RootCount(); ++i)
        detail::CollectContextComponents(scene.Root(i), components, contexts, false);
}

// The ParentSceneContext on one of the scene's root objects, if any.
const ParentSceneContext* ParentNamedBy(const Scene& scene)
{
    for (std::size_t i = 0; i < scene.RootCount(); ++i)
    {
        if (const auto* named = scene.Root(i).GetComponent<ParentSceneContext>())
            return named;
    }
    return nullptr;
}

} // namespace

SceneContexts::SceneContexts(SceneManager& scenes, Container& project, std::string coreSceneName)
    : m_Scenes(&scenes)
    , m_Project(&project)
    , m_CoreSceneName(std::move(coreSceneName))
{
    m_Scenes->AddListener(*this);
}

SceneContexts::~SceneContexts()
{
    m_Scenes->RemoveListener(*this);
    // Later scenes first: their singles may use those of the contexts they resolve through.
    while (!m_Contexts.empty())
        m_Contexts.pop_back();
}

Container& SceneContexts::ParentFor(const Scene& scene) const
{
    if (scene.Name() == m_CoreSceneName)
        return *m_Project;
    const auto contextOf = [this](std::string_view name) -> Container* {
        const auto found = std::find_if(m_Contexts.begin(), m_Contexts.end(),
                                        [name](const SceneContext& entry) { return entry.scene->Name() == name; });
        return found != m_Contexts.end() ? found->context.get() : nullptr;
    };
    Container* core = contextOf(m_CoreSceneName);
    Container& fallback = core != nullptr ? *core : *m_Project;
    const ParentSceneContext* named = ParentNamedBy(scene);
    if (named == nullptr || named->parentScene.empty())
        return fallback;
    if (Container* parent = named->parentScene != scene.Name() ? contextOf(named->parentScene) : nullptr)
        return *parent;
    ENGINE_LOG_ERROR("Scene '", scene.Name(), "' names '", named->parentScene,
                     "' as its parent context, but no such scene is loaded with a context; its context hangs below '",
                     fallback.Name(), "'");
    return fallback;
}

void SceneContexts::OnSceneBuilt(Scene& scene)
{
    m_Contexts.push_back({&scene, std::make_unique<Container>(scene.Name(), &ParentFor(scene))});
    Container& container = *m_Contexts.back().context;
    // What the scene's context makes (a pool's holder object, say) goes into the scene itself.
    container.Bind<Scene>().ToInstance(scene);
    std::vector<Handle<Component>> components;
    std::vector<Handle<ObjectContext>> objectContexts;
    ComponentsOf(scene, components, objectContexts);
    container.RunInstallers(components, Concat("scene '", scene.Name(), "'"));
    // Walked again: installers may have added components, which are injected like the others.
    components.clear();
    objectContexts.clear();
    ComponentsOf(scene, components, objectContexts);
    container.InjectEach(components);
    container.BuildObjectContexts(objectContexts);
    container.InitializeHooks();
}

void SceneContexts::OnSceneUnloaded(Scene& scene)
{
    const auto found = std::find_if(m_Contexts.begin(), m_Contexts.end(),
                                    [&scene](const SceneContext& entry) { return entry.scene == &scene; });
    if (found == m_Contexts.end())
        return;
    // Its disposables go first, then its singles, then its bindings (those it placed above it included).
    found->context->DisposeHooks();
    found->context->ClearCache();
    found->context->UnbindAll();
    m_Contexts.erase(found);
}

Container* SceneContexts::ContextOf(const Scene& scene) const
{
    const auto found = std::find_if(m_Contexts.begin(), m_Contexts.end(),
                                    [&scene](const SceneContext& entry) { return entry.scene == &scene; });
    return found != m_Contexts.end() ? found->context.get() : nullptr;
}

} // namespace engine
