#pragma once

namespace engine
{

class ComponentRegistry;
class Resources;

// The audio components content may name: AudioSource, AudioListener.
void RegisterAudioComponents(ComponentRegistry& registry);
// The sound entries of Audio/Entries: SoundEntry and SoundEntryRandomized documents.
void RegisterAudioAssets(Resources& resources);

} // namespace engine
