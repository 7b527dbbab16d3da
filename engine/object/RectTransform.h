#pragma once

#include "engine/object/Component.h"

namespace engine
{

/// The rectangle of a UI object, which places the object's Transform on the parent's rectangle.
///
/// How a rect transform exists: it is a component that drives the Transform, not a block inside the Transform.
/// As a component it has authored fields like any other, is copied with templates, is named by handles in other
/// components' fields (a scroll view's content, a slider's fill) and is made by name from content. It is one per
/// object, and the Transform keeps a pointer to it from the moment it is added until it goes, so UI code reaches
/// it as transform.Rect(), one load, never a search over the components and a cast. Objects without one (all of
/// the 3D world) pay one null pointer for it.
///
/// Its layout (anchors, pivot, anchored position, size, offsets, the rectangle and its world corners) belongs
/// with the UI model; it writes the Transform's local pose, and the Transform's world matrix, change stamp,
/// children- and parent-changed callbacks serve it as they serve everything else. When its size changes it
/// tells its object through SendDimensionsChanged.
class RectTransform final : public Component
{
    ENGINE_TYPE(RectTransform)
    ENGINE_ONE_PER_OBJECT(RectTransform)

public:
    ~RectTransform() override;
};

} // namespace engine
