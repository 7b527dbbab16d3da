/*
 * Keeps the audio system's listeners in step with this component's enabled state, doing nothing
 * when no system is found.
 */
#include "engine/audio/AudioListener.h"

#include "engine/audio/AudioSystem.h"

namespace engine
{

void AudioListener::OnEnabled()
{
    if (AudioSystem* system = AudioSystem::Of(*this))
        system->AddListener(*this);
}

void AudioListener::OnDisabled()
{
    if (AudioSystem* system = AudioSystem::Of(*this))
        system->RemoveListener(*this);
}

} // namespace engine
