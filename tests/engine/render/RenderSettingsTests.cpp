/*
 * Checks how RenderSystem applies quality levels and how RenderSettings keeps its values. A
 * level's shadow distance takes effect at once, while its anti-aliasing waits for a call that
 * allows expensive changes. The active state therefore depends on earlier calls as well as on the
 * last one.
 */
#include "engine/render/QualitySettings.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/RenderSystem.h"
#include "engine/time/Time.h"
#include "tests/support/CapturedLog.h"

#include <gtest/gtest.h>

namespace
{

TEST(QualityLevels, EachLevelSetsItsShadowsAtOnceAndItsAntiAliasingOnlyWhenAllowed)
{
    engine::Time time;
    engine::RenderSystem system(time);
    struct Step
    {
        int level;
        bool expensive;
        float shadowDistance;
        int antiAliasing;
    };
    // Best without expensive changes keeps the old anti-aliasing; the same level with them applies it; going down
    // cheaply keeps it until allowed again.
    const Step steps[] = {{2, false, 40.0f, 0}, {2, true, 40.0f, 4}, {0, false, 0.0f, 4}, {1, true, 20.0f, 0}};
    for (const Step& step : steps)
    {
        SCOPED_TRACE("level " + std::to_string(step.level) + (step.expensive ? " with" : " without") +
                     " expensive changes");
        EXPECT_TRUE(system.SetQualityLevel(step.level, step.expensive));
        EXPECT_EQ(system.Quality().CurrentLevel(), step.level);
        EXPECT_FLOAT_EQ(system.Settings().shadowDistance, step.shadowDistance);
        EXPECT_EQ(system.Quality().ActiveAntiAliasing(), step.antiAliasing);
    }
}

TEST(QualityLevels, ALevelThatDoesNotExistChangesNothing)
{
    tests::CapturedLog log;
    engine::Time time;
    engine::RenderSystem system(time);
    ASSERT_TRUE(system.SetQualityLevel(1));
    // Differs from the 20 that level 1 sets, so a refused call that applied the current level
    // again would show.
    system.Settings().SetShadowDistance(12.0f);

    // The values just outside the levels 0 to 2.
    for (const int level : {-1, 3})
    {
        SCOPED_TRACE(level);
        EXPECT_FALSE(system.SetQualityLevel(level));
        EXPECT_EQ(system.Quality().CurrentLevel(), 1);
        EXPECT_FLOAT_EQ(system.Settings().shadowDistance, 12.0f);
        EXPECT_TRUE(log.ContainsWarning("Quality level " + std::to_string(level) + " does not exist"));
    }
}

TEST(RenderSettingsValues, GlobalFloatsAndTheShadowDistanceHoldWhatIsSet)
{
    engine::RenderSettings settings;
    EXPECT_FLOAT_EQ(settings.GetGlobalFloat("_SkyRotation"), 0.0f);
    settings.SetGlobalFloat("_SkyRotation", 135.0f);
    // Setting a name again replaces its value, so one entry remains.
    settings.SetGlobalFloat("_SkyRotation", 140.0f);
    EXPECT_FLOAT_EQ(settings.GetGlobalFloat("_SkyRotation"), 140.0f);
    EXPECT_EQ(settings.GlobalFloats().size(), 1u);

    settings.SetShadowDistance(-5.0f);
    EXPECT_FLOAT_EQ(settings.shadowDistance, 0.0f) << "a negative distance casts no shadows";
}

} // namespace
