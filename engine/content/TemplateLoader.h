#pragma once

namespace engine
{

class ComponentRegistry;
class Resources;
class SceneManager;

// Lets resources read "Template" files:
//   {"assetType": "Template", "labels": ["Weapons"], "root": <object entry, see TemplateReader>}
// Each template's tree goes into the holder scene of scenes, where it stays inactive until the template is
// released. The registry must outlive resources' use of it; the SceneManager need not: once it is gone, loading
// a template fails with an error instead of building into a freed world. Main thread only.
void RegisterTemplateType(Resources& resources, SceneManager& scenes, const ComponentRegistry& registry);

} // namespace engine
