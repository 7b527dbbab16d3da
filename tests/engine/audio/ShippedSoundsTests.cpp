/*
 * Loads the sound entries under Audio/Entries/ from the content folder of the source tree. Each
 * entry goes through the resources and is then checked by its concrete type: a plain one needs a
 * clip longer than zero seconds, a randomized one needs a clip for every choice and probabilities
 * that add up to 1. The log is captured from before registration and judged last.
 */
#include "engine/audio/AudioRegistration.h"
#include "engine/audio/SoundEntry.h"
#include "engine/content/AudioClip.h"
#include "engine/content/Resources.h"
#include "tests/support/CapturedLog.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

TEST(ShippedSounds, EveryEntryLoadsWithItsGeneratedClipsAndRandomEntriesAddUpToOne)
{
    tests::CapturedLog log;
    engine::Resources resources(std::string(ZENTU_SOURCE_DIR) + "/content");
    engine::RegisterAudioAssets(resources);

    int entries = 0;
    for (const std::string& name : resources.Names())
    {
        if (!name.starts_with("Audio/Entries/"))
            continue;
        SCOPED_TRACE(name);
        ++entries;
        const auto entry = resources.Load<engine::SoundEntryBase>(name);
        ASSERT_NE(entry, nullptr);
        if (const auto* plain = dynamic_cast<const engine::SoundEntry*>(entry.get()))
        {
            ASSERT_NE(plain->m_Clip, nullptr);
            EXPECT_GT(plain->m_Clip->LengthSeconds(), 0.0);
        }
        else if (const auto* random = dynamic_cast<const engine::SoundEntryRandomized*>(entry.get()))
        {
            float sum = 0.0f;
            for (const auto& choice : random->m_Clips)
            {
                ASSERT_NE(choice.clip, nullptr);
                sum += choice.probability;
            }
            EXPECT_NEAR(sum, 1.0f, engine::SoundEntryRandomized::ProbabilityTolerance);
        }
    }
    // A floor on the count, because an empty listing would otherwise pass without checking one
    // entry.
    EXPECT_GE(entries, 17);
    EXPECT_FALSE(log.HasProblems());
    EXPECT_TRUE(log.Messages(engine::LogLevel::Warning).empty());
}

} // namespace
