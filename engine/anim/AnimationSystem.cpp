/*
 * Steps the enabled animators of a world once per animation step. Animators add and remove
 * themselves in one list, and Advance walks a copy of it, checking the list again before each
 * call.
 */
#include "engine/anim/AnimationSystem.h"

#include "engine/anim/Animator.h"
#include "engine/object/Scene.h"
#include "engine/object/World.h"
#include "engine/time/Time.h"

#include <algorithm>

namespace engine
{

AnimationSystem::AnimationSystem(const Time& time)
    : m_Time(&time)
{
}

AnimationSystem::~AnimationSystem() = default;

AnimationSystem* AnimationSystem::Of(const Component& component)
{
    const Scene* scene = component.GetScene();
    // Also null for a component that is in no scene.
    return scene != nullptr ? scene->GetWorld().System<AnimationSystem>() : nullptr;
}

void AnimationSystem::RunStep(SystemStep step, World& world)
{
    (void)world;
    if (step == SystemStep::Animation)
        Advance(m_Time->DeltaTime());
}

void AnimationSystem::AddAnimator(Animator& animator)
{
    // A second add is ignored; a duplicate entry would advance the animator twice a frame.
    if (std::ranges::find(m_Animators, &animator) == m_Animators.end())
        m_Animators.push_back(&animator);
}

void AnimationSystem::RemoveAnimator(Animator& animator)
{
    std::erase(m_Animators, &animator);
}

void AnimationSystem::Advance(float deltaSeconds)
{
    // Adding or removing during the walk would invalidate its iterators, hence the copy. An
    // animator enabled meanwhile is first stepped in the next call.
    m_Stepping = m_Animators;
    for (Animator* animator : m_Stepping)
    {
        // One disabled by an event of another during this step is no longer listed and stays as it is.
        if (std::ranges::find(m_Animators, animator) != m_Animators.end())
            animator->Advance(deltaSeconds);
    }
}

} // namespace engine
