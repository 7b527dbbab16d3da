/*
 * Makes the GUI layer's classes known to the engine in two separate steps: component classes go to
 * the component registry, data asset classes to the resources. Each statement passes a class as a
 * template argument and no object, so the headers of the listed classes are included here.
 */
#include "gui/GuiComponents.h"

#include "gui/GUIDialog.h"
#include "gui/GUIMenu.h"
#include "gui/GUIMenuInstaller.h"
#include "gui/GUIModule.h"
#include "gui/GUIOverlay.h"
#include "gui/GUIResource.h"
#include "gui/GUIScreen.h"
#include "gui/GUIWidget.h"
#include "gui/Localize.h"
#include "gui/WidgetLook.h"
#include "gui/animators/GUIAnimatorClipAnim.h"
#include "gui/animators/GUIAnimatorFade.h"
#include "gui/animators/GUIAnimatorNone.h"
#include "gui/buttons/ButtonColor.h"
#include "gui/buttons/ButtonPopUp.h"
#include "gui/buttons/ButtonScale.h"
#include "gui/diagnostics/GUIEventButtonClick.h"
#include "gui/diagnostics/GUIEventTrackingModule.h"
#include "gui/diagnostics/LogModule.h"
#include "gui/diagnostics/counters/DeviceCounter.h"
#include "gui/diagnostics/counters/FPSCounter.h"
#include "gui/diagnostics/counters/FPSModule.h"
#include "gui/diagnostics/counters/MemoryCounter.h"
#include "gui/diagnostics/viewers/GUILogDisplay.h"
#include "gui/diagnostics/viewers/GUILogDisplayOnGUI.h"
#include "gui/diagnostics/viewers/GUILogRecord.h"
#include "gui/diagnostics/viewers/LogFilterToggle.h"
#include "gui/layout/GUICustomImageStretch.h"
#include "gui/layout/GUIGrid.h"
#include "gui/layout/GUIPooledGrid.h"
#include "gui/layout/GUIPooledGridSlow.h"
#include "gui/layout/GUIPooledTable.h"
#include "gui/layout/GUISafeAreaAnchor.h"
#include "gui/layout/GUITable.h"
#include "gui/layout/ImageFillAngleEnds.h"
#include "gui/pools/GuiPool.h"
#include "gui/presets/Colors.h"
#include "gui/presets/Gradients.h"
#include "gui/system/ConfirmDialog.h"
#include "gui/system/LoadingOverlay.h"
#include "gui/system/SeamlessLoadingOverlay.h"
#include "gui/system/SystemMenu.h"

#include "engine/content/ComponentRegistry.h"
#include "engine/content/DataAsset.h"

namespace zentu
{

// A new GUI component class needs its header above and its own line here; one that is a data asset
// goes in the function below instead.
void RegisterGuiComponents(engine::ComponentRegistry& registry)
{
    registry.Register<LogModule>();
    registry.Register<GUIEventTrackingModule>();
    registry.Register<GUIEventButtonClick>();
    registry.Register<GUIGrid>();
    registry.Register<GUITable>();
    registry.Register<GUIPooledTable>();
    registry.Register<GUIPooledGrid>();
    registry.Register<GUIPooledGridSlow>();
    registry.Register<GUISafeAreaAnchor>();
    registry.Register<ImageFillAngleEnds>();
    registry.Register<GUICustomImageStretch>();
    registry.Register<FPSModule>();
    registry.Register<FPSCounter>();
    registry.Register<MemoryCounter>();
    registry.Register<DeviceCounter>();
    registry.Register<GUIModule>();
    registry.Register<GUIMenu>();
    registry.Register<GUIMenuInstaller>();
    registry.Register<GuiPool>();
    // The window kinds are registered themselves, beside the classes made for one purpose further
    // down. Their base GUIWindow is not in the list: its constructor is protected, so it exists
    // only as part of a kind.
    registry.Register<GUIScreen>();
    registry.Register<GUIDialog>();
    registry.Register<GUIWidget>();
    registry.Register<GUIOverlay>();
    registry.Register<ConfirmDialog>();
    registry.Register<SystemMenu>();
    registry.Register<LoadingOverlay>();
    registry.Register<SeamlessLoadingOverlay>();
    registry.Register<ButtonColor>();
    registry.Register<ButtonScale>();
    registry.Register<ButtonPopUp>();
    registry.Register<GUIAnimatorFade>();
    registry.Register<GUIAnimatorNone>();
    registry.Register<GUIAnimatorClipAnim>();
    // Declared in one of the headers above, though none of them carries its name.
    registry.Register<GUIAnimatorOnlyClipAnimation>();
    registry.Register<Localize>();
    registry.Register<GUILogDisplay>();
    registry.Register<GUILogDisplayOnGUI>();
    registry.Register<GUILogRecord>();
    registry.Register<LogFilterToggle>();
}

// Takes the resources and not the component registry, because these classes are data that
// components refer to, not parts of a game object.
void RegisterGuiAssets(engine::Resources& resources)
{
    engine::RegisterDataAsset<DataPresets::Colors>(resources);
    engine::RegisterDataAsset<DataPresets::Gradients>(resources);
    // GUIMenu reads these by the path that GUIResource::GetPath builds when a scene lacks a
    // window.
    engine::RegisterDataAsset<GUIResource>(resources);
    // The type behind GUIScreen's m_WidgetLook field, handed to the GUI module each time such a
    // screen is shown.
    engine::RegisterDataAsset<WidgetLook>(resources);
}

} // namespace zentu
