/*
 * Reads sound recipes from JSON and renders each one to 16-bit samples and then to the bytes of a
 * WAV file. ReadRecipes fills the recipes through the field tables that the two DeclareFields
 * functions describe, reporting problems to the caller's context. Render lets RenderLayer add one
 * layer after another into a shared buffer of doubles, then folds a loop's tail into its head,
 * applies the gain and holds the peak down. WavFile puts a header before the finished samples.
 * Noise is seeded from the sound's name and the layer's index, so no state passes from one sound
 * to the next.
 */
#include "tools/gen_audio/SoundRecipe.h"

#include "engine/content/Resources.h"
#include "engine/math/Random.h"
#include "engine/serial/FieldReadContext.h"
#include "engine/serial/FieldTable.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace engine
{
template <>
struct EnumNames<tools::SoundSource>
{
    static constexpr EnumName<tools::SoundSource> entries[] = {{tools::SoundSource::Noise, "Noise"},
                                                               {tools::SoundSource::Sine, "Sine"},
                                                               {tools::SoundSource::Square, "Square"},
                                                               {tools::SoundSource::Saw, "Saw"},
                                                               {tools::SoundSource::Triangle, "Triangle"}};
};
} // namespace engine

namespace tools
{

namespace
{

constexpr double TwoPi = 2.0 * std::numbers::pi;
// 22050 Hz, the highest frequency the sample rate can carry; a tone above it would fold back to a
// lower pitch, so the field ranges stop here.
constexpr float Nyquist = SampleRate / 2.0f;
// The end of a loop is faded over its start for this long (or a quarter of the clip, if shorter).
constexpr double LoopCrossfadeSeconds = 0.05;

std::uint64_t NameSeed(const std::string& name, std::size_t layer)
{
    // FNV-1a: the same name gives the same noise on every machine.
    std::uint64_t hash = 1469598103934665603ull;
    for (const char c : name)
    {
        // The cast matters because char is signed on some machines: a byte above 127 would be
        // sign-extended and change the upper bits of the hash.
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ull;
    }
    // Multiplying by an odd number maps different layers to different values, so no two layers of
    // a sound share a seed; the + 1 lets layer 0 change the hash too.
    return hash ^ (0x9E3779B97F4A7C15ull * (layer + 1));
}

// Phase is counted in cycles, not radians, and only its fraction matters. The triangle runs from
// -1 at 0 through 0 at 0.25 to 1 at 0.5, and back. Noise gives 0 here, because RenderLayer draws
// it from its random generator.
double Wave(SoundSource source, double phase)
{
    const double cycle = phase - std::floor(phase);
    switch (source)
    {
    case SoundSource::Sine:
        return std::sin(TwoPi * cycle);
    case SoundSource::Square:
        return cycle < 0.5 ? 1.0 : -1.0;
    case SoundSource::Saw:
        return 2.0 * cycle - 1.0;
    case SoundSource::Triangle:
        return cycle < 0.5 ? 4.0 * cycle - 1.0 : 3.0 - 4.0 * cycle;
    case SoundSource::Noise:
        break;
    }
    return 0.0;
}

// One pole's coefficient for a cut-off in Hz.
double PoleCoefficient(double cutoff)
{
    // The share of the gap to its input that the filter closes at each sample: 0 at 0 Hz, about
    // 0.13 at 1000 Hz. The cut-off is held just under Nyquist, so a higher one acts as that limit.
    return 1.0 - std::exp(-TwoPi * std::min(cutoff, static_cast<double>(Nyquist) * 0.99) / SampleRate);
}

// Adds one layer to mix without clearing it, so layers sum in any order. The index still counts:
// moving a noise layer in the list changes its noise.
void RenderLayer(const std::string& name, std::size_t index, const SoundLayer& layer, std::vector<double>& mix)
{
    const auto total = static_cast<std::int64_t>(mix.size());
    const auto first = static_cast<std::int64_t>(std::llround(layer.start * SampleRate));
    // Without a length of its own the layer runs to the end of mix, which for a loop includes the
    // extra tail that Render fades over the head.
    std::int64_t count = layer.seconds > 0.0f ? std::llround(layer.seconds * SampleRate) : total - first;
    count = std::min(count, total - first);
    // A layer starting at or after the end adds nothing, and one running past the end was cut
    // above, so the writes below stay inside mix.
    if (first >= total || count <= 0)
        return;

    engine::Random random(NameSeed(name, index));
    double phase = 0.0;
    double low1 = 0.0;
    double low2 = 0.0;
    double highState = 0.0;
    const double highCoefficient = layer.highPass > 0.0f ? PoleCoefficient(layer.highPass) : 0.0;
    const double length = static_cast<double>(count) / SampleRate;
    for (std::int64_t i = 0; i < count; ++i)
    {
        const double t = static_cast<double>(i) / SampleRate;
        // Dividing by count - 1 makes the last sample land exactly on 1, so sweeps reach their end
        // values; a layer of one sample stays at 0 instead of dividing by zero.
        const double along = count > 1 ? static_cast<double>(i) / static_cast<double>(count - 1) : 0.0;

        double sample = 0.0;
        if (layer.source == SoundSource::Noise)
            sample = 2.0 * random.Value() - 1.0;
        else
        {
            const double frequency = layer.frequencyEnd > 0.0f
                                         ? layer.frequency + (layer.frequencyEnd - layer.frequency) * along
                                         : layer.frequency;
            sample = Wave(layer.source, phase);
            // Summing the steps keeps the wave continuous while the frequency sweeps. At 441 Hz
            // each sample adds 0.01, so a cycle takes 100 samples.
            phase += frequency / SampleRate;
        }

        if (layer.lowPass > 0.0f)
        {
            const double cutoff =
                layer.lowPassEnd > 0.0f ? layer.lowPass + (layer.lowPassEnd - layer.lowPass) * along : layer.lowPass;
            const double a = PoleCoefficient(cutoff);
            // Two one-pole filters in a row, the second fed by the first, for a steeper slope than
            // one gives. Their state has to last across samples, so it lives outside the loop.
            low1 += a * (sample - low1);
            low2 += a * (low1 - low2);
            sample = low2;
        }
        if (highCoefficient > 0.0)
        {
            // The high-pass is the sample minus its own low-passed copy; it works on what the
            // low-pass above has left.
            highState += highCoefficient * (sample - highState);
            sample -= highState;
        }

        // The envelope parts multiply, so an attack and a release that overlap in a short layer
        // both take effect.
        double level = layer.gain;
        if (layer.attack > 0.0f && t < layer.attack)
            level *= t / layer.attack;
        // Decay counts from the end of the attack; with attack 0.01 and decay 0.1 the factor at
        // 0.11 s is 1/e, about 0.37.
        if (layer.decay > 0.0f)
            level *= std::exp(-std::max(0.0, t - layer.attack) / layer.decay);
        if (layer.release > 0.0f && length - t < layer.release)
            level *= std::max(0.0, (length - t) / layer.release);
        if (layer.modulationRate > 0.0f)
        {
            const double depth = std::clamp(static_cast<double>(layer.modulationDepth), 0.0, 1.0);
            // Starts at its lowest, 1 - depth, and reaches full level half a period later; a depth
            // of 0.5 swings between 0.5 and 1.
            level *= 1.0 - depth * 0.5 * (1.0 + std::cos(TwoPi * layer.modulationRate * t));
        }
        mix[static_cast<std::size_t>(first + i)] += sample * level;
    }
}

} // namespace

// Zero is allowed wherever RenderLayer reads it as "off" or "keep". The times have no upper limit,
// since RenderLayer cuts a layer to the buffer.
void SoundLayer::DeclareFields(engine::FieldTable<SoundLayer>& fields)
{
    fields.Add("source", &SoundLayer::source);
    fields.Add("frequency", &SoundLayer::frequency).Range(1.0f, Nyquist);
    fields.Add("frequencyEnd", &SoundLayer::frequencyEnd).Range(0.0f, Nyquist);
    fields.Add("start", &SoundLayer::start).AtLeast(0.0f);
    fields.Add("seconds", &SoundLayer::seconds).AtLeast(0.0f);
    fields.Add("gain", &SoundLayer::gain).Range(0.0f, 4.0f);
    fields.Add("attack", &SoundLayer::attack).AtLeast(0.0f);
    fields.Add("decay", &SoundLayer::decay).AtLeast(0.0f);
    fields.Add("release", &SoundLayer::release).AtLeast(0.0f);
    fields.Add("lowPass", &SoundLayer::lowPass).Range(0.0f, Nyquist);
    fields.Add("lowPassEnd", &SoundLayer::lowPassEnd).Range(0.0f, Nyquist);
    fields.Add("highPass", &SoundLayer::highPass).Range(0.0f, Nyquist);
    fields.Add("modulationRate", &SoundLayer::modulationRate).AtLeast(0.0f);
    fields.Add("modulationDepth", &SoundLayer::modulationDepth).Range(0.0f, 1.0f);
}

void SoundRecipe::DeclareFields(engine::FieldTable<SoundRecipe>& fields)
{
    fields.Add("seconds", &SoundRecipe::seconds).Range(0.001f, 60.0f);
    fields.Add("gain", &SoundRecipe::gain).Range(0.0f, 4.0f);
    fields.Add("loop", &SoundRecipe::loop);
    fields.Add("layers", &SoundRecipe::layers).NotEmpty();
}

std::vector<NamedRecipe> ReadRecipes(const engine::Json& document, engine::FieldReadContext& context)
{
    std::vector<NamedRecipe> recipes;
    const auto sounds = document.is_object() ? document.find("sounds") : document.end();
    // The object test comes first, so a document of another type is reported like one without
    // sounds, and the list comes back empty.
    if (!document.is_object() || sounds == document.end() || !sounds->is_object())
    {
        context.ReportMissingRequired("sounds", "must be an object of sound names to recipes");
        return recipes;
    }
    for (const auto& [name, value] : sounds->items())
    {
        // The name becomes a file and a logical path: the content's own rule for a path segment holds.
        if (!engine::Resources::IsValidSegment(name))
        {
            context.ReportDropped("sounds", "'" + name + "' is no clip name (letters, digits, '-' and '_', at most 64)");
            continue;
        }
        NamedRecipe named{name, SoundRecipe{}};
        engine::FieldsOf<SoundRecipe>().ReadMembers(named.recipe, value, context, "sounds." + name);
        // The recipe is added whether or not its members were read without problems, so the caller
        // has to check the context before rendering.
        recipes.push_back(std::move(named));
    }
    return recipes;
}

std::vector<std::int16_t> Render(const std::string& name, const SoundRecipe& recipe)
{
    // At least one sample, however short the recipe.
    const auto frames = static_cast<std::size_t>(std::max<long long>(1, std::llround(recipe.seconds * SampleRate)));
    // 2205 samples for a clip of 0.2 s or longer; a loop of 0.1 s has 4410 samples and fades over
    // 1102.
    const std::size_t crossfade =
        recipe.loop ? std::min(static_cast<std::size_t>(LoopCrossfadeSeconds * SampleRate), frames / 4) : 0;
    // The extra samples carry the layers on past the clip's end, to be blended into the start.
    std::vector<double> mix(frames + crossfade, 0.0);
    for (std::size_t i = 0; i < recipe.layers.size(); ++i)
        RenderLayer(name, i, recipe.layers[i], mix);

    // A loop plays its tail over its head, so the sample after the last is the one the tail goes on to.
    for (std::size_t i = 0; i < crossfade; ++i)
    {
        const double in = static_cast<double>(i) / static_cast<double>(crossfade);
        // At i = 0 only the tail sounds, and the head takes over in a straight line. The weights
        // add up to 1, so a steady level stays steady.
        mix[i] = mix[i] * in + mix[frames + i] * (1.0 - in);
    }
    // The tail goes before the peak is measured, so that only samples that will be heard set the
    // scale.
    mix.resize(frames);

    double peak = 0.0;
    for (double& sample : mix)
    {
        sample *= recipe.gain;
        peak = std::max(peak, std::abs(sample));
    }
    // Only ever turns down: a peak of 1.8 is halved, one of 0.4 stays. Silence keeps a scale of 1
    // without a division by zero, and the result fits 16 bits.
    const double scale = peak > PeakLevel ? PeakLevel / peak : 1.0;
    std::vector<std::int16_t> samples;
    samples.reserve(frames);
    for (const double sample : mix)
        samples.push_back(static_cast<std::int16_t>(std::lround(sample * scale * 32767.0)));
    return samples;
}

std::string WavFile(const std::vector<std::int16_t>& samples)
{
    // Bytes are written low first by shifting, as WAV wants them, whatever the machine's own
    // order.
    const auto put16 = [](std::string& out, std::uint16_t value) {
        out.push_back(static_cast<char>(value & 0xFF));
        out.push_back(static_cast<char>(value >> 8));
    };
    const auto put32 = [](std::string& out, std::uint32_t value) {
        for (int shift = 0; shift < 32; shift += 8)
            out.push_back(static_cast<char>((value >> shift) & 0xFF));
    };
    const auto dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
    std::string file = "RIFF";
    // The size counts everything after this field: 4 bytes of "WAVE", 24 of the format chunk, 8 of
    // the data chunk's header, then the samples.
    put32(file, 36 + dataBytes);
    file += "WAVEfmt ";
    put32(file, 16);
    put16(file, 1); // PCM
    put16(file, 1); // mono
    put32(file, SampleRate);
    // Bytes a second, then bytes a frame and bits a sample; these three depend on mono 16-bit
    // samples and have to change together with them.
    put32(file, SampleRate * 2);
    put16(file, 2);
    put16(file, 16);
    file += "data";
    put32(file, dataBytes);
    for (const std::int16_t sample : samples)
        put16(file, static_cast<std::uint16_t>(sample));
    return file;
}

} // namespace tools
