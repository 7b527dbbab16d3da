#pragma once

#include "engine/math/Color.h"
#include "engine/math/Rect.h"
#include "engine/object/Component.h"
#include "engine/render/UiDrawList.h"
#include "engine/ui/VertexHelper.h"

#include <cstddef>
#include <memory>

namespace engine
{

class Canvas;
class Material;
class RectTransform;
class UISystem;
template <typename T>
class FieldTable;

/// Something the interface draws in its rect: the base of images and labels. It has a colour, may name a material
/// that replaces the default one (a greyscale look, say), and builds its mesh through its mesh-populate hook
/// whenever what it shows changed. While enabled it is registered with its world's UI system, which hits it with
/// the pointer when it is a raycast target. Needs a rect on its object; one is added when it is missing.
class Graphic : public Component
{
    ENGINE_TYPE(Graphic)

public:
    bool raycastTarget = true; // takes the pointer (and so stops it), even where it is transparent
    std::shared_ptr<Material> material; // null: the interface's default

    static void DeclareFields(FieldTable<Graphic>& fields);

    void OnCreated() override;
    void OnEnabled() override;
    void OnDisabled() override;
    void OnDimensionsChanged() override { SetVerticesDirty(); }

    [[nodiscard]] const Color& GetColor() const { return m_Color; }
    void SetColor(const Color& color);
    [[nodiscard]] float Alpha() const { return m_Color.a; }
    void SetAlpha(float alpha);

    // Its object's rect; null only before it was first active, on an object authored without one.
    [[nodiscard]] RectTransform* Rect() const;
    // Its rect, in its own space, as it is drawn (the interface does not snap to pixels, so the rect itself; no
    // size without a rect).
    [[nodiscard]] engine::Rect PixelAdjustedRect() const;
    // The canvas it draws on (null: none above it, so it is not drawn).
    [[nodiscard]] Canvas* GetCanvas() const;
    // Active and enabled, on a canvas that is shown: it is on the screen unless something in front covers it.
    [[nodiscard]] bool IsDrawn() const;
    // Its colour's alpha times the alpha of the canvas groups above it.
    [[nodiscard]] float EffectiveAlpha() const;

    // The mesh as it stands now, rebuilt first when something it shows changed (a mesh is built lazily: changes
    // in one frame cost one rebuild, when the mesh is next read).
    [[nodiscard]] const VertexHelper& Mesh();
    void SetVerticesDirty() { m_MeshDirty = true; }

    // The mesh-populate hook: fills the cleared mesh from the graphic's state. The base draws its rect in its
    // colour with texture points 0..1; kinds draw their own, and a kind of a kind may draw its own shape and fall
    // back to its base's where it does not apply.
    virtual void OnPopulateMesh(VertexHelper& mesh);
    // What the mesh's texture points sample when it is drawn: nothing (plain white) for the base, an image's atlas,
    // a label's glyphs. Read after Mesh(), which may have put new glyphs in place.
    [[nodiscard]] virtual UiTexture MainTexture() { return {}; }

protected:
    // For kinds whose public settings may be changed without a call that marks the mesh (an image's fill amount):
    // true when what the last mesh was built from differs from what stands now. Called by Mesh() before it
    // decides to rebuild.
    [[nodiscard]] virtual bool MeshInputsChanged() { return false; }

private:
    Color m_Color;
    VertexHelper m_Mesh;
    engine::Rect m_MeshRect{0.0f, 0.0f, -1.0f, -1.0f}; // the rect the mesh was built for
    bool m_MeshDirty = true;
    friend class UISystem;

    UISystem* m_System = nullptr; // while registered
    std::size_t m_SystemIndex = 0; // its place in the system's list while registered
};

} // namespace engine
