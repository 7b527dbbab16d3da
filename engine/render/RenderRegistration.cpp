/*
 * Tells the component registry and the content resources which render types exist, one call per
 * type, so a new type is added by its own line in the matching function. Neither function keeps
 * state of its own.
 */
#include "engine/render/RenderRegistration.h"

#include "engine/content/ComponentRegistry.h"
#include "engine/content/DataAsset.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/MuzzleFlash.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Shader.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/render/TrailRenderer.h"

namespace engine
{

void RegisterRenderComponents(ComponentRegistry& registry)
{
    registry.Register<Camera>();
    registry.Register<Light>();
    registry.Register<Renderer>();
    registry.Register<MeshRenderer>();
    registry.Register<SkinnedMeshRenderer>();
    registry.Register<TrailRenderer>();
    registry.Register<ParticleSystem>();
    registry.Register<MuzzleFlash>();
}

void RegisterRenderAssets(Resources& resources)
{
    // Shader is the type that RenderSystem::FindShader loads from these same resources.
    RegisterDataAsset<Shader>(resources);
    RegisterDataAsset<Material>(resources);
}

} // namespace engine
