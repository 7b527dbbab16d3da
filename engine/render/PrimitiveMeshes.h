#pragma once

#include "engine/content/Mesh.h"

#include <cstdint>
#include <memory>

namespace engine
{

/// The placeholder shapes the game is built from until art exists: props, weapon parts, a capsule per bone.
/// Each is centred on the origin with unit-sized extents, normals and texture coordinates, triangles wound
/// clockwise as seen from outside; scale the object for other sizes.
enum class PrimitiveType : std::uint8_t
{
    None,
    Box, // 1 x 1 x 1
    Sphere, // diameter 1
    Capsule, // diameter 1, 2 high along +Y (two half-spheres joined by a cylinder)
    Plane, // 1 x 1 in the XZ plane, facing +Y
};

// A new mesh of the shape; null for None.
[[nodiscard]] std::shared_ptr<Mesh> MakePrimitiveMesh(PrimitiveType type);
// The capsule's shape with far fewer triangles (8 around, 2 rings to each cap): the bones of placeholder bodies.
[[nodiscard]] std::shared_ptr<Mesh> MakeCoarseCapsuleMesh();

} // namespace engine
