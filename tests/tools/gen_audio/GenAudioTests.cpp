/*
 * Renders sound recipes to 16-bit samples and checks them by measurement, by comparison with the
 * clips in the content folder, and by the problems reported for a broken document. JSON passes
 * through ReadRecipes, which yields named recipes and counts problems in a FieldReadContext;
 * Render turns a name and a recipe into samples, and WavFile wraps them as file bytes. The tests
 * on filters, sweeps and loops build recipes in code instead and compare how often the signal
 * changes sign. The stored clips must have been built before the first test runs.
 */
#include "tools/gen_audio/SoundRecipe.h"

#include "engine/content/AudioClip.h"
#include "engine/serial/FieldReadContext.h"
#include "tests/support/CapturedLog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace
{

engine::Json ShippedRecipes()
{
    std::ifstream in(std::string(ZENTU_SOURCE_DIR) + "/content/Audio/SoundRecipes.json");
    std::stringstream text;
    text << in.rdbuf();
    return engine::Json::parse(text.str());
}

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Hands back the recipes and, through problems, how many faults the context counted. The reader
// doesn't stop at a fault, so both results are meaningful together.
std::vector<tools::NamedRecipe> Read(const engine::Json& document, std::size_t& problems)
{
    engine::FieldReadContext context("SoundRecipes.json", engine::FieldReadMode::Authored);
    auto recipes = tools::ReadRecipes(document, context);
    problems = context.ProblemCount();
    return recipes;
}

// How often the signal changes sign, per sample: high for bright sounds, low for dull ones.
double CrossingRate(const std::vector<std::int16_t>& samples, std::size_t from, std::size_t to)
{
    std::size_t crossings = 0;
    // Each sample is compared with the one before it, and zero counts as positive. A 400 Hz sine
    // changes sign 800 times a second, so at 44100 samples a second the rate is about 0.018. The
    // range must not be empty, as the count is divided by its length.
    for (std::size_t i = from + 1; i < to; ++i)
        crossings += (samples[i - 1] < 0) != (samples[i] < 0) ? 1 : 0;
    return static_cast<double>(crossings) / static_cast<double>(to - from);
}

TEST(GenAudio, EveryShippedRecipeRendersToTheClipTheBuildMadeOfIt)
{
    std::size_t problems = 0;
    const auto recipes = Read(ShippedRecipes(), problems);
    ASSERT_EQ(problems, 0u);
    // Without a lower limit, an empty list would skip the loop and pass with nothing checked.
    ASSERT_GE(recipes.size(), 20u);
    for (const tools::NamedRecipe& named : recipes)
    {
        SCOPED_TRACE(named.name);
        const std::vector<std::int16_t> samples = tools::Render(named.name, named.recipe);
        EXPECT_EQ(samples.size(), static_cast<std::size_t>(std::lround(named.recipe.seconds * tools::SampleRate)));
        // The projection only steers the comparison: max returns the sample itself, which may be
        // negative, so the checks below take its absolute value again.
        const auto loudest = std::ranges::max(samples, {}, [](std::int16_t s) { return std::abs(int(s)); });
        EXPECT_LE(std::abs(int(loudest)), std::lround(tools::PeakLevel * 32767.0)) << "never clips";
        EXPECT_GT(std::abs(int(loudest)), 1000) << "not silent";

        const std::string file = ReadFile(std::string(ZENTU_SOURCE_DIR) + "/content/Audio/Clips/" + named.name + ".wav");
        // Covers the header as well as the samples, so a recipe changed without rebuilding its
        // clip fails here.
        EXPECT_EQ(file, tools::WavFile(samples)) << "the build's clip is what the recipe renders, byte for byte";
        const std::vector<std::uint8_t> bytes(file.begin(), file.end());
        const auto read = engine::ReadWavClip(bytes);
        ASSERT_NE(read.asset, nullptr) << read.error;
        EXPECT_EQ(read.asset->Channels(), 1);
        EXPECT_EQ(read.asset->SampleRate(), 44100u);
        // The sample count is rounded to the nearest whole sample, so the length can be off by
        // half a sample; one sample is allowed.
        EXPECT_NEAR(read.asset->LengthSeconds(), named.recipe.seconds, 1.0 / 44100.0);
    }
}

TEST(GenAudio, TheSameRecipeAndNameAlwaysRenderTheSameSamples)
{
    tools::SoundRecipe recipe;
    recipe.seconds = 0.2f;
    recipe.layers = {tools::SoundLayer{}};
    EXPECT_EQ(tools::Render("sfx-a", recipe), tools::Render("sfx-a", recipe));
    // The name takes part in the rendering: two sounds with equal recipes still differ, and
    // renaming a sound changes its samples.
    EXPECT_NE(tools::Render("sfx-a", recipe), tools::Render("sfx-b", recipe)) << "each sound has its own noise";
}

TEST(GenAudio, FiltersSweepsAndLoopsShapeTheSound)
{
    tools::SoundRecipe bright;
    bright.seconds = 0.5f;
    bright.layers = {tools::SoundLayer{}};
    tools::SoundRecipe dull = bright;
    dull.layers[0].lowPass = 500.0f;
    // Both renders use the name "noise", so they differ by the filter and not by the noise that
    // the name selects.
    const auto brightSamples = tools::Render("noise", bright);
    const auto dullSamples = tools::Render("noise", dull);
    EXPECT_GT(CrossingRate(brightSamples, 0, brightSamples.size()), 4 * CrossingRate(dullSamples, 0, dullSamples.size()))
        << "a low-pass takes the highs out";

    tools::SoundRecipe sweep;
    sweep.seconds = 0.4f;
    sweep.layers = {tools::SoundLayer{}};
    sweep.layers[0].source = tools::SoundSource::Sine;
    sweep.layers[0].frequency = 400.0f;
    sweep.layers[0].frequencyEnd = 80.0f;
    const auto falling = tools::Render("sweep", sweep);
    const std::size_t half = falling.size() / 2;
    // If the fall from 400 to 80 Hz were linear, the halves would average 320 and 160 Hz, a ratio
    // of 2, which leaves room above the 1.5 asked for.
    EXPECT_GT(CrossingRate(falling, 0, half), 1.5 * CrossingRate(falling, half, falling.size())) << "falls in pitch";

    // Starts from the low-passed recipe, whose neighbouring samples lie close together, so a jump
    // at the seam would stand out. Attack and release are zero because a fade at both ends would
    // make the seam quiet whether or not the loop joins up.
    tools::SoundRecipe loop = dull;
    loop.layers[0].attack = 0.0f;
    loop.layers[0].release = 0.0f;
    loop.loop = true;
    const auto looped = tools::Render("loop", loop);
    int largestStep = 0;
    for (std::size_t i = 1; i < looped.size(); ++i)
        largestStep = std::max(largestStep, std::abs(looped[i] - looped[i - 1]));
    // Played in a loop, the last sample is followed by the first, so that step must be no larger
    // than the largest one inside the clip.
    EXPECT_LE(std::abs(looped.front() - looped.back()), largestStep) << "the end runs into the start like any step";
}

TEST(GenAudio, ABrokenRecipeIsReportedNamingTheSoundAndTheKey)
{
    tests::CapturedLog log;
    const auto document = engine::Json::parse(R"({"sounds": {
        "sfx-good": {"seconds": 0.1, "layers": [{"source": "Sine"}]},
        "sfx-bad": {"seconds": -1, "layers": [{"source": "Kazoo", "lowpass": 300}]},
        "../escape": {"seconds": 0.1, "layers": [{"source": "Noise"}]},
        "sfx-empty": {"seconds": 0.1, "layers": []}}})");
    std::size_t problems = 0;
    const auto recipes = Read(document, problems);
    // Two faults come from the layer of sfx-bad (an unknown source and the misspelt key "lowpass",
    // where the field is lowPass), one from its negative length, one from the name "../escape" and
    // one from the empty layer list.
    EXPECT_EQ(problems, 5u);
    for (const char* where : {"sounds.sfx-bad.seconds", "sounds.sfx-bad.layers[0].source",
                              "sounds.sfx-bad.layers[0].lowpass", "'../escape' is no clip name",
                              "sounds.sfx-empty.layers"})
    {
        SCOPED_TRACE(where);
        EXPECT_TRUE(log.ContainsWarning(where));
    }
    // Faulty values don't drop a sound: sfx-good, sfx-bad and sfx-empty are all returned. Just the
    // entry whose name can't be a clip name is missing.
    EXPECT_EQ(recipes.size(), 3u) << "the bad name is left out";

    std::size_t none = 0;
    (void)Read(engine::Json::parse(R"({"clips": {}})"), none);
    EXPECT_EQ(none, 1u) << "a document without sounds";
}

} // namespace
