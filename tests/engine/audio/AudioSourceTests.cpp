/*
 * Checks the audio model without a sound device: sources are played on a scene stepped by hand,
 * and the results are read from the source itself, the current mix or the record of plays. A play
 * is recorded when it is called, while the mix is looked at after a step. Time moves only through
 * steps, so clip lengths are turned into frame counts. The gain cases skip playback and call the
 * gain calculation directly with a placed source and listener.
 */
#include "engine/audio/AudioSource.h"

#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSystem.h"
#include "engine/content/Resources.h"
#include "engine/object/Transform.h"
#include "tests/engine/audio/AudioTestScene.h"
#include "tests/support/CapturedLog.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

using engine::AudioSource;

TEST(AudioSourcePlayback, AOneShotEndsAtItsClipsLengthWhateverTheTimeScale)
{
    tests::AudioTestScene scene;
    AudioSource& source = scene.Spawn("Ring0").AddComponent<AudioSource>();
    source.clip = tests::SilentClip(0.25);
    scene.Scene().GetTime().SetTimeScale(0.1f); // slow motion does not stretch sounds
    scene.Step();

    source.Play();
    EXPECT_TRUE(source.IsPlaying());
    constexpr double frame = 1.0 / 64.0; // exact in binary, so the end falls on a frame
    // 15 frames make 0.234375 s, just short of the clip's 0.25 s. If the time scale applied, even
    // the sixteenth frame would only bring playback to 0.025 s and the clip would still be
    // playing.
    scene.Step(15, frame);
    EXPECT_TRUE(source.IsPlaying());
    EXPECT_DOUBLE_EQ(source.PlaybackTime(), 15.0 / 64.0);
    scene.Step(1, frame); // 0.25 s: the clip is over
    EXPECT_FALSE(source.IsPlaying());
    EXPECT_EQ(source.PlaybackTime(), 0.0);
}

TEST(AudioSourcePlayback, ALoopPlaysOnUntilStoppedAndAPitchShortensAClip)
{
    tests::AudioTestScene scene;
    AudioSource& heli = scene.Spawn("MainCamera").AddComponent<AudioSource>();
    heli.clip = tests::SilentClip(1.0);
    heli.loop = true;
    heli.Play();
    // 150 frames of 1/60 s make 2.5 s, so two full loops are dropped and 0.5 s remains. The
    // comparison has a tolerance because 1/60 is not exact in binary.
    scene.Step(150);
    EXPECT_TRUE(heli.IsPlaying());
    EXPECT_NEAR(heli.PlaybackTime(), 0.5, 1e-6) << "2.5 s into a 1 s loop";
    heli.Stop();
    EXPECT_FALSE(heli.IsPlaying());

    AudioSource& fast = scene.Spawn("Fast").AddComponent<AudioSource>();
    fast.clip = tests::SilentClip(1.0);
    fast.pitch = 2.0f;
    fast.Play();
    // At double pitch the clip needs 30 frames; the 31st absorbs rounding in the summed frame
    // times. At normal pitch it would be only about halfway through.
    scene.Step(31);
    EXPECT_FALSE(fast.IsPlaying()) << "at double speed a 1 s clip lasts 0.5 s";
}

TEST(AudioSourcePlayback, OneShotsLayerOverThePlayedClipAndDisablingSilencesAll)
{
    tests::AudioTestScene scene;
    engine::GameObject& object = scene.Spawn("Weapon");
    AudioSource& source = object.AddComponent<AudioSource>();
    source.clip = tests::SilentClip(0.5);
    source.Play();
    source.PlayOneShot(tests::SilentClip(1.0), 0.5f);
    // 40 frames are about 0.67 s: past the 0.5 s clip but inside the 1 s one-shot. IsPlaying
    // therefore covers one-shots as well as the main clip.
    scene.Step(40);
    EXPECT_TRUE(source.IsPlaying()) << "the longer one-shot still sounds after the clip";
    scene.Step();
    ASSERT_EQ(scene.System().Mixed().size(), 1u);
    // 0.5 is the scale given to PlayOneShot, which shows that the remaining voice is the one-shot
    // and not the clip.
    EXPECT_FLOAT_EQ(scene.System().Mixed()[0].left, 0.5f);

    object.SetActive(false);
    EXPECT_FALSE(source.IsPlaying());
}

