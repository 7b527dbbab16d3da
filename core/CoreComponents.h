#pragma once

namespace engine
{
class ComponentRegistry;
class Resources;
} // namespace engine

namespace zentu
{

// Adds the application skeleton's components to the types that scene and template files may name.
void RegisterCoreComponents(engine::ComponentRegistry& registry);
// Lets resources read the application skeleton's data assets (the configuration index).
void RegisterCoreAssets(engine::Resources& resources);

} // namespace zentu
