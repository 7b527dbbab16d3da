/*
 * Plays colour feedback on a button's images and labels through the click, disable and enable
 * steps that ButtonAnimation calls. A click starts tweens there and back and saves nothing, while
 * the disable step first puts each colour it replaces in m_SavedColours. That list is emptied
 * either by EnableAnimations, which tweens the colours back, or by Deinitialize, which writes them
 * at once. The base completes running tweens before each of these steps, so the colours read here
 * are resting ones.
 */
#include "gui/buttons/ButtonColor.h"

#include "engine/tween/Tweens.h"
#include "engine/tween/UITweens.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"

namespace zentu
{

namespace
{

// Works channel by channel, alpha included: 0.8 tinted by 0.5 gives 0.4, and the default white
// record leaves a colour as it is.
[[nodiscard]] engine::Color Multiply(const engine::Color& a, const engine::Color& b)
{
    return engine::Color(a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a);
}

// The image and the label of a record, those it has.
template <typename Visit>
void ForEachElement(const AnimationDataColor& record, const Visit& visit)
{
    if (engine::Image* image = record.image.Get())
        visit(static_cast<engine::Graphic&>(*image));
    if (engine::Label* label = record.text.Get())
        visit(static_cast<engine::Graphic&>(*label));
}

} // namespace

void AnimationDataColor::DeclareFields(engine::FieldTable<AnimationDataColor>& fields)
{
    fields.Add("image", &AnimationDataColor::image);
    fields.Add("text", &AnimationDataColor::text);
    fields.Add("color", &AnimationDataColor::color);
}

void ButtonColor::Initialize()
{
    ButtonAnimation::Initialize();
    m_CurrentColours.clear();
    m_SavedColours.clear();
}

void ButtonColor::Deinitialize()
{
    // Dropping the base's lists first is fine: OnDisabled has already completed their tweens, so
    // none is left to overwrite the colours written below.
    ButtonAnimation::Deinitialize();
    m_CurrentColours.clear();
    for (const ColourRecord& saved : m_SavedColours)
    {
        if (engine::Graphic* graphic = saved.graphic.Get())
            graphic->SetColor(saved.color);
    }
    m_SavedColours.clear();
}

void ButtonColor::Capture()
{
    m_CurrentColours.clear();
    std::vector<engine::Image*> images;
    Owner().GetComponentsInChildren(images, true);
    for (engine::Image* image : images)
        m_CurrentColours.push_back({engine::Handle<engine::Graphic>(image), image->GetColor()});
    std::vector<engine::Label*> labels;
    Owner().GetComponentsInChildren(labels, true);
    for (engine::Label* label : labels)
        m_CurrentColours.push_back({engine::Handle<engine::Graphic>(label), label->GetColor()});
}

engine::Tween ButtonColor::TweenColour(engine::Graphic& graphic, const engine::Color& end, float duration,
                                       bool thereAndBack)
{
    // Without a tween system the result is an empty tween; callers store it all the same, and
    // FinishAnimations asks IsActive before completing one.
    engine::Tweens* tweens = engine::TweensOf(*this);
    if (tweens == nullptr)
        return {};
    engine::Tween tween = engine::TweenColor(*tweens, graphic, end, duration);
    // Two yoyo loops are one run out and one back, so 0.2 seconds one way makes 0.4 in all and
    // ends on the starting colour.
    if (thereAndBack)
        tween.SetLoops(2, engine::LoopType::Yoyo);
    return tween;
}

void ButtonColor::ClickAnimationGlobal()
{
    Capture();
    for (const ColourRecord& record : m_CurrentColours)
    {
        if (engine::Graphic* graphic = record.graphic.Get())
            AddClickTween(TweenColour(*graphic, Multiply(record.color, m_ClickGlobal.color), m_ClickDuration, true));
    }
}

void ButtonColor::ClickAnimationsLocal()
{
    for (const AnimationDataColor& local : m_ClickLocals)
    {
        ForEachElement(local, [&](engine::Graphic& graphic) {
            // The target comes from the element's colour at the click, since local records skip
            // Capture.
            AddClickTween(TweenColour(graphic, Multiply(graphic.GetColor(), local.color), m_ClickDuration, true));
        });
    }
}

void ButtonColor::DisableAnimationGlobal()
{
    Capture();
    for (const ColourRecord& record : m_CurrentColours)
    {
        // Saved before the tween starts, or the way back would lead to a tinted colour.
        m_SavedColours.push_back(record);
        if (engine::Graphic* graphic = record.graphic.Get())
            AddDisableTween(
                TweenColour(*graphic, Multiply(record.color, m_DisableGlobal.color), m_DisableDuration, false));
    }
}

void ButtonColor::DisableAnimationsLocal()
{
    for (const AnimationDataColor& local : m_DisableLocals)
    {
        ForEachElement(local, [&](engine::Graphic& graphic) {
            m_SavedColours.push_back({engine::Handle<engine::Graphic>(graphic), graphic.GetColor()});
            // Unlike the global tint, the record's colour is itself the target and is not
            // multiplied with the present one.
            AddDisableTween(TweenColour(graphic, local.color, m_DisableDuration, false));
        });
    }
}

void ButtonColor::EnableAnimations()
{
    for (const ColourRecord& saved : m_SavedColours)
    {
        if (engine::Graphic* graphic = saved.graphic.Get())
            AddDisableTween(TweenColour(*graphic, saved.color, m_DisableDuration, false));
    }
    // The list can go while the tweens still run: if the component is disabled midway, completing
    // them lands on these same colours.
    m_SavedColours.clear();
}

} // namespace zentu
