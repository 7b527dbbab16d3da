#pragma once

#include "engine/audio/AudioSource.h"
#include "engine/math/Math.h"
#include "engine/object/Handle.h"
#include "engine/object/WorldSystem.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine
{

class AudioClip;
class AudioListener;
class IAudioDevice;
class MixerOutput;
class Resources;
class Time;
class Transform;
class World;

/// One play as the recorder keeps it: what, where, how loud, from which source, when.
struct AudioPlayRecord
{
    std::string clip; // the clip's name ("sfx-fire-assault")
    Vector3 position{0.0f}; // the source's, when it started
    float volume = 0.0f; // the source's volume times the one-shot's scale
    float spatialBlend = 0.0f;
    bool loop = false;
    bool oneShot = false;
    Handle<AudioSource> source;
    std::string sourceName; // its object's
    double time = 0.0; // unscaled seconds since start-up
};

/// One sounding voice as the mixer hands it to the audio device: where in its clip it is and how loud it is in each
/// ear.
struct VoiceMix
{
    Handle<AudioSource> source;
    std::shared_ptr<AudioClip> clip;
    double position = 0.0; // seconds into the clip
    std::uint64_t voice = 0; // with the source, which voice this is from frame to frame
    float pitch = 1.0f;
    bool loop = false;
    float left = 0.0f; // 0..1
    float right = 0.0f;
};

// The two ears' gains of a sound, before the master volume.
struct EarGains
{
    float left = 0.0f;
    float right = 0.0f;
};

/// The sound of one world: its sources and listener (each adds itself while enabled), the clips by name, the
/// recorder of every play, and the mix. Once a frame, after drawing, it mixes what sounds: a source's spatial blend
/// goes from flat (the same in both ears) to placed (panned by where it lies to the listener's right or left, at equal
/// power, and faded by its roll-off over distance); the audio device plays the voices with those gains.
class AudioSystem final : public WorldSystem
{
public:
    static constexpr SystemSlot Slot = SystemSlot::Audio;
    static constexpr std::string_view ClipFolder = "Audio/Clips/";
    // The recorder keeps the most recent plays; older ones are counted but let go.
    static constexpr std::size_t MaxRecordedPlays = 10000;

    // time is the world's clock and resources the content the clips are found in (null: none); both outlive this.
    explicit AudioSystem(const Time& time, Resources* resources = nullptr);
    ~AudioSystem() override;

    // The audio system of the component's world; null for a world that has none.
    [[nodiscard]] static AudioSystem* Of(const Component& component);

    [[nodiscard]] SystemSteps Steps() const override { return StepBit(SystemStep::Audio); }
    void RunStep(SystemStep step, World& world) override;

    // Where clips are found from now on (null: nowhere); it outlives this.
    void SetResources(Resources* resources) { m_Resources = resources; }
    // The output the mix plays on (not owned; it outlives this); null or closed: none, and only the recorder
    // keeps what would have played.
    void SetDevice(const IAudioDevice* device);
    // The mixer channels the mix plays on; null without an open output.
    [[nodiscard]] MixerOutput* Output() const { return m_Output.get(); }

    void AddSource(AudioSource& source);
    void RemoveSource(AudioSource& source);
    void AddListener(AudioListener& listener);
    void RemoveListener(AudioListener& listener);
    // The first enabled listener; null when none is enabled (sounds are then heard from the origin).
    [[nodiscard]] AudioListener* Listener() const;

    // The clip Audio/Clips/<name>; null, and a warning naming it, when there is none.
    [[nodiscard]] std::shared_ptr<AudioClip> Clip(std::string_view name);

    // Sources call it for every play.
    void RecordPlay(AudioSource& source, const AudioSource::Voice& voice, float volume);
    [[nodiscard]] const std::deque<AudioPlayRecord>& Plays() const { return m_Plays; }
    [[nodiscard]] std::uint64_t TotalPlays() const { return m_TotalPlays; }
    void ClearPlays() { m_Plays.clear(); }

    // 0..1, over every voice.
    void SetMasterVolume(float volume);
    [[nodiscard]] float MasterVolume() const { return m_MasterVolume; }

    // The mix of the frame: every voice sounding now with its gains.
    void Mix();
    [[nodiscard]] const std::vector<VoiceMix>& Mixed() const { return m_Mixed; }

    // How loud a source at sourcePosition is in each ear of a listener at listener (null: at the origin facing +Z).
    [[nodiscard]] static EarGains Gains(const AudioSource& source, const Vector3& sourcePosition,
                                        const Transform* listener);

private:
    const Time* m_Time;
    Resources* m_Resources;
    std::vector<AudioSource*> m_Sources; // in the order enabled
    std::vector<AudioListener*> m_Listeners;
    std::deque<AudioPlayRecord> m_Plays;
    std::uint64_t m_TotalPlays = 0;
    std::vector<VoiceMix> m_Mixed;
    std::vector<AudioSource::Voice> m_VoiceScratch;
    float m_MasterVolume = 1.0f;
    std::unique_ptr<MixerOutput> m_Output;
};

} // namespace engine
