#pragma once

#include "engine/math/Math.h"
#include "engine/tween/Tween.h"

namespace engine
{

class Transform;
class Tweens;

// Tweens of a transform's pose. Their target is the transform's object, so they end with it; KillTweensOf that
// object ends them. Angles are degrees and take the shorter way round.

Tween TweenLocalScale(Tweens& tweens, Transform& transform, const Vector3& end, float duration);
// The roll about the local z axis (for an interface object, the turn on the screen); the other two angles stay.
Tween TweenLocalRotationZ(Tweens& tweens, Transform& transform, float endDegrees, float duration);
// The world position.
Tween TweenPosition(Tweens& tweens, Transform& transform, const Vector3& end, float duration);
// The world rotation as Euler angles (pitch x, yaw y, roll z), each angle the shorter way round.
Tween TweenRotation(Tweens& tweens, Transform& transform, const Vector3& endDegrees, float duration);

} // namespace engine
