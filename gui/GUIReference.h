#pragma once

#include "gui/GUIMenu.h"
#include "gui/GUIWindow.h"

#include "engine/di/Container.h"
#include "engine/di/FactoryFamily.h"
#include "engine/di/InjectContext.h"
#include "engine/object/Handle.h"

#include <type_traits>

namespace zentu
{

// What the menu's installer hands every new GUIReference: the menu that makes a missing window, the scene's
// context and the injection it was made for.
struct GUIReferenceSeed
{
    engine::Handle<GUIMenu> menu;
    engine::Container* container = nullptr; // the menu's scene's context; valid while the menu lives
    engine::InjectContext context;
};

// A window of class T that any component of a menu scene can ask for by injection: it is found in the scene's
// context on first use or, when the scene has none, made from its "GUIReferences/" resource under the menu. Keep
// the reference and read Value each time the window is needed: a window that went is looked for (or made) again.
template <typename T>
class GUIReference final
{
    static_assert(std::is_base_of_v<GUIWindow, T>, "a GUI reference names a window class");

public:
    explicit GUIReference(GUIReferenceSeed seed)
        : m_GuiMenu(seed.menu)
        , m_Container(seed.container)
        , m_Context(seed.context)
    {
        m_Context.requestedType = engine::TypeIdOf<T>();
    }

    // The window; none when the scene has none and no resource makes one (logged at every read), or once its menu
    // has gone.
    [[nodiscard]] T* Value()
    {
        if (m_HasValue)
        {
            if (T* cached = m_Value.Get())
                return cached;
        }
        GUIMenu* menu = m_GuiMenu.Get();
        if (menu == nullptr || m_Container == nullptr)
            return nullptr;
        T* window = m_Container->TryResolve<T>();
        if (window == nullptr)
            window = menu->template GetGui<T>(*m_Container);
        m_Value = engine::Handle<T>(window);
        m_HasValue = window != nullptr;
        return window;
    }

private:
    bool m_HasValue = false;
    // Weak: a window destroyed after it was found reads as not found, never as a dangling pointer.
    engine::Handle<T> m_Value;
    engine::Handle<GUIMenu> m_GuiMenu;
    engine::Container* m_Container;
    engine::InjectContext m_Context; // the injection it was made for, asking for T
};

} // namespace zentu

template <>
struct engine::FactoryFamily<zentu::GUIReference>
{
    using Seed = zentu::GUIReferenceSeed;
};
