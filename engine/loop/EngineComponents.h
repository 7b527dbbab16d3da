#pragma once

namespace engine
{

class ComponentRegistry;

// Lets scene and template files name every component type the engine itself defines, so that reading a file and
// copying a tree (Clone) keep them: the render, audio, animation, dependency-injection, physics and navigation
// components. A new engine component type is added here; a test checks that none is missing.
void RegisterEngineComponents(ComponentRegistry& registry);

} // namespace engine
