/*
 * Sizes a background once, at start: it reads the sprite's size and the UI screen's, compares them
 * axis by axis and writes the result into the rect's size delta. Without an image, a sprite, a
 * rect or a UI system the rect stays as it was authored. The search for a filling ancestor is
 * separate from this and changes nothing.
 */
#include "gui/layout/GUICustomImageStretch.h"

#include "engine/content/SpriteAtlas.h"
#include "engine/math/Math.h"
#include "engine/object/GameObject.h"
#include "engine/object/RectTransform.h"
#include "engine/object/Transform.h"
#include "engine/ui/Image.h"
#include "engine/ui/UISystem.h"

#include <algorithm>

namespace zentu
{

void GUICustomImageStretch::OnStart()
{
    engine::Image* image = Owner().GetComponent<engine::Image>();
    if (image == nullptr)
        return;
    m_Image = engine::Handle<engine::Image>(*image);
    const engine::Sprite* sprite = image->GetSprite();
    engine::RectTransform* rect = GetTransform().Rect();
    const engine::UISystem* ui = engine::UISystem::Of(*this);
    if (sprite == nullptr || rect == nullptr || ui == nullptr)
        return;
    const engine::Vector2 spriteSize = sprite->rect.Size();
    const engine::Vector2 screen = ui->GetScreen().Size();
    // Where the two anchors meet, the size delta is the size itself; where they differ it is
    // relative to the span between them, so a full size must not go in there. A sprite 1024 wide
    // on a screen 1920 wide gets 1920, one 2048 wide gets 2048.
    if (rect->AnchorMin().x == rect->AnchorMax().x)
        SetWidth(*rect, std::max(spriteSize.x, screen.x));
    if (rect->AnchorMin().y == rect->AnchorMax().y)
        SetHeight(*rect, std::max(spriteSize.y, screen.y));
}

engine::RectTransform* GUICustomImageStretch::GetStretchedParent() const
{
    for (engine::Transform* transform = &GetTransform(); transform != nullptr; transform = transform->Parent())
    {
        engine::RectTransform* rect = transform->Rect();
        // A transform without a rect ends the search, even if there are rects above it.
        if (rect == nullptr)
            return nullptr;
        const engine::Vector2& min = rect->AnchorMin();
        const engine::Vector2& max = rect->AnchorMax();
        if (engine::Approximately(min.x, 0.0f) && engine::Approximately(min.y, 0.0f) &&
            engine::Approximately(max.x, 1.0f) && engine::Approximately(max.y, 1.0f))
            return rect;
    }
    return nullptr;
}

void GUICustomImageStretch::SetWidth(engine::RectTransform& rect, float width)
{
    rect.SetSizeDelta(engine::Vector2(width, rect.SizeDelta().y));
}

void GUICustomImageStretch::SetHeight(engine::RectTransform& rect, float height)
{
    rect.SetSizeDelta(engine::Vector2(rect.SizeDelta().x, height));
}

} // namespace zentu
