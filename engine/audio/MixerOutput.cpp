#include "engine/audio/MixerOutput.h"

#include "engine/audio/AudioSystem.h"
#include "engine/base/Log.h"
#include "engine/content/AudioClip.h"
#include "engine/platform/IAudioDevice.h"

#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>

namespace engine
{

namespace
{

// A clip as the output plays it: 16-bit samples at the output's rate and channel count, one version per pitch in
// hundredths.
class MixerClip final : public DeviceCopy
{
public:
    ~MixerClip() override
    {
        for (auto& [pitch, version] : m_Versions)
            Mix_FreeChunk(version.chunk);
    }

    Mix_Chunk* ChunkFor(const AudioClip& clip, float pitch, int outputRate, int outputChannels)
    {
        const int key = std::max(1, static_cast<int>(std::lround(pitch * 100.0f)));
        auto found = m_Versions.find(key);
        if (found != m_Versions.end())
            return found->second.chunk;
        Version& version = m_Versions[key];
        Convert(clip, static_cast<double>(key) / 100.0, outputRate, outputChannels, version.samples);
        if (!version.samples.empty())
        {
            version.chunk = Mix_QuickLoad_RAW(reinterpret_cast<Uint8*>(version.samples.data()),
                                              static_cast<Uint32>(version.samples.size() * sizeof(std::int16_t)));
        }
        return version.chunk;
    }

private:
    struct Version
    {
        std::vector<std::int16_t> samples;
        Mix_Chunk* chunk = nullptr;
    };

    // Linear resampling; a mono clip goes to every output channel, a wider one gives its first channels.
    static void Convert(const AudioClip& clip, double pitch, int outputRate, int outputChannels,
                        std::vector<std::int16_t>& out)
    {
        const std::size_t inFrames = clip.FrameCount();
        const int inChannels = clip.Channels();
        if (inFrames == 0 || outputRate <= 0 || outputChannels <= 0)
            return;
        const double step = static_cast<double>(clip.SampleRate()) * pitch / static_cast<double>(outputRate);
        const auto outFrames = static_cast<std::size_t>(std::floor(static_cast<double>(inFrames - 1) / step)) + 1;
        out.resize(outFrames * static_cast<std::size_t>(outputChannels));
        const std::vector<std::int16_t>& samples = clip.Samples();
        for (std::size_t frame = 0; frame < outFrames; ++frame)
        {
            const double at = static_cast<double>(frame) * step;
            const auto index = static_cast<std::size_t>(at);
            const std::size_t next = std::min(index + 1, inFrames - 1);
            const double fraction = at - static_cast<double>(index);
            for (int channel = 0; channel < outputChannels; ++channel)
            {
                const int from = std::min(channel, inChannels - 1);
                const double a = samples[index * inChannels + from];
                const double b = samples[next * inChannels + from];
                out[frame * outputChannels + channel] = static_cast<std::int16_t>(std::lround(a + (b - a) * fraction));
            }
        }
    }

    std::map<int, Version> m_Versions;
};

std::uint8_t ToPanning(float gain)
{
    return static_cast<std::uint8_t>(std::lround(std::clamp(gain, 0.0f, 1.0f) * 255.0f));
}

} // namespace

MixerOutput::MixerOutput(const IAudioDevice& device)
    : m_Device(&device)
    , m_Channels(static_cast<std::size_t>(std::max(device.MixingChannels(), 0)))
{
}

MixerOutput::~MixerOutput()
{
    for (std::size_t channel = 0; channel < m_Channels.size(); ++channel)
    {
        if (m_Channels[channel].source != nullptr)
            Mix_HaltChannel(static_cast<int>(channel));
    }
    m_Uploads.ReleaseAll();
}

int MixerOutput::BusyChannels() const
{
    return static_cast<int>(std::ranges::count_if(m_Channels, [](const Channel& c) { return c.source != nullptr; }));
}

void MixerOutput::Play(const std::vector<VoiceMix>& voices)
{
    for (Channel& channel : m_Channels)
        channel.seen = false;
    for (const VoiceMix& voice : voices)
    {
        const AudioSource* source = voice.source.Get();
        if (source == nullptr || !voice.clip)
            continue;
        const float loudness = std::max(voice.left, voice.right);
        auto playing = std::ranges::find_if(m_Channels, [&](const Channel& c) {
            return c.source == source && c.voice == voice.voice && c.clip == voice.clip.get();
        });
        if (playing == m_Channels.end())
        {
            // A free channel (its voice gone), else the quietest if this one is louder.
            playing = std::ranges::find_if(m_Channels, [](const Channel& c) { return c.source == nullptr; });
            if (playing == m_Channels.end())
            {
                playing = std::ranges::min_element(m_Channels, {}, &Channel::loudness);
                if (playing == m_Channels.end() || playing->loudness >= loudness)
                {
                    ++m_Dropped;
                    continue;
                }
            }
            const int index = static_cast<int>(playing - m_Channels.begin());
            Mix_HaltChannel(index);
            *playing = Channel{source, voice.voice, voice.clip.get(), loudness, true};
            Start(index, voice);
        }
        playing->seen = true;
        playing->loudness = loudness;
        Mix_SetPanning(static_cast<int>(playing - m_Channels.begin()), ToPanning(voice.left), ToPanning(voice.right));
    }
    // What no longer sounds in the mix (stopped, ended, its source gone) leaves its channel.
    for (std::size_t index = 0; index < m_Channels.size(); ++index)
    {
        Channel& channel = m_Channels[index];
        if (channel.source != nullptr && !channel.seen)
        {
            Mix_HaltChannel(static_cast<int>(index));
            channel = Channel{};
        }
    }
}

void MixerOutput::Start(int channel, const VoiceMix& voice)
{
    AudioClip& clip = *voice.clip;
    auto* copy = dynamic_cast<MixerClip*>(m_Uploads.Find(clip));
    if (copy == nullptr)
        copy = static_cast<MixerClip*>(m_Uploads.Attach(clip, std::make_unique<MixerClip>()));
    Mix_Chunk* chunk = copy->ChunkFor(clip, voice.pitch, m_Device->SampleRate(), m_Device->OutputChannels());
    if (chunk == nullptr)
        return;
    Mix_Volume(channel, MIX_MAX_VOLUME);
    Mix_SetPanning(channel, ToPanning(voice.left), ToPanning(voice.right));
    if (Mix_PlayChannel(channel, chunk, voice.loop ? -1 : 0) < 0)
        ENGINE_LOG_WARNING("A sound did not start on channel ", channel, ": ", Mix_GetError());
    else
        ++m_Started;
}

} // namespace engine
