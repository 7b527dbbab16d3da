/*
 * Writes role settings into a camera the caller owns; fields a function does not name, such as the
 * target texture and viewport rectangle, keep the values they had.
 */
#include "engine/render/CameraRules.h"

#include "engine/object/Transform.h"

namespace engine::CameraRules
{

void SetUpMainCamera(Camera& camera)
{
    camera.cullingMask = MainCullingMask;
    camera.eventMask = 0;
    camera.depth = MainDepth;
}

void SetUpWeaponCamera(Camera& camera)
{
    Transform& transform = camera.GetTransform();
    transform.SetLocalPosition(Vector3(0.0f));
    transform.SetLocalRotation(Identity());
    // With the depth emptied first, a wall nearer than the gun cannot hide it.
    camera.clearFlags = CameraClearFlags::DepthOnly;
    camera.cullingMask = LayerBit(WeaponLayer);
    camera.depth = WeaponDepth;
    camera.farClipPlane = WeaponFarPlane;
    camera.nearClipPlane = WeaponNearPlane;
    camera.fieldOfView = WeaponFieldOfView;
}

void SetUpHudCamera(Camera& camera)
{
    camera.clearFlags = CameraClearFlags::DepthOnly;
    camera.cullingMask = LayerBit(HudLayer);
    camera.depth = HudDepth;
}

} // namespace engine::CameraRules
