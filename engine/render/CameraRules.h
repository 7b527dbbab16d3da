#pragma once

#include "engine/render/Camera.h"

namespace engine
{

/// The layers the first-person view splits the world into, and how each of its cameras is set up: the main camera
/// draws the world, the weapon camera draws the gun over it with its own near plane and field of view, the HUD
/// camera draws the interface over both. The kill-cam lets the main camera see the effect-only layer too.
namespace CameraRules
{

inline constexpr int EffectOnlyLayer = 27; // seen by the main camera only while a kill-cam shows it
inline constexpr int HudLayer = 29;
inline constexpr int WeaponLayer = 31;

inline constexpr float MainDepth = 0.0f;
inline constexpr float WeaponDepth = 20.0f;
inline constexpr float HudDepth = 30.0f; // over the weapon
inline constexpr float WeaponNearPlane = 0.01f;
inline constexpr float WeaponFarPlane = 100.0f;
inline constexpr float WeaponFieldOfView = 60.0f;

// Every layer but the effect-only, HUD and weapon layers.
inline constexpr LayerMask MainCullingMask =
    AllLayers & ~(LayerBit(EffectOnlyLayer) | LayerBit(HudLayer) | LayerBit(WeaponLayer));

// The main camera: the world's layers at depth 0, reaching no pointer events (the interface has its own camera).
void SetUpMainCamera(Camera& camera);
// The weapon camera, at its parent's pose: layer 31 only, over the main camera (depth 20), keeping the colours
// below and clearing only the depth, near plane 0.01, far plane 100, field of view 60.
void SetUpWeaponCamera(Camera& camera);
// The HUD camera: the HUD layer only, over the weapon, clearing only the depth.
void SetUpHudCamera(Camera& camera);
// The kill-cam's view: the main camera's mask with the effect-only layer added.
[[nodiscard]] constexpr LayerMask WithEffectOnly(LayerMask mask)
{
    return mask | LayerBit(EffectOnlyLayer);
}

} // namespace CameraRules

} // namespace engine
