/*
 * Turns a list of bones into world-space capsules and boxes them for the renderer's bounds. Both
 * are worked out anew from the bones' current transforms on each call, so nothing has to be
 * refreshed when the bones move.
 */
#include "engine/render/SkinnedMeshRenderer.h"

#include "engine/object/Transform.h"
#include "engine/serial/FieldTable.h"

#include <algorithm>

namespace engine
{

void SkinnedMeshRenderer::DeclareFields(FieldTable<SkinnedMeshRenderer>& fields)
{
    fields.AddBase<Renderer>();
    fields.Add("bones", &SkinnedMeshRenderer::bones);
    fields.Add("boneRadius", &SkinnedMeshRenderer::boneRadius).AtLeast(0.0001f);
    fields.Add("leafLength", &SkinnedMeshRenderer::leafLength).AtLeast(0.0f);
}

// Appends to out without clearing it. For each living bone the whole list is searched for a child,
// so the cost grows with the square of the bone count.
void SkinnedMeshRenderer::BoneCapsules(std::vector<BoneCapsule>& out) const
{
    for (const Handle<GameObject>& handle : bones)
    {
        const GameObject* bone = handle.Get();
        if (bone == nullptr)
            continue;
        const Transform& transform = bone->GetTransform();
        const Vector3 scale = transform.LossyScale();
        // A capsule has one radius, so the largest axis scale is used, without its sign: a scale
        // of (1, -2, 0.5) turns a radius of 0.08 into 0.16.
        const float scaleSize = std::max({std::abs(scale.x), std::abs(scale.y), std::abs(scale.z)});
        BoneCapsule capsule{transform.Position(), Vector3(0.0f), boneRadius * scaleSize};
        const GameObject* next = nullptr;
        for (const Handle<GameObject>& other : bones)
        {
            const GameObject* candidate = other.Get();
            if (candidate != nullptr && candidate->Parent() == bone)
            {
                next = candidate;
                // At a fork the child listed first wins; the other children still start capsules
                // of their own.
                break;
            }
        }
        capsule.end = next != nullptr ? next->GetTransform().Position()
                                      : transform.TransformPoint(Vector3(0.0f, leafLength, 0.0f));
        out.push_back(capsule);
    }
}

Bounds SkinnedMeshRenderer::WorldBounds() const
{
    std::vector<BoneCapsule> capsules;
    BoneCapsules(capsules);
    // Also reached when every listed bone has been destroyed.
    if (capsules.empty())
        return BoxInWorld(localBounds);
    Bounds world = Bounds::FromMinMax(capsules.front().start, capsules.front().start);
    for (const BoneCapsule& capsule : capsules)
    {
        // The end can lie below the start on any axis, so the ends are sorted per axis before the
        // radius is added. Heights 1.0 and 0.5 with radius 0.08 span 0.42 to 1.08.
        const Vector3 reach(capsule.radius);
        world.Encapsulate(Bounds::FromMinMax(glm::min(capsule.start, capsule.end) - reach,
                                             glm::max(capsule.start, capsule.end) + reach));
    }
    return world;
}

} // namespace engine
