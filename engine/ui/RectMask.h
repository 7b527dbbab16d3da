#pragma once

#include "engine/object/Component.h"

namespace engine
{

/// Clips everything below its object to its object's rect: the pointer reaches nothing below it outside the rect
/// (and the renderer draws nothing there). A scroll view's viewport carries one, so items scrolled out of view
/// cannot be pressed.
class RectMask final : public Component
{
    ENGINE_TYPE(RectMask)
};

} // namespace engine
