#pragma once

#include "gui/buttons/ButtonAnimation.h"

#include "engine/base/TypeInfo.h"
#include "engine/math/Math.h"
#include "engine/object/Handle.h"

#include <vector>

namespace engine
{
class Transform;
}

namespace zentu
{

// One transform a scale animation acts on, and the scale it goes to.
struct AnimationDataTransform
{
    ENGINE_NAMED(AnimationDataTransform)

    engine::Handle<engine::GameObject> transform; // the object whose local scale is animated
    engine::Vector3 scale{1.0f, 1.0f, 1.0f};

    static void DeclareFields(engine::FieldTable<AnimationDataTransform>& fields);
};

// Pulses the button's parts on a click and shrinks (or grows) them while it is not interactable; the scales come
// back when it is interactable again, and at once when the component is disabled.
class ButtonScale final : public ButtonAnimation<AnimationDataTransform>
{
    ENGINE_TYPE(ButtonScale)

protected:
    void Initialize() override;
    void Deinitialize() override;
    void ClickAnimationGlobal() override;
    void ClickAnimationsLocal() override;
    void DisableAnimationGlobal() override;
    void DisableAnimationsLocal() override;
    void EnableAnimations() override;

private:
    struct SavedScale
    {
        engine::Handle<engine::GameObject> object;
        engine::Vector3 scale;
    };

    void Pulse(const AnimationDataTransform& record);
    void Shrink(const AnimationDataTransform& record);

    std::vector<SavedScale> m_SavedScales;
};

} // namespace zentu
