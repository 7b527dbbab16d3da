/*
 * Checks who engine::Signal calls, and in what order, when its handlers change, re-enter, destroy
 * or fail during an invoke. SnapshotBench does this from a table: named handlers write into one
 * shared journal, each may run a single action on the signal, and two rounds of the journal are
 * compared with expected strings. The first round shows the effect on an invoke already under way,
 * the second what is left of the change afterwards. The plain tests below use signals of their own
 * for failure logging, handle identity, argument passing and the lifetime of captures.
 */
#include "engine/async/Signal.h"

#include "tests/support/CapturedLog.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{

using Shot = engine::Signal<int>;

// A signal with named handlers that write their name into a journal; a handler with an action does it to the
// signal the first time it runs.
class SnapshotBench
{
public:
    using Action = std::function<void(SnapshotBench&)>;
    using Actions = std::map<char, Action>;

    explicit SnapshotBench(Actions actions)
        : m_Actions(std::move(actions))
    {
        for (char name : std::string("ABC"))
            Add(name);
    }

    void Add(char name)
    {
        // The handler captures this, so the bench must stay at one address while the signal holds
        // it. Adding a name again would overwrite its handle here, and the earlier handler could
        // then no longer be removed by name.
        m_Handles[name] = m_Signal.Add([this, name](int) {
            m_Journal += name;
            const auto action = m_Actions.find(name);
            if (action == m_Actions.end())
                return;
            // The action is taken out of the map before it runs. An action that invokes the signal
            // again reaches this same handler, finds no entry and returns; if the entry were
            // erased afterwards, the nested invoke would start the action again without end. The
            // local also keeps the action alive while it removes its own handler.
            const Action once = std::move(action->second);
            m_Actions.erase(action);
            once(*this);
        });
    }

    // A name that was never added makes at() throw. The handle stays in the map after removal, so
    // removing the same name twice fails the expectation.
    void Remove(char name) { EXPECT_TRUE(m_Signal.Remove(m_Handles.at(name))) << "handler " << name; }

    void Invoke() { m_Signal.Invoke(1); }

    // Invokes once and gives who was called, in order.
    std::string Round()
    {
        // Clearing happens here and not in Invoke, so a nested invoke appends to the journal of
        // the round it runs in.
        m_Journal.clear();
        Invoke();
        return m_Journal;
    }

private:
    // Actions that have not run yet; entries disappear as their handlers fire.
    Actions m_Actions;
    Shot m_Signal;
    std::map<char, Shot::Handle> m_Handles;
    std::string m_Journal;
};

struct SnapshotCase
{
    const char* name;
    SnapshotBench::Actions actions;
    // Calls made while the actions fire; a nested invoke adds its letters at the point where it
    // happens.
    const char* firstRound;
    // Calls made once the actions are used up, so this shows which handlers remain.
    const char* secondRound;
};

// GoogleTest finds this by argument-dependent lookup and prints the case name in failure messages
// in place of the raw bytes of the struct.
void PrintTo(const SnapshotCase& snapshotCase, std::ostream* out)
{
    *out << snapshotCase.name;
}

class SignalSnapshot : public ::testing::TestWithParam<SnapshotCase>
{
};

TEST_P(SignalSnapshot, EachInvokeWalksTheHandlersThatWereThereWhenItBegan)
{
    const SnapshotCase& snapshotCase = GetParam();
    // The bench gets its own copy of the actions because it uses them up, while the parameter is
    // const.
    SnapshotBench bench(snapshotCase.actions);

    EXPECT_EQ(bench.Round(), snapshotCase.firstRound) << "while the handlers changed the signal";
    EXPECT_EQ(bench.Round(), snapshotCase.secondRound) << "on the next invoke";
}

