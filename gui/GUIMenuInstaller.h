#pragma once

#include "gui/GUIReference.h"

#include "engine/base/TypeInfo.h"
#include "engine/di/Installer.h"
#include "engine/object/Handle.h"

namespace engine
{
template <typename T>
class FieldTable;
}

namespace zentu
{

class GUIMenu;
class GuiPool;

// Ties a menu scene's windows to its context, beside the menu on the menu root: binds every window of the menu
// under its class, the menu, the menu's GuiPool, and the GUIReference family, so every injection of a
// GUIReference<T> gets a reference of its own. When it goes, the context lets go of all of it.
class GUIMenuInstaller final : public engine::Installer
{
    ENGINE_TYPE(GUIMenuInstaller)

public:
    engine::Handle<GuiPool> guiPool; // set in the scene

    static void DeclareFields(engine::FieldTable<GUIMenuInstaller>& fields);

    void InstallBindings(engine::Container& container) override;
    void OnDestroyed() override;

    // A new reference to a window of the class the context asks for, over the menu and this installer's context.
    [[nodiscard]] GUIReferenceSeed CreateGuiReference(const engine::InjectContext& context) const;

private:
    engine::Handle<GUIMenu> m_Menu;
};

} // namespace zentu
