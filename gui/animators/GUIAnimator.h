#pragma once

#include "engine/base/TypeInfo.h"
#include "engine/object/Component.h"

namespace zentu
{

// How a window shows and hides itself: a component chosen in the scene, acting on the object that carries it.
// The GUI module waits for a window while its animator is busy. Every kind but the clip-only one activates its
// object to show it and deactivates it once a hide has finished.
class GUIAnimator : public engine::Component
{
    ENGINE_TYPE(GUIAnimator)

public:
    [[nodiscard]] virtual bool isBusy() const = 0;
    virtual void AnimateShow() = 0;
    virtual void AnimateHide() = 0;

protected:
    GUIAnimator() = default;
};

} // namespace zentu
