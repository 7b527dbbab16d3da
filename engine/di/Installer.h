#pragma once

#include "engine/base/TypeInfo.h"
#include "engine/object/Component.h"

namespace engine
{

class Container;

/// A component that fills its context's container before any component of that context is injected.
/// SceneContexts runs every installer of a scene, in walk order, once the scene has been built; all of them run
/// before the first injection, so their order does not matter to what they bind.
class Installer : public Component
{
    ENGINE_TYPE(Installer)

public:
    // Adds this installer's bindings; runs once, when its context is made.
    virtual void InstallBindings(Container& container) = 0;

    // Remembers the container, then runs InstallBindings with it.
    void Install(Container& container);
    // The container it installed into; null until then. Valid while its context lives, which for a scene is
    // until after this installer has been destroyed with it.
    [[nodiscard]] Container* GetContainer() const { return m_Container; }

protected:
    Installer() = default;

private:
    Container* m_Container = nullptr;
};

} // namespace engine
