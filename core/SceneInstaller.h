#pragma once

#include "engine/base/TypeInfo.h"
#include "engine/di/Installer.h"

namespace engine
{
class GameObject;
}

namespace zentu
{

// The installer of every scene, beside its Scene root: binds the root and every scene manager found on the
// scene's active objects under its concrete type. When it is destroyed, the scene's context lets go of everything
// it made and bound (for an unloading scene, once the whole scene has gone).
class SceneInstaller final : public engine::Installer
{
    ENGINE_TYPE(SceneInstaller)

public:
    void InstallBindings(engine::Container& container) override;
    void OnDestroyed() override;

private:
    static void BindManagers(engine::GameObject& object, engine::Container& container);
};

} // namespace zentu
