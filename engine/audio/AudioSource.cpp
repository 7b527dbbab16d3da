/*
 * Keeps a list of voices, each holding its clip, start time and pitch, and works out from the
 * unscaled clock which still sound. Play and PlayOneShot both go through StartVoice, which prunes
 * finished voices, reports the new one to the audio system and stores it. The queries filter by
 * the current time, so a finished voice can stay listed until the next start or stop.
 */
#include "engine/audio/AudioSource.h"

#include "engine/audio/AudioSystem.h"
#include "engine/base/Log.h"
#include "engine/content/AudioClip.h"
#include "engine/object/GameObject.h"
#include "engine/object/Scene.h"
#include "engine/object/World.h"
#include "engine/serial/FieldTable.h"

#include <algorithm>
#include <cmath>

namespace engine
{

template <>
struct EnumNames<AudioRolloffMode>
{
    static constexpr EnumName<AudioRolloffMode> entries[] = {{AudioRolloffMode::Logarithmic, "Logarithmic"},
                                                             {AudioRolloffMode::Linear, "Linear"}};
};

namespace
{

// Also applied when a voice starts, because code can set the public pitch directly; at pitch 0 a
// non-looping voice would never reach its clip's length.
constexpr float MinimumPitch = 0.01f;

} // namespace

void AudioSource::DeclareFields(FieldTable<AudioSource>& fields)
{
    fields.Add("clip", &AudioSource::clip);
    fields.Add("volume", &AudioSource::volume).Range(0.0f, 1.0f);
    fields.Add("pitch", &AudioSource::pitch).AtLeast(MinimumPitch);
    fields.Add("spatialBlend", &AudioSource::spatialBlend).Range(0.0f, 1.0f);
    fields.Add("loop", &AudioSource::loop);
    fields.Add("mute", &AudioSource::mute);
    fields.Add("playOnEnable", &AudioSource::playOnEnable);
    fields.Add("minDistance", &AudioSource::minDistance).AtLeast(0.0001f);
    fields.Add("maxDistance", &AudioSource::maxDistance).AtLeast(0.0001f);
    fields.Add("rolloffMode", &AudioSource::rolloffMode);
}

void AudioSource::OnEnabled()
{
    // Added before playing, so the system has been given the source by the time StartVoice reports
    // a play to it.
    if (AudioSystem* system = AudioSystem::Of(*this))
        system->AddSource(*this);
    if (playOnEnable && clip)
        Play();
}

void AudioSource::OnDisabled()
{
    Stop();
    if (AudioSystem* system = AudioSystem::Of(*this))
        system->RemoveSource(*this);
}

double AudioSource::Now() const
{
    const Scene* scene = GetScene();
    return scene != nullptr ? scene->GetWorld().GetTime().UnscaledTime() : 0.0;
}

bool AudioSource::Sounding(const Voice& voice, double now) const
{
    if (!voice.clip)
        return false;
    if (voice.loop)
        return true;
    // Elapsed time times pitch is the clip time used: at pitch 1.5, a 3 s clip still sounds after
    // 1.9 s (2.85) and is over at 2 s.
    return (now - voice.startedAt) * static_cast<double>(voice.pitch) < voice.clip->LengthSeconds();
}

void AudioSource::StartVoice(std::shared_ptr<AudioClip> voiceClip, float volumeScale, bool voiceLoop, bool oneShot)
{
    if (!IsActiveAndEnabled())
    {
        ENGINE_LOG_WARNING("AudioSource on '", Owner().Name(), "' cannot play while it is disabled or inactive");
        return;
    }
    if (!voiceClip)
    {
        ENGINE_LOG_WARNING("AudioSource on '", Owner().Name(), "' was told to play without a clip");
        return;
    }
    const double now = Now();
    // Voices that are over go as new ones come, so a source firing all mission keeps a short list.
    std::erase_if(m_Voices, [&](const Voice& voice) { return !Sounding(voice, now); });
    // The pitch is copied, so later changes to the field leave this voice's timing alone. Refused
    // plays return earlier and use up no id.
    Voice voice{std::move(voiceClip), now, volumeScale, std::max(pitch, MinimumPitch), voiceLoop, oneShot,
                ++m_VoicesStarted};
    if (AudioSystem* system = AudioSystem::Of(*this))
        system->RecordPlay(*this, voice, Clamp01(volume) * volumeScale);
    if (oneShot)
        m_Voices.push_back(std::move(voice));
    else
        m_Voices.insert(m_Voices.begin(), std::move(voice));
}

void AudioSource::Play()
{
    // Runs before StartVoice's checks, so a Play without a clip still ends the previous one.
    std::erase_if(m_Voices, [](const Voice& voice) { return !voice.oneShot; });
    StartVoice(clip, 1.0f, loop, false);
}

void AudioSource::PlayOneShot(std::shared_ptr<AudioClip> oneShot, float volumeScale)
{
    // A negative scale becomes 0 and a non-finite one becomes 1; there is no upper limit.
    StartVoice(std::move(oneShot), std::isfinite(volumeScale) ? std::max(0.0f, volumeScale) : 1.0f, false, true);
}

void AudioSource::Stop()
{
    m_Voices.clear();
}

bool AudioSource::IsPlaying() const
{
    const double now = Now();
    return std::ranges::any_of(m_Voices, [&](const Voice& voice) { return Sounding(voice, now); });
}

double AudioSource::PlaybackTime() const
{
    const double now = Now();
    for (const Voice& voice : m_Voices)
    {
        if (voice.oneShot || !Sounding(voice, now))
            continue;
        const double played = (now - voice.startedAt) * static_cast<double>(voice.pitch);
        const double length = voice.clip->LengthSeconds();
        // A looping 4 s clip with 10 s played reads 2; the length check avoids fmod by zero, which
        // gives NaN.
        return voice.loop && length > 0.0 ? std::fmod(played, length) : played;
    }
    return 0.0;
}

void AudioSource::Voices(std::vector<Voice>& out) const
{
    // Appends to out without clearing it, so earlier contents stay.
    const double now = Now();
    for (const Voice& voice : m_Voices)
    {
        if (Sounding(voice, now))
            out.push_back(voice);
    }
}

} // namespace engine
