#pragma once

namespace engine
{
class ComponentRegistry;
class Resources;
} // namespace engine

namespace zentu
{

// Adds the account and progression managers to the types that scene and template files may name.
void RegisterProgressionComponents(engine::ComponentRegistry& registry);
// Lets resources read the game's configuration tables ("Configurations/<id>") as their table types, and the looks of
// heroes, items and cards (under "Definitions/") as their data assets.
void RegisterProgressionAssets(engine::Resources& resources);

} // namespace zentu
