#pragma once

#include "core/GameManager.h"

#include "engine/base/TypeInfo.h"

namespace zentu
{

// The core scene's own manager: it asks the engine for 60 frames a second.
class ZentuCoreGameManager final : public GameManager
{
    ENGINE_TYPE(ZentuCoreGameManager)

public:
    static constexpr int TargetFrameRate = 60; // frames per second

    void OnCreated() override;
};

} // namespace zentu
