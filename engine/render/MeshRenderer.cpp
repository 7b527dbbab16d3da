/*
 * Keeps a renderer's local bounds in step with what it draws, a mesh or a placeholder shape.
 * Creation and both setters end in FitBounds, so any new code that changes the mesh or the shape
 * must call it too.
 */
#include "engine/render/MeshRenderer.h"

#include "engine/content/Mesh.h"
#include "engine/serial/FieldTable.h"

namespace engine
{

template <>
struct EnumNames<PrimitiveType>
{
    static constexpr EnumName<PrimitiveType> entries[] = {{PrimitiveType::None, "None"},
                                                          {PrimitiveType::Box, "Box"},
                                                          {PrimitiveType::Sphere, "Sphere"},
                                                          {PrimitiveType::Capsule, "Capsule"},
                                                          {PrimitiveType::Plane, "Plane"}};
};

// The sizes are those of the built shapes: the capsule has radius 0.5 and runs from -1 to 1 in y,
// hence 1 by 2 by 1, and the plane has no height.
Bounds PrimitiveBounds(PrimitiveType type)
{
    switch (type)
    {
    case PrimitiveType::Box:
    case PrimitiveType::Sphere:
        return Bounds(Vector3(0.0f), Vector3(1.0f));
    case PrimitiveType::Capsule:
        return Bounds(Vector3(0.0f), Vector3(1.0f, 2.0f, 1.0f));
    case PrimitiveType::Plane:
        return Bounds(Vector3(0.0f), Vector3(1.0f, 0.0f, 1.0f));
    case PrimitiveType::None:
        break;
    }
    return Bounds();
}

void MeshRenderer::DeclareFields(FieldTable<MeshRenderer>& fields)
{
    fields.AddBase<Renderer>();
    fields.Add("mesh", &MeshRenderer::m_Mesh);
    fields.Add("primitive", &MeshRenderer::m_Primitive);
}

void MeshRenderer::OnCreated()
{
    // The authored fields were read straight into the members.
    FitBounds();
}

// A null mesh is accepted and brings back the bounds of the shape.
void MeshRenderer::SetMesh(std::shared_ptr<Mesh> mesh)
{
    m_Mesh = std::move(mesh);
    FitBounds();
}

// While a mesh is set the new shape is only stored, and the bounds stay the mesh's.
void MeshRenderer::SetPrimitive(PrimitiveType type)
{
    m_Primitive = type;
    FitBounds();
}

void MeshRenderer::FitBounds()
{
    localBounds = m_Mesh ? m_Mesh->LocalBounds() : PrimitiveBounds(m_Primitive);
}

} // namespace engine
