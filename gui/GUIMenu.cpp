/*
 * Collects the windows a scene places directly under the menu, and makes others on demand from
 * resources. The installer runs InstallBindings first, which fills m_Windows and keeps the
 * container; injection then supplies the GUI module and the resources, and OnStart reports the
 * windows that are already active to the module. GetWindow searches m_Windows by exact class and
 * falls back on CreateWindow, which instantiates a template, checks its root and binds the result.
 * Windows are held by handle, so each use checks that the window is still there.
 */
#include "gui/GUIMenu.h"

#include "gui/GUIDialog.h"
#include "gui/GUIModule.h"
#include "gui/GUIResource.h"
#include "gui/GUIScreen.h"
#include "gui/GUIWindow.h"

#include "engine/base/Log.h"
#include "engine/content/Instantiate.h"
#include "engine/content/Resources.h"
#include "engine/content/SpriteAtlas.h"
#include "engine/content/Template.h"
#include "engine/di/Container.h"
#include "engine/di/Injector.h"
#include "engine/object/GameObject.h"
#include "engine/serial/FieldTable.h"

#include <cstddef>
#include <string>

namespace zentu
{

namespace
{

// The component of exactly that class on the object; none when there is none.
[[nodiscard]] GUIWindow* WindowOfExactly(const engine::GameObject& object, engine::TypeId type)
{
    for (std::size_t i = 0; i < object.ComponentCount(); ++i)
    {
        auto* window = dynamic_cast<GUIWindow*>(&object.ComponentAt(i));
        // The type ids must be equal, so a class derived from the requested one is passed over.
        // CreateWindow binds by runtime class, and a derived window would end up bound under a
        // class other than the one asked for.
        if (window != nullptr && window->GetTypeId() == type)
            return window;
    }
    return nullptr;
}

} // namespace

void GUIMenu::DeclareFields(engine::FieldTable<GUIMenu>& fields)
{
    fields.Add("m_UsedSpritesFromAtlases", &GUIMenu::m_UsedSpritesFromAtlases);
}

void GUIMenu::InjectDependencies(engine::Injector& injector)
{
    engine::Component::InjectDependencies(injector);
    injector.Call(*this, &GUIMenu::Construct);
}

void GUIMenu::Construct(GUIModule& module, engine::Resources& resources)
{
    m_GuiModule = engine::Handle<GUIModule>(module);
    m_Resources = &resources;
}

void GUIMenu::InstallBindings(engine::Container& container)
{
    m_Container = &container;
    // Emptied first, so that a second install does not list a window twice.
    m_Windows.clear();
    for (std::size_t i = 0; i < Owner().ChildCount(); ++i)
    {
        GUIWindow* window = Owner().Child(i).GetComponent<GUIWindow>();
        if (window == nullptr)
            continue;
        container.BindByRuntimeType(*window);
        m_Windows.emplace_back(*window);
    }
}

void GUIMenu::OnStart()
{
    GUIModule* module = GuiModule();
    if (module == nullptr)
        return;
    bool screenShown = false;
    for (const engine::Handle<GUIWindow>& entry : m_Windows)
    {
        GUIWindow* window = entry.Get();
        if (window == nullptr || !window->Owner().ActiveInHierarchy())
            continue;
        // Only the first active screen reaches ShowScreen; a further one fails this test and the
        // dialog cast below, and is left as it is.
        if (auto* screen = dynamic_cast<GUIScreen*>(window); screen != nullptr && !screenShown)
        {
            screenShown = true;
            module->ShowScreen(*screen);
        }
        else if (auto* dialog = dynamic_cast<GUIDialog*>(window))
        {
            // ShowScreen may just have taken the module out of its idle state, in which ShowDialog
            // would refuse. AddShownDialog needs no state change.
            module->AddShownDialog(*dialog);
        }
    }
}

void GUIMenu::OnDestroyed()
{
    // The atlases' textures go once nothing else holds them.
    m_UsedSpritesFromAtlases.clear();
}

GUIWindow* GUIMenu::GetWindow(engine::TypeId type, std::string_view typeName)
{
    for (const engine::Handle<GUIWindow>& entry : m_Windows)
    {
        GUIWindow* window = entry.Get();
        if (window != nullptr && window->GetTypeId() == type)
            return window;
    }
    if (m_Container == nullptr)
    {
        ENGINE_LOG_ERROR("Cant find ", typeName, " in resources: the menu '", Owner().Name(), "' was never installed");
        return nullptr;
    }
    // The new window is not added to m_Windows, so the caller has to keep it; GUIModule does so
    // for widgets in m_InstancedWidgets.
    return CreateWindow(type, typeName, *m_Container);
}

GUIWindow* GUIMenu::CreateWindow(engine::TypeId type, std::string_view typeName, engine::Container& container)
{
    const std::string path = GUIResource::GetPath(typeName);
    std::shared_ptr<GUIResource> resource;
    if (m_Resources != nullptr && m_Resources->Exists(path))
        resource = m_Resources->Load<GUIResource>(path);
    // A missing path, a failed load and a resource without a template all end here.
    if (resource == nullptr || resource->reference == nullptr)
    {
        ENGINE_LOG_ERROR("Cant find ", typeName, " in resources");
        return nullptr;
    }
    engine::InstanceOptions options;
    options.context = &container;
    engine::GameObject* made = engine::Instantiate(*resource->reference, Owner(), options);
    if (made == nullptr)
        return nullptr;
    GUIWindow* window = WindowOfExactly(*made, type);
    if (window == nullptr)
    {
        ENGINE_LOG_ERROR("Cant find ", typeName, " in resources: the template of '", path, "' has no ", typeName,
                         " on its root");
        // The instance already sits under the menu, so it is destroyed rather than left there
        // unbound.
        made->Destroy();
        return nullptr;
    }
    window->SetAsCorrectSibling();
    container.BindByRuntimeType(*window);
    return window;
}

std::vector<GUIWindow*> GUIMenu::Windows() const
{
    std::vector<GUIWindow*> windows;
    for (const engine::Handle<GUIWindow>& entry : m_Windows)
    {
        if (GUIWindow* window = entry.Get())
            windows.push_back(window);
    }
    return windows;
}

} // namespace zentu
