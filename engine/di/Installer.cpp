/*
 * Stores the container first, so GetContainer already answers while InstallBindings runs.
 */
#include "engine/di/Installer.h"

#include "engine/di/Container.h"

namespace engine
{

void Installer::Install(Container& container)
{
    m_Container = &container;
    InstallBindings(container);
}

} // namespace engine
