#pragma once

namespace engine
{
class ComponentRegistry;
class Resources;
} // namespace engine

namespace zentu
{

// Adds the GUI layer's components (the GUI module, menus, windows, animators, pools, self-translating labels, the
// diagnostics modules, the tracked button, the layouts and the safe-area and image helpers) to the types that scene
// and template files may name.
void RegisterGuiComponents(engine::ComponentRegistry& registry);
// Lets resources read the GUI layer's data assets (the colour and gradient presets, window resources and widget
// looks).
void RegisterGuiAssets(engine::Resources& resources);

} // namespace zentu
