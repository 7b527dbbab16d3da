/*
 * Makes the animation types known to content: the animator goes to the component registry, clips
 * and controllers to the resources, so content using both needs both calls.
 */
#include "engine/anim/AnimRegistration.h"

#include "engine/anim/AnimationClip.h"
#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/content/ComponentRegistry.h"
#include "engine/content/DataAsset.h"

namespace engine
{

void RegisterAnimComponents(ComponentRegistry& registry)
{
    registry.Register<Animator>();
}

void RegisterAnimAssets(Resources& resources)
{
    RegisterDataAsset<AnimationClip>(resources);
    RegisterDataAsset<AnimatorController>(resources);
}

} // namespace engine
