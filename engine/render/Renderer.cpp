/*
 * Holds a renderer's material slots and registers it with its world's render system while it is
 * enabled. Each slot has a flag beside it that tells a shared asset from the renderer's own copy,
 * and the setters and GetMaterial keep slots and flags in step. The world box comes from carrying
 * a local box through the object's transform.
 */
#include "engine/render/Renderer.h"

#include "engine/object/Scene.h"
#include "engine/object/SceneManager.h"
#include "engine/object/Transform.h"
#include "engine/render/Material.h"
#include "engine/render/RenderSystem.h"
#include "engine/serial/FieldTable.h"

#include <array>

namespace engine
{

Renderer::~Renderer() = default;

void Renderer::DeclareFields(FieldTable<Renderer>& fields)
{
    fields.Add("materials", &Renderer::m_Materials);
}

void Renderer::OnEnabled()
{
    // Materials can be filled in through the declared field, which leaves the flags untouched;
    // resizing gives new slots the shared state and keeps the flags already set.
    m_OwnMaterial.resize(m_Materials.size(), false);
    if (RenderSystem* system = System())
        system->AddRenderer(*this);
}

void Renderer::OnDisabled()
{
    if (RenderSystem* system = System())
        system->RemoveRenderer(*this);
}

RenderSystem* Renderer::System() const
{
    return RenderSystem::Of(*this);
}

Bounds Renderer::WorldBounds() const
{
    return BoxInWorld(localBounds);
}

Bounds Renderer::BoxInWorld(const Bounds& local) const
{
    // All eight corners are needed, since a rotation can make any of them the outermost. A 2 x 2
    // square turned by 45 degrees about its normal gets a box about 2.83 wide.
    const Matrix4 localToWorld = GetTransform().LocalToWorldMatrix();
    const Vector3 min = local.Min();
    const Vector3 max = local.Max();
    const std::array<Vector3, 8> corners{
        Vector3(min.x, min.y, min.z), Vector3(max.x, min.y, min.z), Vector3(min.x, max.y, min.z),
        Vector3(max.x, max.y, min.z), Vector3(min.x, min.y, max.z), Vector3(max.x, min.y, max.z),
        Vector3(min.x, max.y, max.z), Vector3(max.x, max.y, max.z),
    };

    // The box starts at a transformed corner rather than a default value, so that the world origin
    // is not drawn into it.
    const Vector3 first = Vector3(localToWorld * glm::vec4(corners[0], 1.0f));
    Bounds world = Bounds::FromMinMax(first, first);
    for (const Vector3& corner : corners)
        world.Encapsulate(Vector3(localToWorld * glm::vec4(corner, 1.0f)));
    return world;
}

void Renderer::FindAll(const SceneManager& scenes, std::vector<Renderer*>& out, bool includeInactive)
{
    scenes.ForEachLiveScene([&out, includeInactive](const Scene& scene) { scene.FindComponents(out, includeInactive); });
}

Material* Renderer::SharedMaterial() const
{
    return m_Materials.empty() ? nullptr : m_Materials.front().get();
}

void Renderer::SetSharedMaterial(std::shared_ptr<Material> material)
{
    m_OwnMaterial.resize(m_Materials.size(), false);
    if (m_Materials.empty())
    {
        m_Materials.push_back(std::move(material));
        m_OwnMaterial.push_back(false);
        return;
    }
    m_Materials.front() = std::move(material);
    m_OwnMaterial.front() = false;
}

void Renderer::SetSharedMaterials(std::vector<std::shared_ptr<Material>> materials)
{
    m_Materials = std::move(materials);
    m_OwnMaterial.assign(m_Materials.size(), false);
}

Material* Renderer::GetMaterial()
{
    if (m_Materials.empty() || !m_Materials.front())
        return nullptr;
    m_OwnMaterial.resize(m_Materials.size(), false);
    // The copy is made once: the flag set here makes later calls return the same material. Without
    // it each call would copy again and orphan pointers handed out before. Replacing the slot's
    // material clears the flag, so the next call copies the new one.
    if (!m_OwnMaterial.front())
    {
        m_Materials.front() = std::make_shared<Material>(*m_Materials.front());
        m_OwnMaterial.front() = true;
    }
    return m_Materials.front().get();
}

void Renderer::SetMaterial(std::shared_ptr<Material> material)
{
    SetSharedMaterial(std::move(material));
    // The call above ensures that slot 0 exists and marks it shared, so the flag is raised
    // afterwards. A null material is not counted as owned.
    m_OwnMaterial.front() = m_Materials.front() != nullptr;
}

bool Renderer::HasOwnMaterial(std::size_t slot) const
{
    return slot < m_OwnMaterial.size() && m_OwnMaterial[slot];
}

} // namespace engine
