#pragma once

#include "engine/platform/IAudioDevice.h"

namespace engine
{

struct MixerSettings
{
    int sampleRate = 44100; // Hz
    int outputChannels = 2; // stereo
    int bufferFrames = 1024; // about 23 ms at 44.1 kHz
    int mixingChannels = 32; // sounds that can play at once
};

/// SDL_mixer's sound output: opens SDL's audio and the mixer on the driver SDL picks (SDL_AUDIODRIVER chooses one:
/// "disk" writes the output to a file, which the tests read), and closes them when it goes. A machine without sound
/// output leaves it closed, with a warning. One at a time per process: the mixer is global.
class MixerDevice final : public IAudioDevice
{
public:
    explicit MixerDevice(const MixerSettings& settings = {});
    ~MixerDevice() override;
    MixerDevice(const MixerDevice&) = delete;
    MixerDevice& operator=(const MixerDevice&) = delete;

    [[nodiscard]] bool IsOpen() const override { return m_Open; }
    [[nodiscard]] int SampleRate() const override { return m_Open ? m_Rate : 0; }
    [[nodiscard]] int OutputChannels() const override { return m_Open ? m_Channels : 0; }
    [[nodiscard]] int MixingChannels() const override { return m_Open ? m_MixingChannels : 0; }

private:
    bool m_Open = false;
    int m_Rate = 0;
    int m_Channels = 0;
    int m_MixingChannels = 0;
};

} // namespace engine
