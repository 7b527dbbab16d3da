#pragma once

#include "engine/base/TypeInfo.h"
#include "engine/di/Installer.h"

namespace zentu
{

// Fills the project-wide context, which every scene's context reaches through its parents: the Core (and with it
// the event hub) and the scene loader on the project object, bound as single instances. Runs once, before the
// core scene loads.
class CoreProjectInstaller final : public engine::Installer
{
    ENGINE_TYPE(CoreProjectInstaller)

public:
    void InstallBindings(engine::Container& container) override;
};

} // namespace zentu
