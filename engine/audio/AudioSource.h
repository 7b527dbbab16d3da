#pragma once

#include "engine/object/Component.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace engine
{

class AudioClip;
class AudioSystem;
template <typename T>
class FieldTable;

enum class AudioRolloffMode : std::uint8_t
{
    Logarithmic, // full volume to minDistance, then minDistance / distance, held from maxDistance on
    Linear, // full volume to minDistance, falling in a straight line to silence at maxDistance
};

/// A place sound comes from: its object's position. Play starts its clip from the beginning (looping when set),
/// PlayOneShot lays another clip over whatever plays, Stop silences both. A clip that does not loop plays for its
/// length (divided by the pitch) on the unscaled clock, so slow motion and pause do not stretch it; IsPlaying turns
/// false the moment it is over. Every play reaches its world's audio system, which mixes the sources for the
/// listener and records each play. Disabling the source stops it.
class AudioSource final : public Component
{
    ENGINE_TYPE(AudioSource)

public:
    std::shared_ptr<AudioClip> clip;
    float volume = 1.0f; // 0..1
    float pitch = 1.0f; // playback speed, above 0
    float spatialBlend = 0.0f; // 0: the same in both ears wherever it is; 1: placed and faded by distance
    bool loop = false;
    bool mute = false;
    bool playOnEnable = false;
    float minDistance = 1.0f; // world units, above 0
    float maxDistance = 500.0f; // world units, beyond minDistance
    AudioRolloffMode rolloffMode = AudioRolloffMode::Logarithmic;

    // One clip playing on the source.
    struct Voice
    {
        std::shared_ptr<AudioClip> clip;
        double startedAt = 0.0; // unscaled seconds
        float volumeScale = 1.0f;
        float pitch = 1.0f; // the source's pitch when it started
        bool loop = false;
        bool oneShot = false;
        std::uint64_t id = 0; // this voice among the source's, from 1 in the order they started
    };

    static void DeclareFields(FieldTable<AudioSource>& fields);

    void OnEnabled() override;
    void OnDisabled() override;

    // Starts clip from its beginning, replacing what Play started before (one-shots go on). Without a clip nothing
    // plays (a warning). Refused while the source is not active and enabled, as a source that cannot be heard.
    void Play();
    // Plays another clip over the source once, at volumeScale times the source's volume; it never loops.
    void PlayOneShot(std::shared_ptr<AudioClip> oneShot, float volumeScale = 1.0f);
    void Stop();

    [[nodiscard]] bool IsPlaying() const;
    // Seconds into the clip Play started (wrapped when looping); 0 when it does not play.
    [[nodiscard]] double PlaybackTime() const;
    // The voices still sounding now.
    void Voices(std::vector<Voice>& out) const;

private:
    [[nodiscard]] double Now() const;
    [[nodiscard]] bool Sounding(const Voice& voice, double now) const;
    void StartVoice(std::shared_ptr<AudioClip> voiceClip, float volumeScale, bool voiceLoop, bool oneShot);

    std::vector<Voice> m_Voices; // the Play voice first when there is one
    std::uint64_t m_VoicesStarted = 0;
};

} // namespace engine
