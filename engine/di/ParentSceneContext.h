#pragma once

#include "engine/base/TypeInfo.h"
#include "engine/object/Component.h"

#include <string>

namespace engine
{

template <typename T>
class FieldTable;

/// Names the loaded scene whose context a scene's context hangs below, in place of the core scene's: a mission's
/// level scene names the game scene, so the level's components resolve the rig and the game's managers. Put it on
/// a root object of the scene; SceneContexts reads it as it makes the scene's context. A scene named that is not
/// loaded (or has no context) leaves the context below the core scene's, with an error naming both scenes.
class ParentSceneContext final : public Component
{
    ENGINE_TYPE(ParentSceneContext)

public:
    std::string parentScene; // the scene's name, "zentuGameScene"

    static void DeclareFields(FieldTable<ParentSceneContext>& fields);
};

} // namespace engine
