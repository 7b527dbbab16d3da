/*
 * Exercises a retry helper that awaits a user-input step between failed attempts of an operation.
 * Attempt and Ask stand in for the two steps; they take their behaviour from one shared Script and
 * record their calls in it. A test starts the retry, steps a TestScene until the task completes,
 * and then compares the script's counters and order with the task's result or failure.
 */
#include "core/bundles/AsyncTools.h"

#include "tests/support/TestScene.h"

#include "engine/async/Awaitables.h"
#include "engine/async/Task.h"
#include "engine/async/TaskCanceled.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{

using zentu::AsyncTools;

// A failure that tells which attempt raised it.
class AttemptFailed final : public std::runtime_error
{
public:
    // Inside the initializers the name means the parameter, so the message is built before the
    // member is set: AttemptFailed(3) reads "attempt 3 failed" and carries 3.
    explicit AttemptFailed(int attempt)
        : std::runtime_error("attempt " + std::to_string(attempt) + " failed")
        , attempt(attempt)
    {
    }
    int attempt;
};

// What an operation and a user-input step did, in order: "attempt 1", "ask", "attempt 2", ...
struct Script
{
    int failingAttempts = 0; // the first this many attempts fail
    int askFrames = 0; // frames the user-input step takes
    bool askFails = false;
    int attempts = 0;
    int asks = 0;
    std::vector<std::string> order;
};

// Takes the pointer by value so that the coroutine owns a share of the script while it is
// suspended; a reference could outlive what it refers to.
engine::Task<int> Attempt(std::shared_ptr<Script> script)
{
    const int attempt = ++script->attempts;
    script->order.push_back("attempt " + std::to_string(attempt));
    co_await engine::NextFrame();
    // With failingAttempts 2, attempts 1 and 2 throw and attempt 3 returns 30.
    if (attempt <= script->failingAttempts)
        throw AttemptFailed(attempt);
    co_return attempt * 10;
}

engine::Task<> Ask(std::shared_ptr<Script> script)
{
    ++script->asks;
    script->order.push_back("ask");
    // With askFrames 0 the step finishes without suspending, which covers an answer that is there
    // at once.
    if (script->askFrames > 0)
        co_await engine::Frames(script->askFrames);
    script->order.push_back("answered");
    if (script->askFails)
        throw std::runtime_error("the player went away");
}

// Both lambdas hold their own share of the script, and each call of one starts a new coroutine, so
// a further attempt begins from the top.
engine::Task<int> Retry(const std::shared_ptr<Script>& script, int retryCount)
{
    return AsyncTools::Retry([script] { return Attempt(script); }, [script] { return Ask(script); }, retryCount);
}

// Steps until the task ends; false when it did not within maxFrames.
bool StepUntilDone(tests::TestScene& scene, const engine::Task<int>& task, int maxFrames = 200)
{
    // The frame limit turns a retry that hangs into a failed assertion instead of an endless loop.
    for (int frame = 0; frame < maxFrames && !task.IsCompleted(); ++frame)
        scene.Step();
    return task.IsCompleted();
}

struct CountCase
{
    const char* name;
    int retryCount;
    int failingAttempts;
    int expectedAttempts;
    int expectedAsks;
    // Compared with AttemptFailed::attempt, so a failure kept from an earlier attempt would not
    // pass.
    int failedAttempt; // the attempt whose failure ends the retry; 0 when it succeeds
};

// Named in the test's output by its case.
void PrintTo(const CountCase& c, std::ostream* out)
{
    *out << c.name;
}

class RetryCountTest : public ::testing::TestWithParam<CountCase>
{
protected:
    tests::TestScene m_Scene;
};

