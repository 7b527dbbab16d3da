#pragma once

#include "engine/math/Bounds.h"
#include "engine/object/Component.h"

#include <memory>
#include <vector>

namespace engine
{

class Material;
class RenderSystem;
class SceneManager;
template <typename T>
class FieldTable;

/// What an object shows in the world: the box it fills and the materials it is drawn with, one per sub-mesh. The
/// base of the mesh, skinned-mesh and trail renderers; scene code finds any of them as a Renderer. A disabled
/// renderer, or one on an object that is not active, is not drawn.
///
/// Materials come shared (the authored asset every renderer naming it uses) or as the renderer's own: GetMaterial
/// makes the renderer's own copy of its first material on first use, so what gameplay changes there reaches this
/// renderer alone. The renderer owns its copies; they end with it.
class Renderer : public Component
{
    ENGINE_TYPE(Renderer)

public:
    // In the object's own space, before its scale, rotation and position; the default is the point at the origin.
    Bounds localBounds;

    ~Renderer() override;

    static void DeclareFields(FieldTable<Renderer>& fields);

    void OnEnabled() override;
    void OnDisabled() override;

    /// The world-space axis-aligned box around localBounds as the object's world transform places it. A rotated
    /// box is enclosed whole, so the result can be larger than the box itself. Renderers that follow more than one
    /// transform (bones, a trail's points) box what they draw instead.
    [[nodiscard]] virtual Bounds WorldBounds() const;

    /// Every renderer of the live scenes (the persistent one first, then load order; walk order in each), on
    /// objects active in hierarchy unless asked for the inactive ones too. Hidden objects (an auxiliary camera's
    /// helpers) and what is below them are left out; enabled and disabled renderers alike are listed.
    static void FindAll(const SceneManager& scenes, std::vector<Renderer*>& out, bool includeInactive = false);

    // The first material as it is drawn (the renderer's own copy once it has one); null without materials.
    [[nodiscard]] Material* SharedMaterial() const;
    // Replaces the first material (adding it when there is none); the renderer's own copy there is dropped.
    void SetSharedMaterial(std::shared_ptr<Material> material);
    [[nodiscard]] const std::vector<std::shared_ptr<Material>>& SharedMaterials() const { return m_Materials; }
    void SetSharedMaterials(std::vector<std::shared_ptr<Material>> materials);

    // The renderer's own copy of its first material, made from the shared one on first use; null without materials.
    [[nodiscard]] Material* GetMaterial();
    // Puts material in the first slot as the renderer's own (no copy is made of it).
    void SetMaterial(std::shared_ptr<Material> material);
    // Whether the material in that slot is the renderer's own rather than a shared asset.
    [[nodiscard]] bool HasOwnMaterial(std::size_t slot = 0) const;

    // The render system of its world; null for a world without one.
    [[nodiscard]] RenderSystem* System() const;

protected:
    // The box of localBounds moved by a world matrix.
    [[nodiscard]] Bounds BoxInWorld(const Bounds& local) const;

private:
    std::vector<std::shared_ptr<Material>> m_Materials;
    std::vector<bool> m_OwnMaterial; // as long as m_Materials
};

} // namespace engine
