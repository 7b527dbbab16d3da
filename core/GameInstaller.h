#pragma once

#include "engine/base/TypeInfo.h"
#include "engine/di/Installer.h"

namespace zentu
{

// The core scene's installer of the game's hook: a ZentuCoreManager made on this object when first resolved.
class GameInstaller final : public engine::Installer
{
    ENGINE_TYPE(GameInstaller)

public:
    void InstallBindings(engine::Container& container) override;
};

} // namespace zentu
