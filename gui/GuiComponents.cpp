#include "gui/GuiComponents.h"

#include "gui/diagnostics/GUIEventButtonClick.h"
#include "gui/diagnostics/GUIEventTrackingModule.h"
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
    registry.Register<GUIEventTrackingModule>();
    registry.Register<GUIEventButtonClick>();
}

void RegisterGuiAssets(engine::Resources& resources)
{
    engine::RegisterDataAsset<DataPresets::Colors>(resources);
    engine::RegisterDataAsset<DataPresets::Gradients>(resources);
}

} // namespace zentu
