#pragma once

#include "engine/object/Component.h"

namespace engine
{

template <typename T>
class FieldTable;

/// Gives the colliders of its object and of the objects below it an area of the navigation mesh when the level is
/// baked (the nearest marker above a collider counts). The bake follows two rules: colliders on the obstacle layer
/// (8) bake as their marker's area, 0 (walkable) without one; every other collider bakes walkable, unless a
/// marker gives it an area other than 0, which leaves it out as not walkable (an obstacle some agents may cross
/// is walkable only where it is an obstacle). The game never reads it.
class NavAreaMarker final : public Component
{
    ENGINE_TYPE(NavAreaMarker)

public:
    static constexpr int ObstacleLayer = 8;

    int area = 0; // 0..15; 1 is not walkable

    static void DeclareFields(FieldTable<NavAreaMarker>& fields);
};

} // namespace engine
