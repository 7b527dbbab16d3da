#include "engine/di/SceneContexts.h"

#include "engine/base/Log.h"
#include "engine/di/Container.h"
#include "engine/di/Installer.h"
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

std::vector<Handle<Component>> ComponentsOf(const Scene& scene)
{
    std::vector<Handle<Component>> components;
    for (std::size_t i = 0; i < scene.RootCount(); ++i)
        detail::CollectComponents(scene.Root(i), components);
    return components;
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
    const auto core = std::find_if(m_Contexts.begin(), m_Contexts.end(), [this](const SceneContext& entry) {
        return entry.scene->Name() == m_CoreSceneName;
    });
    return core != m_Contexts.end() ? *core->context : *m_Project;
}

void SceneContexts::OnSceneBuilt(Scene& scene)
{
    m_Contexts.push_back({&scene, std::make_unique<Container>(scene.Name(), &ParentFor(scene))});
    Container& container = *m_Contexts.back().context;
    RunInstallers(scene, container);
    // Walked again: installers may have added components, which are injected like the others.
    container.InjectEach(ComponentsOf(scene));
}

void SceneContexts::RunInstallers(Scene& scene, Container& container)
{
    for (const Handle<Component>& handle : ComponentsOf(scene))
    {
        auto* installer = dynamic_cast<Installer*>(handle.Get());
        if (installer == nullptr)
            continue;
        try
        {
            installer->Install(container);
        }
        catch (const std::exception& exception)
        {
            ENGINE_LOG_EXCEPTION(exception, "Installer ", installer->TypeName(), " on '", installer->Owner().Name(),
                                 "' failed in scene '", scene.Name(), "'");
        }
        catch (...)
        {
            ENGINE_LOG_ERROR("Installer ", installer->TypeName(), " on '", installer->Owner().Name(),
                             "' threw something that is not an exception in scene '", scene.Name(), "'");
        }
    }
}

void SceneContexts::OnSceneUnloaded(Scene& scene)
{
    const auto found = std::find_if(m_Contexts.begin(), m_Contexts.end(),
                                    [&scene](const SceneContext& entry) { return entry.scene == &scene; });
    if (found == m_Contexts.end())
        return;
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
