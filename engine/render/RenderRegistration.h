#pragma once

namespace engine
{

class ComponentRegistry;
class Resources;

// The render components content may name: Camera, Renderer, MeshRenderer, SkinnedMeshRenderer, TrailRenderer,
// ParticleSystem, MuzzleFlash.
void RegisterRenderComponents(ComponentRegistry& registry);
// The render assets content holds: Shader (Shaders/) and Material (Materials/) documents.
void RegisterRenderAssets(Resources& resources);

} // namespace engine
