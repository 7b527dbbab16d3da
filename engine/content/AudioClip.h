#pragma once

#include "engine/content/BinaryRead.h"
#include "engine/content/DeviceAsset.h"

#include <cstdint>
#include <vector>

namespace engine
{

/// A sound: 16-bit PCM samples, interleaved by channel, at a sample rate; loaded from a WAV file (the generated
/// sound effects) and shared through Resources. The audio device keeps its mixer copy through DeviceUploads.
class AudioClip final : public DeviceAsset
{
    ENGINE_TYPE(AudioClip)

public:
    static constexpr std::uint16_t MaxChannels = 8;
    static constexpr std::uint32_t MinSampleRate = 1000;
    static constexpr std::uint32_t MaxSampleRate = 384000;

    // samples holds whole frames (a multiple of channels); channels and sampleRate are within the limits above
    // (the reader checks them).
    AudioClip(std::uint16_t channels, std::uint32_t sampleRate, std::vector<std::int16_t> samples);

    [[nodiscard]] std::uint16_t Channels() const { return m_Channels; }
    [[nodiscard]] std::uint32_t SampleRate() const { return m_SampleRate; }
    [[nodiscard]] const std::vector<std::int16_t>& Samples() const { return m_Samples; }
    // One sample per channel.
    [[nodiscard]] std::size_t FrameCount() const { return m_Samples.size() / m_Channels; }
    [[nodiscard]] double LengthSeconds() const
    {
        return static_cast<double>(FrameCount()) / static_cast<double>(m_SampleRate);
    }

private:
    std::uint16_t m_Channels;
    std::uint32_t m_SampleRate;
    std::vector<std::int16_t> m_Samples;
};

// Reads a RIFF WAVE file of uncompressed PCM, 8 or 16 bits a sample (8-bit samples are widened); chunks other than
// "fmt " and "data" are skipped. Anything else (another encoding, a chunk running past the file's end, a format
// whose sizes disagree) gives the reason instead.
[[nodiscard]] BinaryRead<AudioClip> ReadWavClip(FileBytes bytes);

} // namespace engine
