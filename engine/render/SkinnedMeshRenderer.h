#pragma once

#include "engine/math/Math.h"
#include "engine/object/GameObject.h"
#include "engine/object/Handle.h"
#include "engine/render/Renderer.h"

#include <vector>

namespace engine
{

template <typename T>
class FieldTable;

// One bone of a placeholder body as it is drawn: a capsule between two world points.
struct BoneCapsule
{
    Vector3 start{0.0f};
    Vector3 end{0.0f};
    float radius = 0.0f; // world units
};

/// A body that follows its bones: the placeholder for a skinned model draws one capsule per bone, from the bone to
/// its first child among the bones (or, for the last bone of a chain, leafLength along the bone's own +Y), in the
/// renderer's materials. The animator moves the bones; swapping the material tints the whole body.
class SkinnedMeshRenderer final : public Renderer
{
    ENGINE_TYPE(SkinnedMeshRenderer)

public:
    std::vector<Handle<GameObject>> bones; // the bone objects, parents before their children
    float boneRadius = 0.08f; // world units at unit scale, above 0
    float leafLength = 0.2f; // world units at unit scale

    static void DeclareFields(FieldTable<SkinnedMeshRenderer>& fields);

    // The capsules as the bones stand now; a bone that was destroyed draws nothing.
    void BoneCapsules(std::vector<BoneCapsule>& out) const;
    // The box around the capsules; localBounds moved by the object's pose when there are no bones.
    [[nodiscard]] Bounds WorldBounds() const override;
};

} // namespace engine
