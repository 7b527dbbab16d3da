/*
 * Sets the world's target frame rate once, at creation; without a scene it does nothing.
 */
#include "core/ZentuCoreGameManager.h"

#include "engine/object/Scene.h"
#include "engine/object/World.h"

namespace zentu
{

void ZentuCoreGameManager::OnCreated()
{
    if (engine::Scene* scene = GetScene())
        scene->GetWorld().GetTime().SetTargetFrameRate(TargetFrameRate);
}

} // namespace zentu
