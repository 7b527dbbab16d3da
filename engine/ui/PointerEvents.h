#pragma once

#include "engine/math/Math.h"
#include "engine/object/Handle.h"

namespace engine
{

class Camera;
class GameObject;

/// What the event system tells a handler about one pointer (a finger, or the mouse as finger 0). Transient: read
/// it during the call.
struct PointerEvent
{
    int pointerId = 0;
    Vector2 position{0.0f}; // screen pixels, origin at the bottom-left
    Vector2 pressPosition{0.0f}; // where it went down
    Vector2 delta{0.0f}; // since the frame before
    // The camera of the canvas it went down on, for turning screen points into rect points; null for an overlay.
    const Camera* camera = nullptr;
    GameObject* hit = nullptr; // the object of the graphic under the pointer now; null over nothing
};

// The handlers the event system looks for on the object under the pointer and then its parents: the nearest active
// and enabled component that takes the event gets it. Implemented by the controls; a component may take several.

/// Takes the pointer going down on it, and the same pointer going up again wherever it then is.
class IPointerPressHandler
{
public:
    virtual ~IPointerPressHandler() = default;
    virtual void OnPointerDown(const PointerEvent& event) = 0;
    virtual void OnPointerUp(const PointerEvent& event) = 0;
};

/// Takes a click: a pointer that went down on it and came up over it again without a drag taking it away.
class IPointerClickHandler
{
public:
    virtual ~IPointerClickHandler() = default;
    virtual void OnPointerClick(const PointerEvent& event) = 0;
};

/// Takes a drag: a pointer that went down on it and moved further than the drag threshold, until it comes up.
class IDragHandler
{
public:
    virtual ~IDragHandler() = default;
    virtual void OnBeginDrag(const PointerEvent& event) = 0;
    virtual void OnDrag(const PointerEvent& event) = 0;
    virtual void OnEndDrag(const PointerEvent& event) = 0;
};

} // namespace engine
