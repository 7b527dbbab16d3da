#pragma once

#include "gui/buttons/ButtonAnimation.h"

#include "engine/base/TypeInfo.h"
#include "engine/math/Color.h"
#include "engine/object/Handle.h"

#include <vector>

namespace engine
{
class Graphic;
class Image;
class Label;
} // namespace engine

namespace zentu
{

// One image and one label a colour animation acts on, and the colour it uses.
struct AnimationDataColor
{
    ENGINE_NAMED(AnimationDataColor)

    engine::Handle<engine::Image> image; // may be empty
    engine::Handle<engine::Label> text; // may be empty
    engine::Color color{1.0f, 1.0f, 1.0f, 1.0f};

    static void DeclareFields(engine::FieldTable<AnimationDataColor>& fields);
};

// Tints the button on a click and while it is not interactable: the global records multiply the colours of every
// image and label of the button, the local ones act on their own elements. The colours before the disabled look
// come back when the button is interactable again, and at once when the component is disabled.
class ButtonColor final : public ButtonAnimation<AnimationDataColor>
{
    ENGINE_TYPE(ButtonColor)

protected:
    void Initialize() override;
    void Deinitialize() override;
    void ClickAnimationGlobal() override;
    void ClickAnimationsLocal() override;
    void DisableAnimationGlobal() override;
    void DisableAnimationsLocal() override;
    void EnableAnimations() override;

private:
    struct ColourRecord
    {
        engine::Handle<engine::Graphic> graphic;
        engine::Color color;
    };

    // Every image of the button's object and below it (inactive ones included), then every label, with its
    // colour now.
    void Capture();
    [[nodiscard]] engine::Tween TweenColour(engine::Graphic& graphic, const engine::Color& end, float duration,
                                           bool thereAndBack);
    void Save(engine::Graphic& graphic);

    std::vector<ColourRecord> m_CurrentColours;
    std::vector<ColourRecord> m_SavedColours;
};

} // namespace zentu
