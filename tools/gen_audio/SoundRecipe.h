#pragma once

#include "engine/serial/Json.h"

#include <cstdint>
#include <string>
#include <vector>

namespace engine
{
class FieldReadContext;
template <typename T>
class FieldTable;
} // namespace engine

namespace tools
{

// What a layer of a sound starts from.
enum class SoundSource : std::uint8_t
{
    Noise, // white noise, seeded by the sound's name and the layer's place
    Sine,
    Square,
    Saw,
    Triangle,
};

/// One voice of a generated sound: a source shaped by an envelope, filters and an amplitude modulation, placed at
/// a time within the sound.
struct SoundLayer
{
    SoundSource source = SoundSource::Noise;
    float frequency = 440.0f; // Hz, for the tones
    float frequencyEnd = 0.0f; // Hz at the layer's end: a sweep; 0 keeps the frequency
    float start = 0.0f; // seconds into the sound
    float seconds = 0.0f; // the layer's length; 0: to the end of the sound
    float gain = 1.0f;
    float attack = 0.002f; // seconds of fade-in, so a layer starts without a click
    float decay = 0.0f; // seconds for the level to fall to 1/e after the attack; 0: no decay
    float release = 0.005f; // seconds of fade-out at the layer's end
    float lowPass = 0.0f; // Hz cut-off of a two-pole low-pass; 0: none
    float lowPassEnd = 0.0f; // Hz at the layer's end: a sweeping filter; 0 keeps the cut-off
    float highPass = 0.0f; // Hz; 0: none
    float modulationRate = 0.0f; // Hz of an amplitude modulation; 0: none
    float modulationDepth = 0.0f; // 0..1

    static void DeclareFields(engine::FieldTable<SoundLayer>& fields);
};

/// A placeholder sound effect as the content describes it, rendered to 44.1 kHz mono 16-bit samples.
struct SoundRecipe
{
    float seconds = 0.1f; // the clip's length
    float gain = 1.0f;
    bool loop = false; // the end runs into the start without a click
    std::vector<SoundLayer> layers;

    static void DeclareFields(engine::FieldTable<SoundRecipe>& fields);
};

struct NamedRecipe
{
    std::string name; // the clip's name, which is its file name
    SoundRecipe recipe;
};

inline constexpr int SampleRate = 44100;
// The loudest a rendered sound peaks at, so that no clip clips.
inline constexpr float PeakLevel = 0.9f;

// The recipes of a {"sounds": {name: recipe, ...}} document, in its order. Every problem (a bad value, an unknown
// key, a name that is no clip name) is reported through context; the caller decides whether to go on.
[[nodiscard]] std::vector<NamedRecipe> ReadRecipes(const engine::Json& document, engine::FieldReadContext& context);

// The sound's samples: the same recipe and name give the same samples on every run.
[[nodiscard]] std::vector<std::int16_t> Render(const std::string& name, const SoundRecipe& recipe);

// A RIFF WAVE file of 16-bit mono PCM at SampleRate.
[[nodiscard]] std::string WavFile(const std::vector<std::int16_t>& samples);

} // namespace tools
