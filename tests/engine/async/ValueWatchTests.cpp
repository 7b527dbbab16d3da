/*
 * Drives a polled value watch by hand and checks which readings reach its listener. The fixture's
 * flag is the watched value: the getter lambda reads it, the listener appends to a list, and each
 * scene step gives the watch another chance to read. The tests then compare the list, so a reading
 * counts as heard only if the listener ran.
 */
#include "engine/async/ValueWatch.h"

#include "tests/support/CapturedLog.h"
#include "tests/support/TestScene.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace
{

// A button's interactable flag as the disabled look watches it.
class ValueWatchTest : public ::testing::Test
{
protected:
    engine::Subscription Watch()
    {
        return engine::WatchEveryFrame(
            m_Scene.GetWorld().Tasks(), [this] { return m_Interactable; },
            [this](const bool& value) { m_Heard.push_back(value); });
    }

    // Subscriptions are locals of the test bodies, so they end before these members are destroyed
    // and no callback outlives the flag or list it uses.
    tests::TestScene m_Scene;
    bool m_Interactable = false;
    std::vector<bool> m_Heard;
};

TEST_F(ValueWatchTest, FirstValueAtOnceThenOnlyChanges)
{
    const engine::Subscription watch = Watch();
    EXPECT_EQ(m_Heard, (std::vector<bool>{false})) << "the first reading was not delivered at once";
    m_Scene.Step(3);
    EXPECT_EQ(m_Heard, (std::vector<bool>{false})) << "an unchanged value was delivered again";

    m_Interactable = true;
    m_Scene.Step();
    m_Scene.Step();
    m_Interactable = false;
    m_Scene.Step();
    EXPECT_EQ(m_Heard, (std::vector<bool>{false, true, false}));
}

TEST_F(ValueWatchTest, ChangeUndoneBetweenTwoReadingsIsNotHeard)
{
    const engine::Subscription watch = Watch();
    m_Interactable = true;
    m_Interactable = false;
    m_Scene.Step();
    EXPECT_EQ(m_Heard, (std::vector<bool>{false}));
}

TEST_F(ValueWatchTest, DisposedWatchHearsNoMore)
{
    engine::Subscription watch = Watch();
    watch.Dispose();
    EXPECT_FALSE(watch.IsActive());
    m_Interactable = true;
    m_Scene.Step();
    {
        // This watch hears the current true at once, then ends with the scope, so the later change
        // to false adds nothing.
        const engine::Subscription scoped = Watch();
    }
    m_Interactable = false;
    m_Scene.Step();
    EXPECT_EQ(m_Heard, (std::vector<bool>{false, true})) << "only the first readings of the two watches";
}

TEST_F(ValueWatchTest, ListenerCanEndItsOwnWatchAndAFailingOneGoesOn)
{
    tests::CapturedLog log;
    engine::Subscription watch;
    int readings = 0;
    // The first reading happens inside this call, before watch is assigned, so the listener
    // touches watch only from reading 3.
    watch = engine::WatchEveryFrame(
        m_Scene.GetWorld().Tasks(), [&] { return ++readings; },
        [&](const int& value) {
            if (value == 2)
                throw std::runtime_error("look missing");
            if (value == 3)
                watch.Dispose();
        });
    // Reading 1 came from the call above. Frame 1 reads 2 and throws, frame 2 reads 3 and
    // disposes, and the other three frames read nothing.
    m_Scene.Step(5);
    EXPECT_EQ(readings, 3) << "the watch went on after disposing itself, or stopped at the failure";
    EXPECT_TRUE(log.HasProblems());
}

} // namespace
