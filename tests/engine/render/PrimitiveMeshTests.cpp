/*
 * Checks the primitive shapes' vertex data, bounds and triangle winding. One test body runs for
 * each row of the list at the end, comparing the mesh with the row's size and with what
 * PrimitiveBounds gives for the type. A new shape needs a row there, with closed set according to
 * whether its faces surround the centre.
 */
#include "engine/render/PrimitiveMeshes.h"

#include "engine/render/MeshRenderer.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

using engine::PrimitiveType;
using engine::Vector3;

struct PrimitiveCase
{
    const char* name;
    PrimitiveType type;
    // Full extents, not half: the capsule is 2 high, and the plane has no height.
    Vector3 size;
    bool closed; // a solid whose every face looks away from its centre
};

class PrimitiveMeshTest : public ::testing::TestWithParam<PrimitiveCase>
{
};

TEST_P(PrimitiveMeshTest, FacesLookOutwardWithUnitNormalsAndTheBoundsTheRendererAssumes)
{
    const PrimitiveCase& c = GetParam();
    const auto mesh = engine::MakePrimitiveMesh(c.type);
    ASSERT_NE(mesh, nullptr);
    ASSERT_GT(mesh->TriangleCount(), 0u);
    EXPECT_EQ(mesh->Normals().size(), mesh->Positions().size());
    EXPECT_EQ(mesh->Uvs().size(), mesh->Positions().size());

    const engine::Bounds bounds = mesh->LocalBounds();
    for (int axis = 0; axis < 3; ++axis)
        EXPECT_NEAR(bounds.Size()[axis], c.size[axis], 1e-5f) << "axis " << axis;
    EXPECT_NEAR(engine::Magnitude(bounds.Center()), 0.0f, 1e-5f) << "centred on the origin";
    const engine::Bounds assumed = engine::PrimitiveBounds(c.type);
    EXPECT_NEAR(engine::Distance(assumed.Size(), bounds.Size()), 0.0f, 1e-5f);

    for (const Vector3& normal : mesh->Normals())
        ASSERT_NEAR(engine::Magnitude(normal), 1.0f, 1e-4f);
    const auto& p = mesh->Positions();
    const auto& indices = mesh->Indices();
    // Counts the triangles really examined, so a mesh with nothing but collapsed ones cannot pass.
    int checked = 0;
    for (std::size_t i = 0; i < indices.size(); i += 3)
    {
        const Vector3 a = p[indices[i]], b = p[indices[i + 1]], c2 = p[indices[i + 2]];
        const Vector3 faceNormal = engine::Cross(b - a, c2 - a);
        // The cross product's length is twice the triangle's area; near zero it has no usable
        // direction.
        if (engine::Magnitude(faceNormal) < 1e-7f)
            continue; // the poles of the round shapes
        ++checked;
        // Clockwise seen from outside: in this left-handed world the cross product of the first two edges points
        // out of the shape, and agrees with the vertex normals.
        const Vector3 centroid = (a + b + c2) / 3.0f;
        // The shapes are centred on the origin, so on a closed one the way from there to the
        // triangle's middle leads outward. The plane's middles lie in its own surface, so up is
        // used instead.
        const Vector3 outward = c.closed ? centroid : Vector3(0, 1, 0);
        ASSERT_GT(engine::Dot(faceNormal, outward), 0.0f) << "triangle " << i / 3 << " faces inward";
        ASSERT_GT(engine::Dot(faceNormal, mesh->Normals()[indices[i]]), 0.0f) << "triangle " << i / 3;
    }
    EXPECT_GT(checked, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, PrimitiveMeshTest,
    ::testing::Values(PrimitiveCase{"Box", PrimitiveType::Box, {1, 1, 1}, true},
                      PrimitiveCase{"Sphere", PrimitiveType::Sphere, {1, 1, 1}, true},
                      PrimitiveCase{"Capsule", PrimitiveType::Capsule, {1, 2, 1}, true},
                      PrimitiveCase{"Plane", PrimitiveType::Plane, {1, 0, 1}, false}),
    [](const ::testing::TestParamInfo<PrimitiveCase>& testCase) { return std::string(testCase.param.name); });

} // namespace
