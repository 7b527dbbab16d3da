#include "engine/render/DebugLines.h"
#include "tests/engine/render/RenderTestScene.h"

#include <gtest/gtest.h>

namespace
{

TEST(DebugLinesLifetime, ALineIsDrawnUntilItsDurationIsUpAndThenExpires)
{
    if constexpr (!engine::DebugLines::Enabled)
        GTEST_SKIP() << "debug lines are kept in debug builds only";
    tests::RenderTestScene scene;
    engine::DebugLines& lines = scene.System().Debug();
    scene.Step(); // the clock has started

    lines.Line({0, 0, 0}, {0, 1, 0}, engine::Color::White(), 0.09f);
    lines.Ray({0, 0, 0}, {1, 0, 0}, engine::Color{1, 0, 0, 1});
    int framesWithBoth = 0;
    int framesWithTheLine = 0;
    for (int frame = 0; frame < 20; ++frame)
    {
        scene.Step();
        const std::size_t drawn = scene.System().LastFrame().debugLines;
        framesWithBoth += drawn == 2 ? 1 : 0;
        framesWithTheLine += drawn >= 1 ? 1 : 0;
    }
    EXPECT_EQ(framesWithBoth, 1) << "a line without a duration is drawn by one frame";
    EXPECT_EQ(framesWithTheLine, 6) << "0.09 s at 60 frames a second: up to the first frame past it";
    EXPECT_TRUE(lines.Entries().empty()) << "expired lines are gone";
}

TEST(DebugLinesLifetime, PauseDoesNotKeepThemUp)
{
    if constexpr (!engine::DebugLines::Enabled)
        GTEST_SKIP() << "debug lines are kept in debug builds only";
    tests::RenderTestScene scene;
    scene.Step();
    scene.Scene().GetTime().SetTimeScale(0.0f);
    scene.System().Debug().Cube({0, 0, 0}, {1, 1, 1}, engine::Color::White(), 0.04f);
    int framesWithTheCube = 0;
    for (int frame = 0; frame < 10; ++frame)
    {
        scene.Step();
        framesWithTheCube += static_cast<int>(scene.System().LastFrame().debugLines);
    }
    EXPECT_EQ(framesWithTheCube, 3) << "durations run on the unscaled clock";
}

} // namespace
