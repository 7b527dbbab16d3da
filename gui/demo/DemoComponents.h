#pragma once

namespace engine
{
class ComponentRegistry;
}

namespace zentu
{

// The components of the demo scenes in content/Scenes/Demo/, which the game's own scenes never name.
void RegisterGuiDemoComponents(engine::ComponentRegistry& registry);

} // namespace zentu
