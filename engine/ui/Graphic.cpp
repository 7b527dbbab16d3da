/*
 * Ties a drawable component to its world's UI system and keeps its mesh cached. Enabling registers
 * it and disabling removes it; setters only mark the mesh dirty, and Mesh() rebuilds it on the
 * next read through OnPopulateMesh. Visibility and effective alpha are worked out from the owner
 * on each call, not stored.
 */
#include "engine/ui/Graphic.h"

#include "engine/object/GameObject.h"
#include "engine/object/RectTransform.h"
#include "engine/object/Transform.h"
#include "engine/render/Material.h"
#include "engine/serial/FieldTable.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/UISystem.h"

namespace engine
{

void Graphic::DeclareFields(FieldTable<Graphic>& fields)
{
    fields.Add("color", &Graphic::m_Color);
    fields.Add("raycastTarget", &Graphic::raycastTarget);
    fields.Add("material", &Graphic::material);
}

void Graphic::OnCreated()
{
    if (Owner().GetTransform().Rect() == nullptr)
        Owner().AddComponent<RectTransform>();
}

void Graphic::OnEnabled()
{
    m_System = UISystem::Of(*this);
    if (m_System != nullptr)
        m_System->AddGraphic(*this);
    // Marked even when no UI system was found, so the next read builds afresh.
    SetVerticesDirty();
}

void Graphic::OnDisabled()
{
    if (m_System != nullptr)
        m_System->RemoveGraphic(*this);
    m_System = nullptr;
}

void Graphic::SetColor(const Color& color)
{
    // Setting the same colour again costs no rebuild.
    if (color == m_Color)
        return;
    m_Color = color;
    SetVerticesDirty();
}

void Graphic::SetAlpha(float alpha)
{
    Color color = m_Color;
    color.a = alpha;
    SetColor(color);
}

RectTransform* Graphic::Rect() const
{
    return Owner().GetTransform().Rect();
}

engine::Rect Graphic::PixelAdjustedRect() const
{
    const RectTransform* rect = Rect();
    return rect != nullptr ? rect->GetRect() : engine::Rect{};
}

Canvas* Graphic::GetCanvas() const
{
    return Canvas::Of(Owner());
}

bool Graphic::IsDrawn() const
{
    if (!IsActiveAndEnabled())
        return false;
    const Canvas* canvas = GetCanvas();
    return canvas != nullptr && canvas->IsShown();
}

float Graphic::EffectiveAlpha() const
{
    // The base mesh carries only the graphic's own alpha, so a change in a group's alpha does not
    // dirty it.
    return m_Color.a * CanvasGroup::EffectOn(Owner()).alpha;
}

const VertexHelper& Graphic::Mesh()
{
    const engine::Rect rect = PixelAdjustedRect();
    const bool moved = rect.x != m_MeshRect.x || rect.y != m_MeshRect.y || rect.width != m_MeshRect.width ||
                       rect.height != m_MeshRect.height;
    // Short-circuits: MeshInputsChanged() is not asked when the mesh is dirty or its rect differs,
    // so an override cannot count on being called.
    if (m_MeshDirty || moved || MeshInputsChanged())
    {
        m_MeshRect = rect;
        // Cleared before the hook runs, so a SetVerticesDirty() made inside it still holds for the
        // next read.
        m_MeshDirty = false;
        m_Mesh.Clear();
        OnPopulateMesh(m_Mesh);
    }
    return m_Mesh;
}

void Graphic::OnPopulateMesh(VertexHelper& mesh)
{
    const engine::Rect rect = PixelAdjustedRect();
    const Color32 color = ToColor32(m_Color);
    const float x1 = rect.x + rect.width;
    const float y1 = rect.y + rect.height;
    // Corners run clockwise with y up, from bottom-left: a rect at (10, 20) sized 30 by 40 gives
    // (10, 20), (10, 60), (40, 60), (40, 20).
    mesh.AddQuad({UIVertex{Vector3(rect.x, rect.y, 0.0f), color, Vector2(0.0f, 0.0f)},
                  UIVertex{Vector3(rect.x, y1, 0.0f), color, Vector2(0.0f, 1.0f)},
                  UIVertex{Vector3(x1, y1, 0.0f), color, Vector2(1.0f, 1.0f)},
                  UIVertex{Vector3(x1, rect.y, 0.0f), color, Vector2(1.0f, 0.0f)}});
}

} // namespace engine