TEST(AudioSourcePlayback, SourcesAddedAtRunTimeAreFoundBelowTheirObjectAndLeaveTheMixWhenDestroyed)
{
    tests::AudioTestScene scene;
    engine::GameObject& heli = scene.Spawn("Heli");
    engine::GameObject& rotor = heli.CreateChild("Rotor");
    AudioSource& engineLoop = heli.AddComponent<AudioSource>();
    AudioSource& rotorLoop = rotor.AddComponent<AudioSource>();
    for (AudioSource* source : {&engineLoop, &rotorLoop})
    {
        source->clip = tests::SilentClip(1.0);
        source->loop = true;
        source->Play();
    }
    std::vector<AudioSource*> below;
    // The search includes the object it starts from, whose own source comes before the child's.
    heli.GetComponentsInChildren(below);
    EXPECT_EQ(below, (std::vector<AudioSource*>{&engineLoop, &rotorLoop}));
    scene.Step();
    EXPECT_EQ(scene.System().Mixed().size(), 2u);

    // Only the component is destroyed here; the Rotor object stays until its parent goes below.
    rotorLoop.Destroy();
    scene.Step(2);
    ASSERT_EQ(scene.System().Mixed().size(), 1u) << "a destroyed source is no longer heard";
    EXPECT_EQ(scene.System().Mixed()[0].source.Get(), &engineLoop);

    heli.Destroy();
    scene.Step(2);
    EXPECT_TRUE(scene.System().Mixed().empty());
    ASSERT_EQ(scene.System().Plays().size(), 2u) << "the record keeps the plays of destroyed sources";
    // The record holds the name separately from the handle, so an old play can still be identified
    // after Get() has turned null.
    EXPECT_EQ(scene.System().Plays()[1].sourceName, "Rotor");
    EXPECT_EQ(scene.System().Plays()[1].source.Get(), nullptr);
}

TEST(AudioSourcePlayback, PlayingWithoutAClipOrWhileDisabledIsRefusedAndNotRecorded)
{
    tests::CapturedLog log;
    tests::AudioTestScene scene;
    AudioSource& source = scene.Spawn("Empty").AddComponent<AudioSource>();
    source.Play();
    EXPECT_TRUE(log.ContainsWarning("without a clip"));
    // With a clip in place, being disabled is the only reason left for the second refusal.
    source.clip = tests::SilentClip(0.1);
    source.SetEnabled(false);
    source.Play();
    EXPECT_TRUE(log.ContainsWarning("disabled or inactive"));
    EXPECT_FALSE(source.IsPlaying());
    EXPECT_EQ(scene.System().TotalPlays(), 0u);
}

TEST(AudioClips, ClipsAreFoundByNameAndAMissingOneIsLogged)
{
    tests::CapturedLog log;
    tests::TempDir content;
    tests::WriteSilentClips(content, {{"sfx-reload-success", 0.16}});
    // Declared before the scene, which is handed a pointer to it, so that the resources are
    // destroyed after the scene.
    engine::Resources resources(content.Path());
    tests::AudioTestScene scene(&resources);

    const auto clip = scene.System().Clip("sfx-reload-success");
    ASSERT_NE(clip, nullptr);
    EXPECT_NEAR(clip->LengthSeconds(), 0.16, 1e-4);
    // Comparing the shared pointers checks that a second lookup returns the same clip object, not
    // another one loaded from the file.
    EXPECT_EQ(scene.System().Clip("sfx-reload-success"), clip);
    EXPECT_FALSE(log.ContainsWarning("No sound clip"));
    // The name is misspelled on purpose: a missing clip gives null and a warning that quotes the
    // name asked for.
    EXPECT_EQ(scene.System().Clip("sfx-reload-fial"), nullptr);
    EXPECT_TRUE(log.ContainsWarning("No sound clip is named 'sfx-reload-fial'"));
}

TEST(AudioRecorder, EveryPlayIsRecordedWithWhatWhereAndWhen)
{
    tests::TempDir content;
    tests::WriteSilentClips(content, {{"sfx-fire-assault", 0.07}});
    engine::Resources resources(content.Path());
    tests::AudioTestScene scene(&resources);
    engine::GameObject& ring = scene.Spawn("SoundsRing");
    ring.GetTransform().SetPosition({4, 1, -2});
    AudioSource& source = ring.AddComponent<AudioSource>();
    auto clip = scene.System().Clip("sfx-fire-assault");
    ASSERT_NE(clip, nullptr);
    source.clip = clip;
    source.volume = 0.8f;
    source.spatialBlend = 1.0f;
    scene.Step(3);

    source.Play();
    // No step follows these two calls, so both entries must be written by the calls themselves, at
    // the time the three earlier frames reached: 3/60 s.
    source.PlayOneShot(clip, 0.5f);

    const auto& plays = scene.System().Plays();
    ASSERT_EQ(plays.size(), 2u);
    EXPECT_EQ(plays[0].clip, "sfx-fire-assault");
    EXPECT_EQ(plays[0].position, (engine::Vector3{4, 1, -2}));
    EXPECT_FLOAT_EQ(plays[0].volume, 0.8f);
    EXPECT_FLOAT_EQ(plays[0].spatialBlend, 1.0f);
    EXPECT_FALSE(plays[0].loop);
    EXPECT_EQ(plays[0].source, engine::Handle<AudioSource>(source));
    EXPECT_EQ(plays[0].sourceName, "SoundsRing");
    EXPECT_DOUBLE_EQ(plays[0].time, 3.0 / 60.0);
    EXPECT_TRUE(plays[1].oneShot);
    // A one-shot's recorded volume is the source's volume times its own scale: 0.8 * 0.5 = 0.4.
    EXPECT_FLOAT_EQ(plays[1].volume, 0.4f);
}

