#pragma once

#include "engine/render/PrimitiveMeshes.h"
#include "engine/render/Renderer.h"

#include <memory>

namespace engine
{

class Mesh;
template <typename T>
class FieldTable;

/// Draws one mesh with the renderer's materials: an authored mesh file (level geometry, a weapon model) or one of
/// the placeholder shapes. localBounds follows the mesh.
class MeshRenderer final : public Renderer
{
    ENGINE_TYPE(MeshRenderer)

public:
    static void DeclareFields(FieldTable<MeshRenderer>& fields);

    void OnCreated() override;

    // The mesh file wins over the shape when both are authored.
    void SetMesh(std::shared_ptr<Mesh> mesh);
    void SetPrimitive(PrimitiveType type);
    // The authored mesh; null for a placeholder shape (the render system holds those).
    [[nodiscard]] const std::shared_ptr<Mesh>& GetMesh() const { return m_Mesh; }
    [[nodiscard]] PrimitiveType Primitive() const { return m_Primitive; }

private:
    void FitBounds();

    std::shared_ptr<Mesh> m_Mesh;
    PrimitiveType m_Primitive = PrimitiveType::None;
};

// The box of a placeholder shape in its own space; the point at the origin for None.
[[nodiscard]] Bounds PrimitiveBounds(PrimitiveType type);

} // namespace engine
