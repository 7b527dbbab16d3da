#include "gui/GuiComponents.h"

#include "gui/diagnostics/GUIEventButtonClick.h"
#include "gui/diagnostics/GUIEventTrackingModule.h"
#include "gui/diagnostics/LogModule.h"
#include "gui/diagnostics/counters/DeviceCounter.h"
#include "gui/diagnostics/counters/FPSCounter.h"
#include "gui/diagnostics/counters/FPSModule.h"
#include "gui/diagnostics/counters/MemoryCounter.h"
#include "gui/layout/GUICustomImageStretch.h"
#include "gui/layout/GUIGrid.h"
#include "gui/layout/GUISafeAreaAnchor.h"
#include "gui/layout/GUITable.h"
#include "gui/layout/ImageFillAngleEnds.h"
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
    registry.Register<GUIGrid>();
    registry.Register<GUITable>();
    registry.Register<GUISafeAreaAnchor>();
    registry.Register<ImageFillAngleEnds>();
    registry.Register<GUICustomImageStretch>();
    registry.Register<FPSModule>();
    registry.Register<FPSCounter>();
    registry.Register<MemoryCounter>();
    registry.Register<DeviceCounter>();
}

void RegisterGuiAssets(engine::Resources& resources)
{
    engine::RegisterDataAsset<DataPresets::Colors>(resources);
    engine::RegisterDataAsset<DataPresets::Gradients>(resources);
}

} // namespace zentu