// One source placement and the ear gains expected from it. The distance limits are not part of a
// case: the test body fixes them at 2 and 10, and the expected gains depend on those numbers.
struct GainCase
{
    // Becomes the last part of the test's name, so it must be unique among the cases and made of
    // letters, digits or underscores.
    const char* name;
    engine::Vector3 sourcePosition;
    // 0 ignores position altogether, 1 applies panning and distance in full, and values between
    // mix the two.
    float spatialBlend;
    engine::AudioRolloffMode rolloff;
    float left;
    float right;
};

class AudioGainsTest : public ::testing::TestWithParam<GainCase>
{
};

TEST_P(AudioGainsTest, PlacedSoundsArePannedAndFadedForTheListener)
{
    const GainCase& c = GetParam();
    tests::AudioTestScene scene;
    engine::GameObject& camera = scene.Spawn("MainCamera");
    camera.GetTransform().SetPosition({0, 0, 0});
    camera.GetTransform().SetEulerAngles({0, 90, 0}); // facing +X: its right is -Z
    camera.AddComponent<engine::AudioListener>();
    engine::GameObject& object = scene.Spawn("Source");
    object.GetTransform().SetPosition(c.sourcePosition);
    AudioSource& source = object.AddComponent<AudioSource>();
    source.spatialBlend = c.spatialBlend;
    source.rolloffMode = c.rolloff;
    source.minDistance = 2.0f;
    source.maxDistance = 10.0f;

    // Gains is a static function of its arguments, so nothing has to be played or stepped first.
    const engine::EarGains gains = engine::AudioSystem::Gains(source, c.sourcePosition, &camera.GetTransform());
    EXPECT_NEAR(gains.left, c.left, 1e-4f);
    EXPECT_NEAR(gains.right, c.right, 1e-4f);
}

// Linear fade falls from 1 at distance 2 to 0 at 10: at 6 it is (10 - 6) / (10 - 2) = 0.5, and at
// 12 it stays 0. Logarithmic fade is 2 / distance, so 4 gives 0.5, and 40 is held at 10 and gives
// 0.2. A source straight ahead reaches both ears in full, and one fully to the side reaches one
// ear. Half blend averages that with the flat sound: a source on the left has 1 and 0 placed, 1
// and 1 flat, so 1 and 0.5.
INSTANTIATE_TEST_SUITE_P(
    Ears, AudioGainsTest,
    ::testing::Values(
        GainCase{"FlatIsTheSameEverywhere", {0, 0, -50}, 0.0f, engine::AudioRolloffMode::Linear, 1, 1},
        GainCase{"AheadWithinMinDistance", {1, 0, 0}, 1.0f, engine::AudioRolloffMode::Linear, 1, 1},
        GainCase{"HardRightIsRightOnly", {0, 0, -2}, 1.0f, engine::AudioRolloffMode::Linear, 0, 1},
        GainCase{"LinearHalfWay", {6, 0, 0}, 1.0f, engine::AudioRolloffMode::Linear, 0.5f, 0.5f},
        GainCase{"LinearSilentAtMax", {0, 0, 12}, 1.0f, engine::AudioRolloffMode::Linear, 0, 0},
        GainCase{"LogarithmicAtTwiceMin", {4, 0, 0}, 1.0f, engine::AudioRolloffMode::Logarithmic, 0.5f, 0.5f},
        GainCase{"LogarithmicHeldPastMax", {40, 0, 0}, 1.0f, engine::AudioRolloffMode::Logarithmic, 0.2f, 0.2f},
        GainCase{"HalfBlendLeft", {0, 0, 2}, 0.5f, engine::AudioRolloffMode::Linear, 1.0f, 0.5f}),
    [](const ::testing::TestParamInfo<GainCase>& testCase) { return std::string(testCase.param.name); });

TEST(AudioMix, SoundsAreHeardFromTheFirstEnabledListener)
{
    tests::AudioTestScene scene;
    engine::GameObject& left = scene.Spawn("LeftEar");
    left.GetTransform().SetPosition({10, 0, 0}); // the source is to its left
    engine::AudioListener& first = left.AddComponent<engine::AudioListener>();
    engine::GameObject& object = scene.Spawn("Source");
    AudioSource& source = object.AddComponent<AudioSource>();
    source.clip = tests::SilentClip(1.0);
    source.spatialBlend = 1.0f;
    // The listener is 10 away, inside this distance, so there is no fade and panning alone decides
    // the gains.
    source.minDistance = 20.0f;
    source.Play();

    scene.Step();
    ASSERT_EQ(scene.System().Mixed().size(), 1u);
    EXPECT_FLOAT_EQ(scene.System().Mixed()[0].right, 0.0f);
    EXPECT_EQ(scene.System().Listener(), &first);

    // The source sits at the origin as well, so hearing it from there removes the panning and the
    // right ear goes from 0 to 1.
    first.SetEnabled(false);
    scene.Step();
    EXPECT_FLOAT_EQ(scene.System().Mixed()[0].right, 1.0f) << "without a listener the sound is heard from the origin";
}

} // namespace
