#pragma once

namespace engine
{

/// The sound output of a backend, as the audio system sees it: SDL_mixer's output on the window backend, when the
/// machine has one; none headless, where the audio system keeps its state and records instead.
class IAudioDevice
{
public:
    virtual ~IAudioDevice() = default;

    // True when sound reaches an output.
    [[nodiscard]] virtual bool IsOpen() const = 0;
    [[nodiscard]] virtual int SampleRate() const = 0; // Hz; 0 when closed
    [[nodiscard]] virtual int OutputChannels() const = 0; // 2 for stereo; 0 when closed
    [[nodiscard]] virtual int MixingChannels() const = 0; // sounds that can play at once; 0 when closed
};

} // namespace engine
