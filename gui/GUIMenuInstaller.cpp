#include "gui/GUIMenuInstaller.h"

#include "gui/GUIMenu.h"
#include "gui/pools/GuiPool.h"

#include "engine/base/Log.h"
#include "engine/di/Binder.h"
#include "engine/di/Container.h"
#include "engine/object/GameObject.h"
#include "engine/object/Scene.h"
#include "engine/serial/FieldTable.h"

namespace zentu
{

void GUIMenuInstaller::DeclareFields(engine::FieldTable<GUIMenuInstaller>& fields)
{
    fields.Add("guiPool", &GUIMenuInstaller::guiPool);
}

void GUIMenuInstaller::InstallBindings(engine::Container& container)
{
    ENGINE_LOG("Installing menu bindings");
    GUIMenu* menu = Owner().GetComponent<GUIMenu>();
    m_Menu = engine::Handle<GUIMenu>(menu);
    if (menu == nullptr)
    {
        ENGINE_LOG_ERROR("GUIMenuInstaller on '", Owner().Name(), "' has no GUIMenu beside it: nothing is bound");
        return;
    }
    menu->InstallBindings(container);
    // By value, not through this installer: the factory stays with the context, which may outlive it.
    container.BindFamily<GUIReference>(
        [menuHandle = m_Menu, into = &container](const engine::InjectContext& context) {
            return GUIReferenceSeed{menuHandle, into, context};
        });
    container.Bind<GUIMenu>().ToInstance(*menu);
    if (GuiPool* pool = guiPool.Get())
        container.Bind<GuiPool>().ToInstance(*pool);
}

GUIReferenceSeed GUIMenuInstaller::CreateGuiReference(const engine::InjectContext& context) const
{
    return GUIReferenceSeed{m_Menu, GetContainer(), context};
}

void GUIMenuInstaller::OnDestroyed()
{
    ENGINE_LOG("Destroying menu bindings");
    // A scene that unloads has its context emptied once all of its objects have gone, since windows still read
    // what it made during their own teardown.
    const engine::Scene* scene = GetScene();
    if (scene != nullptr && scene->GetState() == engine::Scene::State::Unloading)
        return;
    if (engine::Container* container = GetContainer())
    {
        container->ClearCache();
        container->UnbindAll();
    }
}

} // namespace zentu
