#include "gui/GuiComponents.h"

#include "gui/diagnostics/LogModule.h"
#include "gui/presets/Colors.h"
#include "gui/presets/Gradients.h"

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
    engine::RegisterDataAsset<DataPresets::Colors>(resources);
    engine::RegisterDataAsset<DataPresets::Gradients>(resources);
}

} // namespace zentu
