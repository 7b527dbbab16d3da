/*
 * Each function pairs a getter and a setter on one transform and hands them to the tween system
 * with the transform's owner as the target. Scale and position go through To, angles through
 * AngleTo.
 */
#include "engine/tween/TransformTweens.h"

#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"
#include "engine/tween/Tweens.h"

namespace engine
{

Tween TweenLocalScale(Tweens& tweens, Transform& transform, const Vector3& end, float duration)
{
    Transform* target = &transform;
    // The lambdas hold the transform while the target is its owner, so this relies on the
    // transform living as long as that object.
    return tweens.To<Vector3>(
        &transform.Owner(), [target] { return target->LocalScale(); },
        [target](Vector3 scale) { target->SetLocalScale(scale); }, end, duration);
}

Tween TweenLocalRotationZ(Tweens& tweens, Transform& transform, float endDegrees, float duration)
{
    Transform* target = &transform;
    // From 350 to 10 degrees this turns 20 degrees forward, where plain interpolation would turn
    // 340 back.
    return tweens.AngleTo(
        &transform.Owner(), [target] { return target->LocalEulerAngles().z; },
        [target](float degrees) {
            // Read at each step, so changes made to x and y during the tween are kept.
            const Vector3 angles = target->LocalEulerAngles();
            target->SetLocalEulerAngles(Vector3(angles.x, angles.y, degrees));
        },
        endDegrees, duration);
}

Tween TweenPosition(Tweens& tweens, Transform& transform, const Vector3& end, float duration)
{
    Transform* target = &transform;
    return tweens.To<Vector3>(
        &transform.Owner(), [target] { return target->Position(); },
        [target](Vector3 position) { target->SetPosition(position); }, end, duration);
}

Tween TweenRotation(Tweens& tweens, Transform& transform, const Vector3& endDegrees, float duration)
{
    Transform* target = &transform;
    // Writes all three angles, so unlike the roll tween it overrides changes made to x or y while
    // it runs.
    return tweens.AngleTo(
        &transform.Owner(), [target] { return target->EulerAngles(); },
        [target](Vector3 degrees) { target->SetEulerAngles(degrees); }, endDegrees, duration);
}

} // namespace engine