// Removal takes effect at once, addition only for invokes that begin later. When A removes C the
// first round is "AB", because C had not been reached. When C removes A it is still "ABC", because
// A had already run, and the second round shows "BC". An added D is missing from the round that
// added it and comes last in the next one.
INSTANTIATE_TEST_SUITE_P(
    SignalDispatch, SignalSnapshot,
    ::testing::Values(
        SnapshotCase{"NothingChanges", {}, "ABC", "ABC"},
        SnapshotCase{"HandlerRemovesItself", {{'B', [](SnapshotBench& bench) { bench.Remove('B'); }}}, "ABC", "AC"},
        SnapshotCase{"HandlerRemovesALaterOne", {{'A', [](SnapshotBench& bench) { bench.Remove('C'); }}}, "AB", "AB"},
        SnapshotCase{
            "HandlerRemovesAnEarlierOne", {{'C', [](SnapshotBench& bench) { bench.Remove('A'); }}}, "ABC", "BC"},
        SnapshotCase{"HandlerRemovesEveryone",
                     {{'A',
                       [](SnapshotBench& bench) {
                           bench.Remove('A');
                           bench.Remove('B');
                           bench.Remove('C');
                       }}},
                     "A",
                     ""},
        SnapshotCase{"HandlerAddsOne", {{'B', [](SnapshotBench& bench) { bench.Add('D'); }}}, "ABC", "ABCD"},
        SnapshotCase{"HandlerInvokesAgain", {{'B', [](SnapshotBench& bench) { bench.Invoke(); }}}, "ABABCC", "ABC"},
        SnapshotCase{"NestedInvokeSeesAHandlerAddedBeforeIt",
                     {{'B',
                       [](SnapshotBench& bench) {
                           // The outer invoke has called A and B. The nested one begins after D
                           // was added and calls A, B, C and D; then the outer one goes on with C
                           // but leaves out D, which gives "AB" + "ABCD" + "C".
                           bench.Add('D');
                           bench.Invoke();
                       }}},
                     "ABABCDC",
                     "ABCD"},
        SnapshotCase{"RemovalInsideANestedInvokeHoldsForTheOuterOne",
                     {{'A', [](SnapshotBench& bench) { bench.Invoke(); }},
                      {'B', [](SnapshotBench& bench) { bench.Remove('C'); }}},
                     "AABB",
                     "AB"},
        SnapshotCase{"RemovalBeforeANestedInvokeHoldsInsideIt",
                     {{'B',
                       [](SnapshotBench& bench) {
                           // C is removed before the nested invoke begins, so that one calls A and
                           // B, and the outer one has nobody left to call: "AB" + "AB".
                           bench.Remove('C');
                           bench.Invoke();
                       }}},
                     "ABAB",
                     "AB"}),
    [](const ::testing::TestParamInfo<SnapshotCase>& testInfo) { return std::string(testInfo.param.name); });

TEST(Signal, AThrowingHandlerIsLoggedAndTheOthersStillRun)
{
    tests::CapturedLog log;
    engine::Signal<int> shot("Weapon shot handler failed");
    std::vector<std::string> calls;
    shot.Add([&](int) { calls.push_back("hud"); });
    shot.Add([&](int) {
        calls.push_back("recoil");
        throw std::runtime_error("recoil curve missing");
    });
    shot.Add([&](int) {
        calls.push_back("sound");
        // An int has no what() to read, so this failure is logged with a fixed text after the
        // context.
        throw 7;
    });
    shot.Add([&](int) { calls.push_back("analytics"); });

    shot.Invoke(3);
    // The second invoke shows that a handler which threw stays registered.
    shot.Invoke(3);

    EXPECT_EQ(calls,
              (std::vector<std::string>{"hud", "recoil", "sound", "analytics", "hud", "recoil", "sound", "analytics"}))
        << "a failing handler stays and the later ones still run";
    const auto failures = log.Messages(engine::LogLevel::Exception);
    // Two failing handlers in two invokes make four entries. The check is an ASSERT because the
    // lines below index into the list.
    ASSERT_EQ(failures.size(), 4u);
    EXPECT_EQ(failures[0], "Weapon shot handler failed: recoil curve missing");
    EXPECT_EQ(failures[1], "Weapon shot handler failed: an exception that is not a std::exception");
}

// A signal built without a context puts "Signal handler failed" in front of the message.
TEST(Signal, WithoutAContextAFailureIsStillNamedAsAHandlerFailure)
{
    tests::CapturedLog log;
    engine::Signal<> died;
    died.Add([] { throw std::logic_error("no death animation"); });

    died.Invoke();

    EXPECT_EQ(log.Messages(engine::LogLevel::Exception),
              (std::vector<std::string>{"Signal handler failed: no death animation"}));
}

TEST(Signal, RemovalNeedsTheHandleThatAddingGaveOnThatSignal)
{
    engine::Signal<> reloaded;
    engine::Signal<> emptied;
    int calls = 0;
    const auto handle = reloaded.Add([&] { ++calls; });
    const auto other = emptied.Add([] {});

    // Both handles come from the first Add on their signal, so a handle that was no more than a
    // position or a count within one signal would match here and remove the wrong handler.
    EXPECT_FALSE(reloaded.Remove(other)) << "a handle of another signal removed a handler";
    EXPECT_FALSE(reloaded.Remove({})) << "the empty handle removed a handler";
    reloaded.Invoke();
    EXPECT_EQ(calls, 1);

    EXPECT_TRUE(reloaded.Remove(handle));
    EXPECT_FALSE(reloaded.Remove(handle)) << "removed twice";
    reloaded.Invoke();
    EXPECT_EQ(calls, 1);
}

