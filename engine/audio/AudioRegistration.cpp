/*
 * Ties the audio types to the content layer: components go into the component registry, while the
 * two sound entry types are registered as data assets with the resources.
 */
#include "engine/audio/AudioRegistration.h"

#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/SoundEntry.h"
#include "engine/content/ComponentRegistry.h"
#include "engine/content/DataAsset.h"

namespace engine
{

void RegisterAudioComponents(ComponentRegistry& registry)
{
    registry.Register<AudioSource>();
    registry.Register<AudioListener>();
}

void RegisterAudioAssets(Resources& resources)
{
    RegisterDataAsset<SoundEntry>(resources);
    RegisterDataAsset<SoundEntryRandomized>(resources);
}

} // namespace engine
