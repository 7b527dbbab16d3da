#pragma once

namespace engine
{

class ComponentRegistry;

// Lets scene and template files name the dependency-injection components: ObjectContext and ParentSceneContext.
void RegisterContextComponents(ComponentRegistry& registry);

} // namespace engine
