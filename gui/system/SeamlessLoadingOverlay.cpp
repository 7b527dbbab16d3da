/*
 * Runs two tweens on the overlay: a rotation started once in FirstInitialize, and a short fade
 * that every Initialize starts again. Without a tween service neither runs, which leaves the image
 * at angle 0 and the group's alpha untouched.
 */
#include "gui/system/SeamlessLoadingOverlay.h"

#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"
#include "engine/serial/FieldTable.h"
#include "engine/tween/Ease.h"
#include "engine/tween/Tweens.h"
#include "engine/tween/UITweens.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"

#include <glm/glm.hpp>

namespace zentu
{

namespace
{

constexpr float FullTurnDegrees = 360.0f;
constexpr float TurnSeconds = 1.0f;
constexpr float FadeInSeconds = 0.2f;

} // namespace

void SeamlessLoadingOverlay::DeclareFields(engine::FieldTable<SeamlessLoadingOverlay>& fields)
{
    fields.AddBase<GUIOverlay>();
    fields.Add("m_LoadingImage", &SeamlessLoadingOverlay::m_LoadingImage).Required();
}

void SeamlessLoadingOverlay::FirstInitialize()
{
    GUIOverlay::FirstInitialize();
    Turn(0.0f);
    engine::Tweens* tweens = engine::TweensOf(*this);
    if (tweens == nullptr)
        return;
    // Linear easing and a restart from 0 hide the seam of the loop, since 360 degrees looks the
    // same as 0. A quarter of a second into a turn the image stands at 90 degrees.
    m_Spin = tweens
                 ->FromTo<float>(
                     this, [this](float degrees) { Turn(degrees); }, 0.0f, FullTurnDegrees, TurnSeconds)
                 .SetEase(engine::Ease::Linear)
                 .SetLoops(engine::EndlessLoops, engine::LoopType::Restart)
                 .SetUnscaled();
}

void SeamlessLoadingOverlay::Initialize()
{
    GUIOverlay::Initialize();
    engine::CanvasGroup* group = m_CanvasGroup.Get();
    engine::Tweens* tweens = engine::TweensOf(*this);
    if (group == nullptr || tweens == nullptr)
        return;
    group->alpha = 0.0f;
    // A fade left over from an earlier show would go on writing the same alpha, so it is ended
    // before the new one starts.
    m_FadeIn.Kill();
    m_FadeIn = engine::TweenAlpha(*tweens, *group, 1.0f, FadeInSeconds).SetUnscaled();
}

void SeamlessLoadingOverlay::Turn(float degrees)
{
    // Kept even when there is no image, so Angle() follows the tween either way.
    m_Angle = degrees;
    if (engine::Image* image = m_LoadingImage.Get())
        image->GetTransform().SetLocalEulerAngles(glm::vec3(0.0f, 0.0f, degrees));
}

} // namespace zentu
