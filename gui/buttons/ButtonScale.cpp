/*
 * Animates the local scale of the objects named in the records, as the scale kind of
 * ButtonAnimation. Clicks go through Pulse, which returns by itself and saves nothing; the
 * disabled look goes through Shrink, which notes each old scale in m_SavedScales. EnableAnimations
 * tweens back to those scales, and Deinitialize sets them directly when the component is disabled
 * first.
 */
#include "gui/buttons/ButtonScale.h"

#include "engine/object/Transform.h"
#include "engine/tween/TransformTweens.h"
#include "engine/tween/Tweens.h"

namespace zentu
{

void AnimationDataTransform::DeclareFields(engine::FieldTable<AnimationDataTransform>& fields)
{
    fields.Add("transform", &AnimationDataTransform::transform);
    fields.Add("scale", &AnimationDataTransform::scale);
}

void ButtonScale::Initialize()
{
    ButtonAnimation::Initialize();
    m_SavedScales.clear();
}

void ButtonScale::Deinitialize()
{
    ButtonAnimation::Deinitialize();
    // The disabled look would otherwise be taken for the normal one at the next enabling.
    for (const SavedScale& saved : m_SavedScales)
    {
        // Set without a tween, since the base has just dropped its lists and would ignore a new
        // one.
        if (engine::GameObject* object = saved.object.Get())
            object->GetTransform().SetLocalScale(saved.scale);
    }
    m_SavedScales.clear();
}

void ButtonScale::Pulse(const AnimationDataTransform& record)
{
    engine::GameObject* object = record.transform.Get();
    engine::Tweens* tweens = engine::TweensOf(*this);
    if (object == nullptr || tweens == nullptr)
        return;
    // The record's scale is absolute, not a factor: with 0.9, a part at 2.0 goes to 0.9 and not to
    // 1.8, then back to 2.0.
    AddClickTween(engine::TweenLocalScale(*tweens, object->GetTransform(), record.scale, m_ClickDuration)
                      .SetLoops(2, engine::LoopType::Yoyo));
}

void ButtonScale::Shrink(const AnimationDataTransform& record)
{
    engine::GameObject* object = record.transform.Get();
    engine::Tweens* tweens = engine::TweensOf(*this);
    // Leaving before the save keeps the list to objects that really get a disable tween.
    if (object == nullptr || tweens == nullptr)
        return;
    // The scale is read before its tween exists, so it is the one to return to.
    m_SavedScales.push_back({record.transform, object->GetTransform().LocalScale()});
    AddDisableTween(engine::TweenLocalScale(*tweens, object->GetTransform(), record.scale, m_DisableDuration));
}

void ButtonScale::ClickAnimationGlobal()
{
    Pulse(m_ClickGlobal);
}

void ButtonScale::ClickAnimationsLocal()
{
    for (const AnimationDataTransform& local : m_ClickLocals)
        Pulse(local);
}

void ButtonScale::DisableAnimationGlobal()
{
    Shrink(m_DisableGlobal);
}

void ButtonScale::DisableAnimationsLocal()
{
    for (const AnimationDataTransform& local : m_DisableLocals)
        Shrink(local);
}

void ButtonScale::EnableAnimations()
{
    engine::Tweens* tweens = engine::TweensOf(*this);
    for (const SavedScale& saved : m_SavedScales)
    {
        engine::GameObject* object = saved.object.Get();
        if (object != nullptr && tweens != nullptr)
            AddDisableTween(engine::TweenLocalScale(*tweens, object->GetTransform(), saved.scale, m_DisableDuration));
    }
    // Emptied so that the next disabled look starts a fresh list; the tweens carry their own end
    // scales.
    m_SavedScales.clear();
}

} // namespace zentu
