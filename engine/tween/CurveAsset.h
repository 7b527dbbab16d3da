#pragma once

#include "engine/math/AnimationCurve.h"
#include "engine/serial/Asset.h"

namespace engine
{

class Resources;

/// An authored animation curve shared by every tween and component that names it, kept under
/// "Animation/Curves/<name>" and used as a tween's ease (Tween::SetEase). The file holds the curve's members at its
/// top level:
///
///     {"assetType": "AnimationCurveAsset",
///      "keys": [{"time": 0, "value": 0, "outTangent": 3}, {"time": 0.3, "value": 1}, {"time": 1, "value": 0}],
///      "preWrapMode": "Clamp", "postWrapMode": "Clamp"}
///
/// A file with any fault (no keys, a key without its time or value, an unknown member, two keys at one time) is
/// refused whole, the message naming the file and the member: an ease that is half there would animate wrongly
/// without a sign.
class AnimationCurveAsset final : public Asset
{
    ENGINE_TYPE(AnimationCurveAsset)

public:
    AnimationCurveAsset() = default;
    explicit AnimationCurveAsset(AnimationCurve curve)
        : curve(std::move(curve))
    {
    }

    AnimationCurve curve;
};

// Lets resources read AnimationCurveAsset files.
void RegisterCurveAssets(Resources& resources);

} // namespace engine
