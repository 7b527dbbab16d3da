#pragma once

#include "engine/tween/Tween.h"

#include <string>

namespace engine
{

class Renderer;
class Tweens;

// Tweens of a renderer's own material (Renderer::GetMaterial: its copy, so the other renderers of the shared asset
// keep their look). Their target is the renderer, so they end with it. A renderer without materials reads 0 and
// takes nothing.

// A float property ("intensity", "_Cutoff").
Tween TweenMaterialFloat(Tweens& tweens, Renderer& renderer, std::string property, float end, float duration);
// The alpha of a colour property alone: each step writes the colour's red, green and blue as they are then.
Tween TweenMaterialAlpha(Tweens& tweens, Renderer& renderer, std::string property, float endAlpha, float duration);

} // namespace engine
