#pragma once

namespace engine
{

class ComponentRegistry;
class Resources;

// The animation components content may name: Animator.
void RegisterAnimComponents(ComponentRegistry& registry);
// The animation assets: AnimatorController and AnimationClip documents.
void RegisterAnimAssets(Resources& resources);

} // namespace engine
