// The mix played through SDL_mixer on SDL's "disk" driver, which writes the output (16-bit stereo) to a file that
// the tests read back.

#include "engine/audio/MixerDevice.h"
#include "engine/audio/MixerOutput.h"

#include "tests/engine/audio/AudioTestScene.h"
#include "tests/support/CapturedLog.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <thread>

namespace
{

using engine::Vector3;

// A 440 Hz tone at half of full scale.
std::shared_ptr<engine::AudioClip> ToneClip(double seconds)
{
    const auto frames = static_cast<std::size_t>(seconds * 44100.0);
    std::vector<std::int16_t> samples(frames);
    for (std::size_t i = 0; i < frames; ++i)
        samples[i] = static_cast<std::int16_t>(16000.0 * std::sin(2.0 * 3.14159265 * 440.0 * double(i) / 44100.0));
    return std::make_shared<engine::AudioClip>(1, 44100, std::move(samples));
}

// The sound output on the disk driver, writing into a file of the test's own.
class DiskOutput
{
public:
    explicit DiskOutput(const std::filesystem::path& file)
        : m_File(file)
    {
        // Both variables must be set before the device is created, because SDL picks its driver
        // and output file when audio is opened. The final 1 replaces a value already in the
        // environment.
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
        m_Device = std::make_unique<engine::MixerDevice>();
    }
    ~DiskOutput()
    {
        // The device closes before the variables are removed. After Close() the pointer is already
        // null and this does nothing.
        m_Device.reset();
        unsetenv("SDL_AUDIODRIVER");
        unsetenv("SDL_DISKAUDIOFILE");
    }

