#pragma once

#include "engine/object/Component.h"
#include "engine/object/Handle.h"

namespace engine
{
class Image;
class RectTransform;
} // namespace engine

namespace zentu
{

// Makes a background image cover the whole screen: when it starts, each axis on which the image's rect has a
// fixed size takes the larger of the sprite's size and the screen's (stretched axes are left alone). Acts once.
class GUICustomImageStretch final : public engine::Component
{
    ENGINE_TYPE(GUICustomImageStretch)

public:
    void OnStart() override;

    // From this rect up through its parents, the first that fills its parent (anchors about (0, 0) to (1, 1));
    // none when the chain of rects ends first.
    [[nodiscard]] engine::RectTransform* GetStretchedParent() const;

private:
    static void SetWidth(engine::RectTransform& rect, float width);
    static void SetHeight(engine::RectTransform& rect, float height);

    engine::Handle<engine::Image> m_Image; // the image on the same object, taken at start
};

} // namespace zentu
