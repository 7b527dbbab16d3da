/*
 * Checks how sound entries choose a clip and what then reaches the audio system. The fixture
 * writes silent clips and two JSON entries into a temporary folder, and Content() opens it with
 * the audio asset types registered. The randomized entry's probabilities add up to 0.8, and the
 * tests use that gap: as loaded it gives a warning and some silent draws, and after Normalize() it
 * is gone. The draws come from seeded generators, so a run is repeatable.
 */
#include "engine/audio/SoundEntry.h"

#include "engine/audio/AudioRegistration.h"
#include "engine/audio/AudioSource.h"
#include "engine/content/AudioClip.h"
#include "engine/content/Resources.h"
#include "engine/math/Random.h"
#include "tests/engine/audio/AudioTestScene.h"
#include "tests/support/CapturedLog.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <map>

namespace
{

class SoundEntryTest : public ::testing::Test
{
protected:
    SoundEntryTest()
    {
        tests::WriteSilentClips(m_Content, {{"sfx-alien-hit-1", 0.1}, {"sfx-alien-hit-2", 0.1}, {"sfx-fire-mg", 0.05}});
        m_Content.WriteFile("Audio/Entries/AlienHit.json", R"({"assetType": "SoundEntryRandomized", "volume": 0.9,
            "m_Clips": [{"clip": "Audio/Clips/sfx-alien-hit-1", "probability": 0.5},
                        {"clip": "Audio/Clips/sfx-alien-hit-2", "probability": 0.3}]})");
        m_Content.WriteFile("Audio/Entries/FireMg.json",
                            R"({"assetType": "SoundEntry", "m_Clip": "Audio/Clips/sfx-fire-mg", "volume": 0.7})");
    }

    engine::Resources& Content()
    {
        if (!m_Resources)
        {
            // Made on the first call, so a log captured at the start of a test also sees what
            // registering and loading report.
            m_Resources = std::make_unique<engine::Resources>(m_Content.Path());
            engine::RegisterAudioAssets(*m_Resources);
        }
        return *m_Resources;
    }

    // Declared before the resources that read from it, so the folder outlives them on destruction.
    tests::TempDir m_Content;
    std::unique_ptr<engine::Resources> m_Resources;
};

TEST_F(SoundEntryTest, ARandomizedEntryPlaysEachClipAsOftenAsItsProbabilitySays)
{
    tests::CapturedLog log;
    const auto hit = Content().Load<engine::SoundEntryRandomized>("Audio/Entries/AlienHit");
    ASSERT_NE(hit, nullptr);
    EXPECT_FLOAT_EQ(hit->volume, 0.9f);
    EXPECT_TRUE(log.ContainsWarning("Audio/Entries/AlienHit.json: m_Clips")) << "0.8 is not 1";

    tests::AudioTestScene scene(&Content());
    engine::AudioSource& source = scene.Spawn("Alien").AddComponent<engine::AudioSource>();
    engine::Random random(2024);
    constexpr int plays = 10000;
    int silent = 0;
    for (int i = 0; i < plays; ++i)
    {
        if (auto clip = hit->GetClip(random))
            source.PlayOneShot(std::move(clip), hit->volume);
        else
            ++silent;
        source.Stop();
    }
    std::map<std::string, int> heard;
    for (const engine::AudioPlayRecord& play : scene.System().Plays())
        ++heard[play.clip];

    // Over 10000 draws at 0.5 the standard deviation of the share is about 0.005, so 0.02 leaves
    // room for four of them.
    EXPECT_NEAR(heard["sfx-alien-hit-1"] / double(plays), 0.5, 0.02);
    EXPECT_NEAR(heard["sfx-alien-hit-2"] / double(plays), 0.3, 0.02);
    EXPECT_NEAR(silent / double(plays), 0.2, 0.02) << "the missing fifth plays nothing";
    EXPECT_EQ(scene.System().TotalPlays(), static_cast<std::uint64_t>(plays - silent));

    // Each draw moves its generator on, so the comparison needs two of them started from the same
    // seed.
    engine::Random again(2024);
    engine::Random other(2024);
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(hit->GetClip(again), hit->GetClip(other)) << "the same seed chooses the same clips";
}

TEST_F(SoundEntryTest, NormalizingMakesTheProbabilitiesAddUpToOne)
{
    const auto hit = Content().Load<engine::SoundEntryRandomized>("Audio/Entries/AlienHit");
    ASSERT_NE(hit, nullptr);
    // Normalize() changes the entry it is called on, so it runs on a copy and the loaded entry
    // keeps 0.5 and 0.3. Divided by their sum of 0.8 they become 0.625 and 0.375.
    auto copy = std::make_shared<engine::SoundEntryRandomized>();
    copy->m_Clips = hit->m_Clips;
    copy->Normalize();
    EXPECT_FLOAT_EQ(copy->m_Clips[0].probability, 0.625f);
    EXPECT_FLOAT_EQ(copy->m_Clips[1].probability, 0.375f);
    engine::Random random(7);
    for (int i = 0; i < 1000; ++i)
        ASSERT_NE(copy->GetClip(random), nullptr) << "after normalizing every draw plays";
}

TEST_F(SoundEntryTest, APlainEntryAlwaysGivesItsClip)
{
    tests::CapturedLog log;
    const auto fire = Content().Load<engine::SoundEntry>("Audio/Entries/FireMg");
    ASSERT_NE(fire, nullptr);
    engine::Random random(1);
    // Compares pointers and not sound data, so both loads must come to the same clip object.
    EXPECT_EQ(fire->GetClip(random), Content().Load<engine::AudioClip>("Audio/Clips/sfx-fire-mg"));
    EXPECT_FLOAT_EQ(fire->volume, 0.7f);
    EXPECT_TRUE(log.Messages(engine::LogLevel::Warning).empty());
}

} // namespace
