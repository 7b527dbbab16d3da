#include "engine/audio/MixerDevice.h"

#include "engine/base/Log.h"

#include <SDL.h>
#include <SDL_mixer.h>

namespace engine
{

MixerDevice::MixerDevice(const MixerSettings& settings)
{
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
    {
        ENGINE_LOG_WARNING("No sound: SDL's audio does not start: ", SDL_GetError());
        return;
    }
    if (Mix_OpenAudio(settings.sampleRate, MIX_DEFAULT_FORMAT, settings.outputChannels, settings.bufferFrames) != 0)
    {
        ENGINE_LOG_WARNING("No sound: the sound output cannot open: ", Mix_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return;
    }
    Uint16 format = 0;
    Mix_QuerySpec(&m_Rate, &format, &m_Channels);
    if (format != AUDIO_S16SYS || m_Channels < 1)
    {
        ENGINE_LOG_WARNING("No sound: the sound output opened in a format the mixer does not feed (", format, ", ",
                           m_Channels, " channels)");
        Mix_CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return;
    }
    m_MixingChannels = Mix_AllocateChannels(settings.mixingChannels);
    m_Open = true;
    ENGINE_LOG("Sound output open on '", SDL_GetCurrentAudioDriver(), "': ", m_Rate, " Hz, ", m_Channels,
               " channels, ", m_MixingChannels, " voices");
}

MixerDevice::~MixerDevice()
{
    if (!m_Open)
        return;
    Mix_HaltChannel(-1);
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

} // namespace engine
