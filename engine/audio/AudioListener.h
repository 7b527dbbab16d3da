#pragma once

#include "engine/object/Component.h"

namespace engine
{

/// Where the world is heard from: its object's position and orientation (sounds to the right come from the right).
/// It sits on the main camera; the audio system listens through the first enabled one.
class AudioListener final : public Component
{
    ENGINE_TYPE(AudioListener)

public:
    void OnEnabled() override;
    void OnDisabled() override;
};

} // namespace engine
