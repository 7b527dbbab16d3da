#include "gui/GuiComponents.h"

#include "gui/diagnostics/LogModule.h"

#include "engine/content/ComponentRegistry.h"
#include "engine/content/DataAsset.h"

namespace zentu
{

void RegisterGuiComponents(engine::ComponentRegistry& registry)
{
    registry.Register<LogModule>();
}

void RegisterGuiAssets(engine::Resources& resources)
{
    (void)resources;
}

} // namespace zentu
