#pragma once

#include "engine/base/TypeInfo.h"
#include "engine/di/Installer.h"

namespace zentu
{

// The core scene's installer of the core manager beside it, with the modules and the configuration assets.
class GameManagerInstaller final : public engine::Installer
{
    ENGINE_TYPE(GameManagerInstaller)

public:
    void InstallBindings(engine::Container& container) override;
};

} // namespace zentu
