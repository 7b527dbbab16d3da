#pragma once

namespace engine
{
class ComponentRegistry;
}

namespace zentu
{

// Adds the application skeleton's components to the types that scene and template files may name.
void RegisterCoreComponents(engine::ComponentRegistry& registry);

} // namespace zentu
