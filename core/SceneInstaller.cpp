#include "core/SceneInstaller.h"

#include "core/GameManager.h"
#include "core/Scene.h"

#include "engine/base/Log.h"
#include "engine/di/Binder.h"
#include "engine/di/Container.h"
#include "engine/object/GameObject.h"
#include "engine/object/Scene.h"

namespace zentu
{

void SceneInstaller::InstallBindings(engine::Container& container)
{
    Scene* root = Owner().GetComponent<Scene>();
    if (root == nullptr)
    {
        ENGINE_LOG_ERROR("SceneInstaller on '", Owner().Name(), "' has no Scene beside it: the scene has no root");
        return;
    }
    container.Bind<Scene>().ToInstance(*root);
    for (engine::GameObject* object : Owner().GetScene()->Roots())
        BindManagers(*object, container);
    root->installer = engine::Handle<SceneInstaller>(*this);
}

void SceneInstaller::OnDestroyed()
{
    // When the whole scene unloads, its context is emptied once every object of the scene has gone: what the
    // context made must outlive the objects that still hold it in their own teardown.
    const engine::Scene* scene = GetScene();
    if (scene != nullptr && scene->GetState() == engine::Scene::State::Unloading)
        return;
    if (engine::Container* container = GetContainer())
    {
        container->ClearCache();
        container->UnbindAll();
    }
}

void SceneInstaller::BindManagers(engine::GameObject& object, engine::Container& container)
{
    // The scene is not live yet while its installers run, so what counts is each object's own flag on the way
    // down from its root.
    if (!object.ActiveSelf())
        return;
    for (std::size_t i = 0; i < object.ComponentCount(); ++i)
    {
        if (auto* manager = dynamic_cast<GameManager*>(&object.ComponentAt(i)))
            container.BindByRuntimeType(*manager);
    }
    for (std::size_t i = 0; i < object.ChildCount(); ++i)
        BindManagers(object.Child(i), container);
}

} // namespace zentu
