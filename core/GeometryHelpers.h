#pragma once

#include "engine/math/Bounds.h"

namespace engine
{
class GameObject;
}

namespace zentu
{

// World-space boxes around objects and their children, from the renderers on them.
struct GeometryHelpers final
{
    GeometryHelpers() = delete;

    // The world bounds of the renderer on object itself; the point at the origin when it has none.
    [[nodiscard]] static engine::Bounds GetRenderBounds(const engine::GameObject& object);

    // GetRenderBounds, unless that box is flat along x (no renderer, or one with no width): then a box that starts
    // at object's position and takes in each direct child in order, by the child's renderer when it has one, else
    // by the child's own GetBounds. A child's renderer stands for its whole subtree.
    [[nodiscard]] static engine::Bounds GetBounds(const engine::GameObject& object);
};

} // namespace zentu
