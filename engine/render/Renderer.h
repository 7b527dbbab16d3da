#pragma once

#include "engine/math/Bounds.h"
#include "engine/object/Component.h"

#include <vector>

namespace engine
{

class SceneManager;

/// What an object shows in the world, reduced for now to the box it fills. Made to be the base of the mesh
/// renderers, which keep localBounds fitted to their mesh; scene code finds any of them as a Renderer.
class Renderer : public Component
{
    ENGINE_TYPE(Renderer)

public:
    // In the object's own space, before its scale, rotation and position; the default is the point at the origin.
    Bounds localBounds;

    /// The world-space axis-aligned box around localBounds as the object's world transform places it. A rotated
    /// box is enclosed whole, so the result can be larger than the box itself.
    [[nodiscard]] Bounds WorldBounds() const;

    /// Every renderer of the live scenes (the persistent one first, then load order; walk order in each), on
    /// objects active in hierarchy unless asked for the inactive ones too. Hidden objects (an auxiliary camera's
    /// helpers) and what is below them are left out; enabled and disabled renderers alike are listed.
    static void FindAll(const SceneManager& scenes, std::vector<Renderer*>& out, bool includeInactive = false);
};

} // namespace engine
