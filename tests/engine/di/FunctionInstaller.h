#pragma once

#include "engine/di/Installer.h"

#include <functional>
#include <utility>

namespace tests
{

// An installer that runs whatever bindings the test hands it.
class FunctionInstaller final : public engine::Installer
{
    ENGINE_TYPE(FunctionInstaller)

public:
    explicit FunctionInstaller(std::function<void(engine::Container&)> install)
        : m_Install(std::move(install))
    {
    }
    void InstallBindings(engine::Container& container) override { m_Install(container); }

private:
    std::function<void(engine::Container&)> m_Install;
};

} // namespace tests
