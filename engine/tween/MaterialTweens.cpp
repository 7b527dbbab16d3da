/*
 * Builds float tweens from a getter and a setter that both reach the material through the
 * renderer. Each lambda owns a copy of the property name, because it runs after the function has
 * returned.
 */
#include "engine/tween/MaterialTweens.h"

#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "engine/tween/Tweens.h"

#include <utility>

namespace engine
{

Tween TweenMaterialFloat(Tweens& tweens, Renderer& renderer, std::string property, float end, float duration)
{
    // The material is looked up at every step: the renderer may be given another one while the tween runs.
    Renderer* target = &renderer;
    // The captured pointer relies on the tween ending with its target, so the renderer has to be
    // passed as the target too.
    return tweens.To<float>(
        target,
        [target, property] {
            const Material* material = target->GetMaterial();
            // Without a material the start value reads 0; if one appears while the tween runs, the
            // setter writes to it from then on.
            return material != nullptr ? material->GetFloat(property) : 0.0f;
        },
        [target, property](float value) {
            if (Material* material = target->GetMaterial())
                material->SetFloat(property, value);
        },
        end, duration);
}

Tween TweenMaterialAlpha(Tweens& tweens, Renderer& renderer, std::string property, float endAlpha, float duration)
{
    Renderer* target = &renderer;
    return tweens.To<float>(
        target,
        [target, property] {
            const Material* material = target->GetMaterial();
            return material != nullptr ? material->GetColor(property).a : 0.0f;
        },
        [target, property](float alpha) {
            if (Material* material = target->GetMaterial())
            {
                // SetColor takes the whole colour, so one captured at the start would undo changes
                // made to red, green or blue since then.
                Color color = material->GetColor(property);
                color.a = alpha;
                material->SetColor(property, color);
            }
        },
        endAlpha, duration);
}

} // namespace engine
