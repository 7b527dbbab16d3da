#pragma once

#include <cstddef>

namespace engine
{

class ComponentRegistry;
class Resources;
class SceneManager;

// Lets resources read "Scene" files (see SceneFile) and registers every one found under "Scenes/" in the content
// index with scenes, by the last segment of its path ("Scenes/Levels/zentuLevelStreets" loads as
// "zentuLevelStreets"), beside the scenes registered in code. A name that is registered already, or that a second
// file uses too, keeps its first registration (a warning names the file left out). Returns how many it
// registered.
// Loading such a scene reads its file and builds its objects in one step through the same reader as templates;
// nested templates need the "Template" type registered (RegisterTemplateType). A file that cannot be loaded fails
// the scene's load. resources and registry must outlive the registrations, that is, the world.
std::size_t RegisterContentScenes(SceneManager& scenes, Resources& resources, const ComponentRegistry& registry);

} // namespace engine
