#pragma once

#include "engine/content/DeviceAsset.h"

#include <cstdint>
#include <vector>

namespace engine
{

class AudioClip;
class AudioSource;
class IAudioDevice;
struct VoiceMix;

/// Plays an audio system's mix on SDL_mixer's channels (the output a MixerDevice opened). Each voice of the mix gets
/// a channel when it starts and keeps it until it stops, its gains set on the channel's panning every frame, so a
/// source moving past the listener pans and fades as it goes; a channel whose voice has ended is free again. When
/// every channel is taken, a new voice takes the quietest one if it is louder. Clips are converted to the output's
/// rate and layout (and to a voice's pitch) once, on first play, and kept as the clip's copy on this device. Nothing
/// here waits for the sound thread beyond SDL_mixer's own short lock.
class MixerOutput final
{
public:
    // device is open; it outlives this.
    explicit MixerOutput(const IAudioDevice& device);
    ~MixerOutput();
    MixerOutput(const MixerOutput&) = delete;
    MixerOutput& operator=(const MixerOutput&) = delete;

    // Called once a frame with the mix of the frame.
    void Play(const std::vector<VoiceMix>& voices);

    // Channels playing a voice now.
    [[nodiscard]] int BusyChannels() const;
    // Voices started over the run, and the times a voice found no channel in a frame (every channel held one at least
    // as loud); such a voice is tried again the next frame.
    [[nodiscard]] std::uint64_t StartedVoices() const { return m_Started; }
    [[nodiscard]] std::uint64_t DroppedVoices() const { return m_Dropped; }

private:
    struct Channel
    {
        const AudioSource* source = nullptr; // null: free
        std::uint64_t voice = 0;
        const AudioClip* clip = nullptr; // so a new source where a destroyed one was is not taken for it
        float loudness = 0.0f;
        bool seen = false;
    };

    void Start(int channel, const VoiceMix& voice);

    const IAudioDevice* m_Device;
    DeviceUploads m_Uploads{"audio device"};
    std::vector<Channel> m_Channels;
    std::uint64_t m_Started = 0;
    std::uint64_t m_Dropped = 0;
};

} // namespace engine
