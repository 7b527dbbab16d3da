/*
 * Checks when scheduled callbacks run, in what order, and what stops them. A test schedules
 * callbacks that write their names into a list, lets a test scene's task runtime drive them by
 * stepping or advancing it, and compares the list. Nothing may run inside Schedule itself, so the
 * scene has to move before there is anything to see. Several tests cancel, throw or destroy the
 * calls object from within a callback, where the set of pending calls changes under the pass that
 * is running them.
 */
#include "engine/async/DelayedCalls.h"

#include "tests/support/CapturedLog.h"
#include "tests/support/TestScene.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{

class DelayedCallsTest : public ::testing::Test
{
protected:
    std::function<void()> Note(std::string what)
    {
        return [this, what = std::move(what)] { m_Ran.push_back(what); };
    }

    tests::TestScene m_Scene;
    // Takes the task runtime of m_Scene, so it has to stay declared below it: members are
    // initialised in this order and destroyed in the reverse one.
    engine::DelayedCalls m_Calls{m_Scene.GetWorld().Tasks()};
    std::vector<std::string> m_Ran;
};

TEST_F(DelayedCallsTest, CallsRunOnceWhenDueEarliestFirst)
{
    m_Calls.Schedule(0.5, Note("late"));
    m_Calls.Schedule(0.1, Note("early"));
    m_Calls.Schedule(0.1, Note("early, second"));
    m_Calls.Schedule(0.0, Note("next pass"));
    EXPECT_TRUE(m_Ran.empty()) << "a call ran inside Schedule";

    m_Scene.Step();
    EXPECT_EQ(m_Ran, (std::vector<std::string>{"next pass"}));
    m_Scene.Advance(1.0);
    // The two calls at 0.1 are due together and keep the order of their scheduling, while the one
    // at 0.5 was scheduled first and still comes last.
    EXPECT_EQ(m_Ran, (std::vector<std::string>{"next pass", "early", "early, second", "late"}));
    EXPECT_EQ(m_Calls.PendingCount(), 0u);
}

TEST_F(DelayedCallsTest, CancelAllDropsEveryPendingCallUnrun)
{
    m_Calls.Schedule(0.2, Note("shake"));
    m_Calls.Schedule(0.4, Note("kick"));
    m_Scene.Step();
    EXPECT_EQ(m_Calls.CancelAll(), 2u);
    m_Scene.Advance(1.0);
    EXPECT_TRUE(m_Ran.empty());

    m_Calls.Schedule(0.1, Note("after"));
    m_Scene.Advance(0.2);
    EXPECT_EQ(m_Ran, (std::vector<std::string>{"after"})) << "the calls do not work again after CancelAll";
}

TEST_F(DelayedCallsTest, OneCallCanBeCalledOffAlsoByAnEarlierOneOfTheSamePass)
{
    const auto kept = m_Calls.Schedule(0.1, Note("kept"));
    const auto dropped = m_Calls.Schedule(0.3, Note("dropped"));
    EXPECT_TRUE(m_Calls.Cancel(dropped));
    EXPECT_FALSE(m_Calls.Cancel(dropped));
    // A default-made handle stands for no call, so cancelling it reports false just as a second
    // cancel does.
    EXPECT_FALSE(m_Calls.Cancel({}));

    // Filled in only after the canceller is scheduled. The canceller must come first to run first
    // of the two calls at 0.5, so it captures this variable by reference and reads the handle when
    // it runs.
    engine::DelayedCalls::Handle victim;
    m_Calls.Schedule(0.5, [&] {
        m_Ran.push_back("canceller");
        EXPECT_TRUE(m_Calls.Cancel(victim));
    });
    victim = m_Calls.Schedule(0.5, Note("victim"));
    m_Scene.Advance(1.0);
    EXPECT_EQ(m_Ran, (std::vector<std::string>{"kept", "canceller"}));
    EXPECT_FALSE(m_Calls.Cancel(kept)) << "a call that ran could still be cancelled";
}

TEST_F(DelayedCallsTest, CancelAllFromACallStopsTheRestOfItsPass)
{
    m_Calls.Schedule(0.1, [this] {
        m_Ran.push_back("end of mission");
        m_Calls.CancelAll();
    });
    m_Calls.Schedule(0.1, Note("effect"));
    m_Scene.Advance(0.5);
    EXPECT_EQ(m_Ran, (std::vector<std::string>{"end of mission"}));
}

TEST_F(DelayedCallsTest, GameTimeCallsWaitOutAPauseAndRealTimeOnesDoNot)
{
    m_Calls.Schedule(0.2, Note("game"));
    m_Calls.Schedule(0.2, Note("real"), engine::TaskRuntime::Clock::Real);
    m_Scene.GetTime().SetTimeScale(0.0f);
    // With the time scale at zero the game call still has its full 0.2 to wait after this second,
    // which the 0.3 below then covers.
    m_Scene.Advance(1.0);
    EXPECT_EQ(m_Ran, (std::vector<std::string>{"real"}));
    m_Scene.GetTime().SetTimeScale(1.0f);
    m_Scene.Advance(0.3);
    EXPECT_EQ(m_Ran, (std::vector<std::string>{"real", "game"}));
}

TEST_F(DelayedCallsTest, FailingCallIsLoggedAndTheOthersRun)
{
    tests::CapturedLog log;
    m_Calls.Schedule(0.1, [] { throw std::runtime_error("no camera"); });
    m_Calls.Schedule(0.1, Note("after the failure"));
    m_Scene.Advance(0.2);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Exception, "no camera") || log.ContainsError("no camera"));
    EXPECT_EQ(m_Ran, (std::vector<std::string>{"after the failure"}));
}

TEST(DelayedCalls, CallThatEndsItsFacilityEndsThePass)
{
    tests::TestScene scene;
    std::vector<std::string> ran;
    auto calls = std::make_unique<engine::DelayedCalls>(scene.GetWorld().Tasks());
    calls->Schedule(0.1, [&] {
        ran.push_back("first");
        // Destroys the object whose pass is running this very callback. The second call is due at
        // the same time and must go with it.
        calls.reset();
    });
    calls->Schedule(0.1, [&] { ran.push_back("second"); });
    scene.Advance(0.5);
    EXPECT_EQ(ran, (std::vector<std::string>{"first"}));
}

TEST(DelayedCalls, GoingAwayDropsThePendingCalls)
{
    tests::TestScene scene;
    bool ran = false;
    {
        engine::DelayedCalls calls(scene.GetWorld().Tasks());
        calls.Schedule(0.1, [&] { ran = true; });
    }
    scene.Advance(0.5);
    EXPECT_FALSE(ran);
}

} // namespace
