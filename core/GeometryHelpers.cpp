/*
 * Measures an object by its own renderer first and goes down into the children only when that box
 * has no width along x.
 */
#include "core/GeometryHelpers.h"

#include "engine/object/GameObject.h"
#include "engine/render/Renderer.h"

namespace zentu
{

engine::Bounds GeometryHelpers::GetRenderBounds(const engine::GameObject& object)
{
    if (const auto* renderer = object.GetComponent<engine::Renderer>())
        return renderer->WorldBounds();
    return engine::Bounds();
}

engine::Bounds GeometryHelpers::GetBounds(const engine::GameObject& object)
{
    engine::Bounds bounds = GetRenderBounds(object);
    if (bounds.Size().x != 0.0f)
        return bounds;

    // The object's own position always counts: with the object at x 0 and one child whose renderer
    // spans 4 to 6, the result spans 0 to 6.
    bounds = engine::Bounds(object.GetTransform().Position(), engine::Vector3(0.0f));
    for (std::size_t index = 0; index < object.ChildCount(); ++index)
    {
        const engine::GameObject& child = object.Child(index);
        if (const auto* renderer = child.GetComponent<engine::Renderer>())
            bounds.Encapsulate(renderer->WorldBounds());
        else
            bounds.Encapsulate(GetBounds(child));
    }
    return bounds;
}

} // namespace zentu