TEST_P(RetryCountTest, RetryAsksBetweenAttemptsAndEndsWithTheLastFailureOrTheResult)
{
    const CountCase& c = GetParam();
    auto script = std::make_shared<Script>();
    script->failingAttempts = c.failingAttempts;
    const engine::Task<int> retry = Retry(script, c.retryCount);
    ASSERT_TRUE(StepUntilDone(m_Scene, retry));

    EXPECT_EQ(script->attempts, c.expectedAttempts);
    EXPECT_EQ(script->asks, c.expectedAsks);
    if (c.failedAttempt == 0)
    {
        EXPECT_EQ(retry.Result(), c.expectedAttempts * 10) << "the result of the attempt that succeeded";
        return;
    }
    // Result() rethrows the task's exception. One of another type passes this handler and fails
    // the test as well.
    try
    {
        (void)retry.Result();
        ADD_FAILURE() << "the retry succeeded";
    }
    catch (const AttemptFailed& failure)
    {
        EXPECT_EQ(failure.attempt, c.failedAttempt) << "the failure is the last attempt's own, as it was raised";
    }
}

// 99 failing attempts means the operation does not succeed within the row. With count 2, attempts
// 1 and 2 are each followed by an ask, and the failure of attempt 3 ends the retry: three
// attempts, two asks.
INSTANTIATE_TEST_SUITE_P(Counts, RetryCountTest,
                         ::testing::Values(CountCase{"CountZeroFailsAtTheFirstFailureWithoutAsking", 0, 99, 1, 0, 1},
                                           CountCase{"CountTwoAsksTwiceAndFailsAtTheThirdFailure", 2, 99, 3, 2, 3},
                                           CountCase{"CountTwoSucceedingAtTheThirdAttempt", 2, 2, 3, 2, 0},
                                           CountCase{"SuccessAtOnceNeverAsks", 3, 0, 1, 0, 0},
                                           CountCase{"NegativeCountRetriesForAsLongAsItTakes", -1, 40, 41, 40, 0}),
                         [](const ::testing::TestParamInfo<CountCase>& tested) {
                             return std::string(tested.param.name);
                         });

TEST(Retry, EachAttemptWaitsForTheAnswerAndNothingStartsInsideTheCall)
{
    tests::TestScene scene;
    auto script = std::make_shared<Script>();
    script->failingAttempts = 2;
    // Five frames of waiting leave room for an attempt that starts too early; it would land
    // between "ask" and "answered" in the order.
    script->askFrames = 5;
    const engine::Task<int> retry = Retry(script, -1);
    EXPECT_EQ(script->attempts, 0) << "the attempt is queued for the main thread, not run inside the call";

    ASSERT_TRUE(StepUntilDone(scene, retry));
    EXPECT_EQ(script->order,
              (std::vector<std::string>{"attempt 1", "ask", "answered", "attempt 2", "ask", "answered", "attempt 3"}));
    EXPECT_EQ(retry.Result(), 30);
}

TEST(Retry, FailingUserInputEndsTheRetryWithItsFailure)
{
    tests::TestScene scene;
    auto script = std::make_shared<Script>();
    script->failingAttempts = 99;
    script->askFails = true;
    // A negative count sets no limit on attempts, so the failing user-input step is what ends this
    // retry.
    const engine::Task<int> retry = Retry(script, -1);
    ASSERT_TRUE(StepUntilDone(scene, retry));
    EXPECT_EQ(script->attempts, 1);
    EXPECT_THROW(
        {
            try
            {
                (void)retry.Result();
            }
            catch (const std::runtime_error& failure)
            {
                // Checks the text and rethrows, so that EXPECT_THROW still sees the exception.
                EXPECT_STREQ(failure.what(), "the player went away");
                throw;
            }
        },
        std::runtime_error);
}

TEST(Retry, CancelledOperationIsNotTriedAgain)
{
    tests::TestScene scene;
    int asks = 0;
    // The operation's task is already faulted when it is returned. TaskCanceled has to end the
    // retry at once even though the count of -1 would permit further attempts.
    const engine::Task<> retry = AsyncTools::Retry(
        [] { return engine::Task<>::FromException(std::make_exception_ptr(engine::TaskCanceled("the owner went"))); },
        [&asks] {
            ++asks;
            return engine::CompletedTask();
        },
        -1);
    scene.Step(5);
    ASSERT_TRUE(retry.IsCompleted());
    EXPECT_TRUE(retry.IsFaulted());
    EXPECT_EQ(asks, 0);
}

} // namespace
