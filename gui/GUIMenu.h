#pragma once

#include "engine/base/TypeInfo.h"
#include "engine/object/Component.h"
#include "engine/object/Handle.h"

#include <memory>
#include <string_view>
#include <vector>

namespace engine
{
class Container;
class Injector;
class Resources;
class SpriteAtlas;
template <typename T>
class FieldTable;
} // namespace engine

namespace zentu
{

class GUIModule;
class GUIWindow;

// The root of a scene's interface: its direct children are the scene's windows, each bound in the scene's
// context under its own class by the menu's installer. A window the scene lacks is made on demand from its
// "GUIReferences/" resource, under the menu, and bound. At its start the menu shows its first active screen and
// puts its active dialogs on the GUI module's stack. Kinds (the system menu, the main menu, the in-game menu)
// call the base first in every override.
class GUIMenu : public engine::Component
{
    ENGINE_TYPE(GUIMenu)

public:
    // Set in the scene: the atlases the menu's windows draw from, let go of when the menu goes.
    std::vector<std::shared_ptr<engine::SpriteAtlas>> m_UsedSpritesFromAtlases;

    static void DeclareFields(engine::FieldTable<GUIMenu>& fields);
    void InjectDependencies(engine::Injector& injector) override;

    void OnStart() override;
    void OnDestroyed() override;

    // Keeps the container and binds every direct child that carries a window under the window's class, in
    // sibling order. Run by the menu's installer before anything in the scene is injected.
    void InstallBindings(engine::Container& container);

    // The first of the menu's own windows of exactly that class, else one made from its resource with the menu's
    // container; none when there is no resource ("Cant find <type> in resources").
    [[nodiscard]] GUIWindow* GetWindow(engine::TypeId type, std::string_view typeName);
    // A window of class T made from its resource through container, under the menu, placed among its siblings and
    // bound in container; none when there is no resource. Does not look among the menu's own windows.
    template <typename T>
    [[nodiscard]] T* GetGui(engine::Container& container)
    {
        return dynamic_cast<T*>(CreateWindow(engine::TypeIdOf<T>(), T::StaticTypeName, container));
    }

    // The menu's own windows, in sibling order as they were when it was installed.
    [[nodiscard]] std::vector<GUIWindow*> Windows() const;

protected:
    [[nodiscard]] GUIModule* GuiModule() const { return m_GuiModule.Get(); }

private:
    void Construct(GUIModule& module, engine::Resources& resources);
    [[nodiscard]] GUIWindow* CreateWindow(engine::TypeId type, std::string_view typeName,
                                          engine::Container& container);

    engine::Handle<GUIModule> m_GuiModule; // a core-scene module
    engine::Resources* m_Resources = nullptr; // injected; outlives every scene
    std::vector<engine::Handle<GUIWindow>> m_Windows;
    engine::Container* m_Container = nullptr; // the scene's context, which outlives its objects
};

} // namespace zentu
