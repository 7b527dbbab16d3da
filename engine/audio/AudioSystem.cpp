#include "engine/audio/AudioSystem.h"

#include "engine/audio/AudioListener.h"
#include "engine/audio/MixerOutput.h"
#include "engine/base/Log.h"
#include "engine/content/AudioClip.h"
#include "engine/content/Resources.h"
#include "engine/object/GameObject.h"
#include "engine/object/Scene.h"
#include "engine/object/Transform.h"
#include "engine/object/World.h"
#include "engine/platform/IAudioDevice.h"
#include "engine/time/Time.h"

#include <algorithm>
#include <cmath>

namespace engine
{

namespace
{

// A source this close to the listener is straight ahead: it has no usable direction.
constexpr float SameSpot = 1e-4f;
constexpr float Sqrt2 = 1.41421356f;

float Rolloff(const AudioSource& source, float distance)
{
    const float nearest = std::max(source.minDistance, 1e-4f);
    const float farthest = std::max(source.maxDistance, nearest);
    const float clamped = Clamp(distance, nearest, farthest);
    if (source.rolloffMode == AudioRolloffMode::Linear)
        return farthest > nearest ? 1.0f - (clamped - nearest) / (farthest - nearest) : 1.0f;
    return nearest / clamped;
}

} // namespace

AudioSystem::AudioSystem(const Time& time, Resources* resources)
    : m_Time(&time)
    , m_Resources(resources)
{
}

AudioSystem::~AudioSystem() = default;

AudioSystem* AudioSystem::Of(const Component& component)
{
    const Scene* scene = component.GetScene();
    return scene != nullptr ? scene->GetWorld().System<AudioSystem>() : nullptr;
}

void AudioSystem::RunStep(SystemStep step, World& world)
{
    (void)world;
    if (step != SystemStep::Audio)
        return;
    Mix();
    if (m_Output)
        m_Output->Play(m_Mixed);
}

void AudioSystem::SetDevice(const IAudioDevice* device)
{
    m_Output.reset();
    if (device != nullptr && device->IsOpen())
        m_Output = std::make_unique<MixerOutput>(*device);
}

void AudioSystem::AddSource(AudioSource& source)
{
    if (std::ranges::find(m_Sources, &source) == m_Sources.end())
        m_Sources.push_back(&source);
}

void AudioSystem::RemoveSource(AudioSource& source)
{
    std::erase(m_Sources, &source);
}

void AudioSystem::AddListener(AudioListener& listener)
{
    if (std::ranges::find(m_Listeners, &listener) == m_Listeners.end())
        m_Listeners.push_back(&listener);
}

void AudioSystem::RemoveListener(AudioListener& listener)
{
    std::erase(m_Listeners, &listener);
}

AudioListener* AudioSystem::Listener() const
{
    return m_Listeners.empty() ? nullptr : m_Listeners.front();
}

std::shared_ptr<AudioClip> AudioSystem::Clip(std::string_view name)
{
    const std::string path = std::string(ClipFolder) + std::string(name);
    std::shared_ptr<AudioClip> clip;
    if (m_Resources != nullptr && Resources::IsValidName(path) && m_Resources->Exists(path))
        clip = m_Resources->Load<AudioClip>(path);
    if (!clip)
        ENGINE_LOG_WARNING("No sound clip is named ", Resources::Quote(name), " (looked for ", Resources::Quote(path),
                           ".wav in the content)");
    return clip;
}

void AudioSystem::RecordPlay(AudioSource& source, const AudioSource::Voice& voice, float volume)
{
    ++m_TotalPlays;
    if (m_Plays.size() >= MaxRecordedPlays)
        m_Plays.pop_front();
    AudioPlayRecord record;
    record.clip = voice.clip ? std::string(voice.clip->Name()) : std::string();
    record.position = source.GetTransform().Position();
    record.volume = volume;
    record.spatialBlend = source.spatialBlend;
    record.loop = voice.loop;
    record.oneShot = voice.oneShot;
    record.source = Handle<AudioSource>(source);
    record.sourceName = source.Owner().Name();
    record.time = voice.startedAt;
    m_Plays.push_back(std::move(record));
}

void AudioSystem::SetMasterVolume(float volume)
{
    m_MasterVolume = std::isfinite(volume) ? Clamp01(volume) : m_MasterVolume;
}

EarGains AudioSystem::Gains(const AudioSource& source, const Vector3& sourcePosition, const Transform* listener)
{
    const Vector3 listenerPosition = listener != nullptr ? listener->Position() : Vector3(0.0f);
    const Vector3 listenerRight = listener != nullptr ? listener->Right() : Right();
    const Vector3 offset = sourcePosition - listenerPosition;
    const float distance = Magnitude(offset);
    const float pan = distance > SameSpot ? Clamp(Dot(offset / distance, listenerRight), -1.0f, 1.0f) : 0.0f;
    // Equal power, scaled so that a sound straight ahead is at full volume in both ears.
    const float angle = (pan + 1.0f) * 0.25f * Pi;
    const float fade = Rolloff(source, distance);
    const float placedLeft = std::min(1.0f, std::cos(angle) * Sqrt2) * fade;
    const float placedRight = std::min(1.0f, std::sin(angle) * Sqrt2) * fade;
    const float blend = Clamp01(source.spatialBlend);
    const float volume = source.mute ? 0.0f : Clamp01(source.volume);
    return EarGains{volume * ((1.0f - blend) + blend * placedLeft), volume * ((1.0f - blend) + blend * placedRight)};
}

void AudioSystem::Mix()
{
    m_Mixed.clear();
    const AudioListener* listener = Listener();
    const Transform* ears = listener != nullptr ? &listener->GetTransform() : nullptr;
    const double now = m_Time->UnscaledTime();
    for (AudioSource* source : m_Sources)
    {
        m_VoiceScratch.clear();
        source->Voices(m_VoiceScratch);
        if (m_VoiceScratch.empty())
            continue;
        const EarGains gains = Gains(*source, source->GetTransform().Position(), ears);
        for (AudioSource::Voice& voice : m_VoiceScratch)
        {
            VoiceMix mix;
            mix.source = Handle<AudioSource>(source);
            mix.position = (now - voice.startedAt) * voice.pitch;
            if (voice.loop && voice.clip && voice.clip->LengthSeconds() > 0.0)
                mix.position = std::fmod(mix.position, voice.clip->LengthSeconds());
            mix.clip = std::move(voice.clip);
            mix.pitch = voice.pitch;
            mix.voice = voice.id;
            mix.loop = voice.loop;
            mix.left = gains.left * voice.volumeScale * m_MasterVolume;
            mix.right = gains.right * voice.volumeScale * m_MasterVolume;
            m_Mixed.push_back(std::move(mix));
        }
    }
}

} // namespace engine