TEST(Signal, HasListenersFollowsAddAndRemoveAtOnceEvenMidInvoke)
{
    engine::Signal<> changed;
    EXPECT_FALSE(changed.HasListeners());

    engine::Signal<>::Handle self;
    // Starts as true, so the test also fails if the handler never runs.
    bool seenDuringInvoke = true;
    // Add returns the handle after the lambda has been built, so self is captured by reference and
    // filled in before the first invoke. The handler still uses its captures after removing
    // itself, which requires the signal to keep a running callable alive until it returns.
    self = changed.Add([&] {
        changed.Remove(self);
        seenDuringInvoke = changed.HasListeners();
    });
    EXPECT_TRUE(changed.HasListeners());

    changed.Invoke();
    EXPECT_FALSE(seenDuringInvoke) << "a handler that removed itself still counted as listening";
    EXPECT_FALSE(changed.HasListeners());
}

TEST(Signal, AnEmptyCallableIsRefused)
{
    engine::Signal<int> hit;
    // A null function pointer and an empty std::function are both turned away by Add, which
    // returns an invalid handle, so neither can fail later in the middle of an invoke.
    void (*nothing)(int) = nullptr;

    EXPECT_FALSE(hit.Add(nothing).IsValid());
    EXPECT_FALSE(hit.Add(std::function<void(int)>()).IsValid());
    EXPECT_FALSE(hit.HasListeners());
}

TEST(Signal, EveryHandlerReceivesTheArgumentsAsInvoked)
{
    engine::Signal<std::string, const std::vector<int>&> rewarded;
    std::vector<std::string> seen;
    for (int i = 0; i < 3; ++i)
    {
        // The string is taken by value and then cleared. If the signal moved its argument into the
        // first handler, or shared one string among them, the later handlers would record ":2" in
        // place of "nanobot:2".
        rewarded.Add([&](std::string item, const std::vector<int>& amounts) {
            seen.push_back(item + ":" + std::to_string(amounts.size()));
            item.clear();
        });
    }

    rewarded.Invoke("nanobot", {5, 10});

    EXPECT_EQ(seen, (std::vector<std::string>{"nanobot:2", "nanobot:2", "nanobot:2"}));
}

TEST(Signal, AHandlerMayDestroyTheSignalItRunsOn)
{
    auto closed = std::make_unique<engine::Signal<>>();
    auto keepAlive = std::make_shared<int>(0);
    std::weak_ptr<int> capture = keepAlive;
    std::string journal;
    // Moving keepAlive into the lambda makes the handler its sole owner, so the weak pointer
    // expires exactly when the callable is destroyed. The signal is captured by reference to its
    // unique_ptr so that the handler can reset it.
    closed->Add([&journal, &closed, keepAlive = std::move(keepAlive)] {
        journal += 'A';
        closed.reset();
        journal += *keepAlive == 0 ? "a" : "?"; // its own captures are still there after the signal has gone
    });
    closed->Add([&journal] { journal += 'B'; });

    closed->Invoke();

    // B is missing because destroying the signal ends the invoke after the handler that is
    // running.
    EXPECT_EQ(journal, "Aa") << "a handler ran on a destroyed signal";
    EXPECT_TRUE(capture.expired()) << "the handler's captures outlived it";
}

TEST(Signal, ARemovedHandlerLetsGoOfWhatItCapturedAtOnce)
{
    engine::Signal<> tick;
    auto target = std::make_shared<int>(1);
    std::weak_ptr<int> watched = target;
    engine::Signal<>::Handle self;
    // The handler owns target alone, since the local pointer was moved from. The probe is added
    // second so that it runs right after this removal, within the same invoke, and sees whether
    // the capture has already been released.
    self = tick.Add([&tick, &self, target = std::move(target)] { tick.Remove(self); });
    bool releasedBeforeNextHandler = false;
    tick.Add([&] { releasedBeforeNextHandler = watched.expired(); });

    tick.Invoke();

    EXPECT_TRUE(releasedBeforeNextHandler) << "a removed handler kept its captures until the invoke ended";
}

} // namespace