    [[nodiscard]] engine::MixerDevice& Device() { return *m_Device; }
    // Closes the output and reads what it wrote: the energy of each ear.
    void Close(double& left, double& right)
    {
        // Destroying the device closes the file, so the read below sees everything that was
        // written. Device() must not be called after this.
        m_Device.reset();
        std::ifstream in(m_File, std::ios::binary);
        const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        left = 0.0;
        right = 0.0;
        const auto* samples = reinterpret_cast<const std::int16_t*>(bytes.data());
        // Samples alternate left and right, two bytes each. The bound drops an incomplete pair at
        // the end: 10 bytes hold five samples, so two pairs are read and the fifth sample is left
        // out.
        for (std::size_t i = 0; i + 1 < bytes.size() / 2; i += 2)
        {
            // Squares are summed as double, since a sum of many 16-bit squares would overflow an
            // int.
            left += double(samples[i]) * samples[i];
            right += double(samples[i + 1]) * samples[i + 1];
        }
    }

private:
    std::filesystem::path m_File;
    std::unique_ptr<engine::MixerDevice> m_Device;
};

// Frames of 1/60 s, each also waited out on the real clock, so the output plays as far as the mix has got.
void PlayFor(tests::AudioTestScene& scene, int frames)
{
    for (int i = 0; i < frames; ++i)
    {
        scene.Step();
        // Without this wait the scene would run through its frames before the output had time to
        // write the tone.
        std::this_thread::sleep_for(std::chrono::microseconds(16667));
    }
}

struct PanCase
{
    const char* name;
    Vector3 sourceAt;
    double minRightOverLeft; // the right ear's energy over the left's
    double maxRightOverLeft;
};

// GoogleTest finds this by argument lookup and prints the case's name in messages instead of its
// raw bytes.
void PrintTo(const PanCase& c, std::ostream* out)
{
    *out << c.name;
}

class MixerPanning : public ::testing::TestWithParam<PanCase>
{
};

TEST_P(MixerPanning, APlacedSourceIsHeardFromItsSideOfTheListener)
{
    const PanCase& c = GetParam();
    tests::CapturedLog log;
    tests::TempDir folder;
    DiskOutput output(folder.Path() / "out.raw");
    ASSERT_TRUE(output.Device().IsOpen()) << "SDL's disk audio driver did not open";
    tests::AudioTestScene scene;
    // Output() is null until a device is set, so this comes before any use of it.
    scene.System().SetDevice(&output.Device());
    ASSERT_NE(scene.System().Output(), nullptr);
    scene.Spawn("Ears").AddComponent<engine::AudioListener>();
    engine::GameObject& speaker = scene.Spawn("Speaker");
    speaker.GetTransform().SetPosition(c.sourceAt);
    auto& source = speaker.AddComponent<engine::AudioSource>();
    source.clip = ToneClip(0.4);
    source.spatialBlend = 1.0f;
    source.Play();
    // 12 frames are 0.2 s, halfway through the 0.4 s tone. The 30 after them bring the total to
    // 0.7 s, well past its end.
    PlayFor(scene, 12);
    EXPECT_EQ(scene.System().Output()->BusyChannels(), 1);
    PlayFor(scene, 30);
    EXPECT_EQ(scene.System().Output()->BusyChannels(), 0) << "the channel is free once the clip has played";
    // The scene outlives the device here, because Close() destroys it below, so the audio system
    // has to let go of it first.
    scene.System().SetDevice(nullptr);

    double left = 0.0;
    double right = 0.0;
    output.Close(left, right);
    // Guards the ratio, which would mean nothing for a silent file.
    ASSERT_GT(left + right, 1e9) << "the tone reached the output";
    // The divisor is kept at 1 or more, since a source on the right may leave the left ear with no
    // energy.
    const double ratio = right / std::max(left, 1.0);
    EXPECT_GE(ratio, c.minRightOverLeft);
    EXPECT_LE(ratio, c.maxRightOverLeft);
    EXPECT_FALSE(log.HasProblems());
}

// The limits mirror each other: 20 on the right matches 1/20 = 0.05 on the left, and 0.8 is
// 1/1.25, so ahead allows the same imbalance either way.
INSTANTIATE_TEST_SUITE_P(Sides, MixerPanning,
                         ::testing::Values(PanCase{"Right", {3.0f, 0.0f, 0.0f}, 20.0, 1e12},
                                           PanCase{"Left", {-3.0f, 0.0f, 0.0f}, 0.0, 0.05},
                                           PanCase{"Ahead", {0.0f, 0.0f, 3.0f}, 0.8, 1.25}),
                         [](const auto& param) { return std::string(param.param.name); });

TEST(MixerOutput, ChannelsAreReusedOnceTheirVoicesEndAndAFullMixerDropsWhatCannotBeHeard)
{
    tests::CapturedLog log;
    tests::TempDir folder;
    DiskOutput output(folder.Path() / "out.raw");
    ASSERT_TRUE(output.Device().IsOpen());
    const int channels = output.Device().MixingChannels();
    ASSERT_EQ(channels, engine::MixerSettings{}.mixingChannels);
    tests::AudioTestScene scene;
    scene.System().SetDevice(&output.Device());
    engine::MixerOutput& mixer = *scene.System().Output();
    scene.Spawn("Ears").AddComponent<engine::AudioListener>();
    auto& source = scene.Spawn("Gun").AddComponent<engine::AudioSource>();
    const auto shot = ToneClip(0.05);

    // Three rounds of three shots start nine voices in total; the channels must be empty again
    // before the next round.
    for (int round = 0; round < 3; ++round)
    {
        SCOPED_TRACE(round);
        for (int i = 0; i < 3; ++i)
            source.PlayOneShot(shot);
        scene.Step();
        EXPECT_EQ(mixer.BusyChannels(), 3);
        // Ten frames are about 0.17 s of scene time, past the 0.05 s shot. There is no real
        // waiting, so channels are freed by the scene's clock.
        scene.Step(10);
        EXPECT_EQ(mixer.BusyChannels(), 0);
    }
    EXPECT_EQ(mixer.StartedVoices(), 9u);

    // More at once than there are channels: as loud as those playing, the extra ones are not heard.
    source.volume = 0.2f;
    // All shots are equally loud, so none can displace another: the first ones fill the channels
    // and the remaining eight are dropped.
    for (int i = 0; i < channels + 8; ++i)
        source.PlayOneShot(shot);
    scene.Step();
    EXPECT_EQ(mixer.BusyChannels(), channels);
    EXPECT_EQ(mixer.DroppedVoices(), 8u);
    EXPECT_EQ(mixer.StartedVoices(), 9u + static_cast<std::uint64_t>(channels));
    // A louder one takes the channel of a quieter one.
    auto& loud = scene.Spawn("Cannon").AddComponent<engine::AudioSource>();
    // At its default volume this source is louder than the 0.2 shots. Two frames are about 0.033
    // s, so those shots still hold all the channels and one must give way: one more voice is
    // started while the busy count stays the same.
    loud.PlayOneShot(shot);
    scene.Step();
    EXPECT_EQ(mixer.BusyChannels(), channels);
    EXPECT_EQ(mixer.StartedVoices(), 10u + static_cast<std::uint64_t>(channels));
    scene.System().SetDevice(nullptr);
    EXPECT_FALSE(log.HasProblems());
}

TEST(MixerOutput, HeadlessTheMixIsRecordedAndNothingPlays)
{
    tests::AudioTestScene scene;
    EXPECT_EQ(scene.System().Output(), nullptr) << "the headless backend has no output";
    auto& source = scene.Spawn("Gun").AddComponent<engine::AudioSource>();
    source.PlayOneShot(ToneClip(0.1));
    // With no device set, the play is still recorded and the step still computes the mix, which is
    // what lets other tests check sound without an output.
    scene.Step();
    EXPECT_EQ(scene.System().Plays().size(), 1u);
    EXPECT_EQ(scene.System().Mixed().size(), 1u);
}

} // namespace
