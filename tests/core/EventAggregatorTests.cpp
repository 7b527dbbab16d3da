/*
 * Pins down how the event hub delivers: by the event's run-time class, synchronously, in
 * subscription order, and with a subscriber's exception caught and logged. The fixture supplies a
 * hub and a log capture; subscribers write what they hear into a local journal, and the tests
 * compare journal and log lines with literal expectations. A parameterized suite sends one fixed
 * sequence of events to subscribers of different types, while the single tests cover nested
 * publishing, disposal, completion and failure. Callbacks capture locals by reference, so a
 * journal is declared before the subscriptions that write to it.
 */
#include "core/EventAggregator.h"
#include "core/EventMessage.h"
#include "core/SceneEvents.h"
#include "engine/async/Subscription.h"
#include "engine/base/Log.h"
#include "engine/base/TypeNames.h"

#include "tests/support/CapturedLog.h"

#include <gtest/gtest.h>

#include <exception>
#include <ostream>
#include <stdexcept>
#include <string>
#include <typeinfo>
#include <vector>

namespace
{

using Journal = std::vector<std::string>;

// What a finished server action looks like on the hub: an event that is subscribed to by an interface it
// implements rather than by its class.
class IGetDataAction
{
public:
    virtual ~IGetDataAction() = default;
    [[nodiscard]] virtual std::string ActionId() const = 0;
};

// IGetDataAction is no relative of EventMessage, so a subscriber to the interface can be matched
// only by looking at the object itself, not by a static conversion from the event base.
class GetPlayerDataAction final : public zentu::EventMessage, public IGetDataAction
{
    ENGINE_TYPE(GetPlayerDataAction)

public:
    [[nodiscard]] std::string ActionId() const override { return "getplayerdata"; }
};

// Has no base between itself and EventMessage, so only subscribers to all events are expected to
// hear it; a SceneEvent subscriber must not.
class DownloadError final : public zentu::EventMessage
{
    ENGINE_TYPE(DownloadError)
};

// Never published: its subscribers must hear nothing.
class EndGameAction final : public zentu::EventMessage
{
    ENGINE_TYPE(EndGameAction)
};

namespace mission
{
class GameController
{
public:
    // Nested in a class inside a namespace, so that the tests cover qualified names: it has to
    // show up as "MissionEndEventData", without the enclosing scopes.
    class MissionEndEventData final : public zentu::EventMessage
    {
        ENGINE_TYPE(MissionEndEventData)
    };
};
} // namespace mission

[[nodiscard]] std::string NameOf(const zentu::EventMessage& evt)
{
    // typeid on a reference to a polymorphic object yields its dynamic class, so a
    // SceneLoadedEvent passed as EventMessage still gives "SceneLoadedEvent".
    return engine::ShortTypeName(typeid(evt));
}

// Subscribes to TEvent and writes the run-time class of each event received into the journal.
template <typename TEvent>
[[nodiscard]] engine::Subscription Record(const zentu::EventAggregator& hub, Journal& journal)
{
    // The callback keeps a reference to the journal, which therefore has to outlive the returned
    // subscription.
    return hub.GetEvent<TEvent>().Subscribe(
        [&journal](const TEvent& evt) { journal.push_back(engine::ShortTypeName(typeid(evt))); });
}

// gtest builds a new fixture object for each test, so neither subscriptions nor log lines carry
// over. The capture is declared before the hub, so it is constructed first and destroyed last and
// exists for the hub's whole life.
class EventAggregatorTest : public ::testing::Test
{
protected:
    [[nodiscard]] std::vector<std::string> PublishLines() const { return m_Log.Messages(engine::LogLevel::Log); }
    // Caught subscriber exceptions and a stream's OnError both end up at this level, apart from
    // the ordinary publish lines.
    [[nodiscard]] std::vector<std::string> Failures() const { return m_Log.Messages(engine::LogLevel::Exception); }

    tests::CapturedLog m_Log;
    zentu::EventAggregator m_Hub;
};

// One row of the match suite: a subscription to make and the class names it should hear, in
// publishing order.
struct MatchCase
{
    // Becomes part of the gtest test name, so it must be unique and made of letters and digits,
    // without spaces.
    const char* name;
    // Points to an instantiation of Record. That turns the subscribed type, a template argument,
    // into a run-time value that a table row can hold.
    engine::Subscription (*subscribe)(const zentu::EventAggregator&, Journal&);
    Journal expected;
};

// gtest finds this through argument-dependent lookup when it prints a parameter; without it a row
// would be shown as raw bytes.
void PrintTo(const MatchCase& c, std::ostream* out)
{
    *out << c.name;
}

// The fixture already derives from ::testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would add a second Test base.
class EventAggregatorMatchTest : public EventAggregatorTest, public ::testing::WithParamInterface<MatchCase>
{
};

// Sends the same nine events whatever the row, so rows differ only in the subscribed type.
// Comparing whole vectors checks order and count too: a missing, extra or doubled delivery fails.
TEST_P(EventAggregatorMatchTest, SubscriberReceivesExactlyTheEventsOfItsType)
{
    const MatchCase& c = GetParam();
    Journal received;
    const engine::Subscription subscription = c.subscribe(m_Hub, received);

    // One menu load as the scene loader reports it, then a server reply, a failed download and a mission's end.
    m_Hub.Publish(zentu::SceneLoadingStartedEvent("zentuMenuScene"));
    m_Hub.Publish(zentu::SceneLoadProgressEvent("zentuMenuScene", 0.5f));
    m_Hub.Publish(zentu::SceneLoadedEvent("zentuMenuScene"));
    m_Hub.Publish(zentu::SceneInitializedEvent("zentuMenuScene"));
    // A second event of a class already sent, for another scene. The SceneLoadedEvent row expects
    // the name twice, so repeats must not be merged.
    m_Hub.Publish(zentu::SceneLoadedEvent("zentuSystemMenuScene"));
    m_Hub.Publish(zentu::SceneDestroyedEvent("zentuGameScene"));
    m_Hub.Publish(GetPlayerDataAction());
    m_Hub.Publish(DownloadError());
    m_Hub.Publish(mission::GameController::MissionEndEventData());

    EXPECT_EQ(received, c.expected);
    // Events that do not match the subscribed type have to be passed over quietly, not reported as
    // failures.
    EXPECT_FALSE(m_Log.HasProblems());
}

// The rows cover a base class, an exact class, an interface, a nested class, a class that is not
// in the sequence and the root class. Of the nine events, six are scene events, two are
// SceneLoadedEvent and one implements the interface. The closing lambda names each test after its
// row instead of its index.
INSTANTIATE_TEST_SUITE_P(
    EventTypes, EventAggregatorMatchTest,
    ::testing::Values(MatchCase{"SceneEventGetsEverySceneEvent",
                                &Record<zentu::SceneEvent>,
                                {"SceneLoadingStartedEvent", "SceneLoadProgressEvent", "SceneLoadedEvent",
                                 "SceneInitializedEvent", "SceneLoadedEvent", "SceneDestroyedEvent"}},
                      MatchCase{"SceneLoadedEventGetsOnlyThose",
                                &Record<zentu::SceneLoadedEvent>,
                                {"SceneLoadedEvent", "SceneLoadedEvent"}},
                      MatchCase{"InterfaceGetsItsImplementer", &Record<IGetDataAction>, {"GetPlayerDataAction"}},
                      MatchCase{"NestedClassGetsItself",
                                &Record<mission::GameController::MissionEndEventData>,
                                {"MissionEndEventData"}},
                      MatchCase{"UnrelatedClassGetsNothing", &Record<EndGameAction>, {}},
                      MatchCase{"EventMessageGetsEverything",
                                &Record<zentu::EventMessage>,
                                {"SceneLoadingStartedEvent", "SceneLoadProgressEvent", "SceneLoadedEvent",
                                 "SceneInitializedEvent", "SceneLoadedEvent", "SceneDestroyedEvent",
                                 "GetPlayerDataAction", "DownloadError", "MissionEndEventData"}}),
    [](const ::testing::TestParamInfo<MatchCase>& caseInfo) { return std::string(caseInfo.param.name); });

// The progress event is heard twice, once as SceneEvent through its base and once as its own
// class. That is why two scene names but a single progress value are expected.
TEST_F(EventAggregatorTest, EventsArriveAsTheSubscribedTypeWithTheirData)
{
    std::vector<std::string> scenes;
    std::vector<float> progress;
    std::vector<std::string> actionIds;
    const engine::Subscription sceneSubscription = m_Hub.GetEvent<zentu::SceneEvent>().Subscribe(
        [&](const zentu::SceneEvent& evt) { scenes.push_back(evt.sceneName); });
    const engine::Subscription progressSubscription = m_Hub.GetEvent<zentu::SceneLoadProgressEvent>().Subscribe(
        [&](const zentu::SceneLoadProgressEvent& evt) { progress.push_back(evt.progress); });
    const engine::Subscription actionSubscription = m_Hub.GetEvent<IGetDataAction>().Subscribe(
        [&](const IGetDataAction& action) { actionIds.push_back(action.ActionId()); });

    m_Hub.Publish(zentu::SceneLoadProgressEvent("zentuGameScene", 0.25f));
    m_Hub.Publish(zentu::SceneLoadedEvent("zentuGameScene"));
    m_Hub.Publish(GetPlayerDataAction());

    EXPECT_EQ(scenes, (std::vector<std::string>{"zentuGameScene", "zentuGameScene"}));
    // Exact comparison works because 0.25 has an exact float form and the value is only passed
    // along, not computed with.
    EXPECT_EQ(progress, std::vector<float>{0.25f});
    EXPECT_EQ(actionIds, Journal{"getplayerdata"});
}

TEST_F(EventAggregatorTest, EventPublishedThroughABaseReferenceMatchesAndLogsItsRunTimeClass)
{
    // A named object instead of a temporary, so that its address is still valid for the comparison
    // after publishing.
    const zentu::SceneLoadedEvent loaded("zentuMenuScene");
    const zentu::SceneLoadedEvent* received = nullptr;
    const engine::Subscription subscription = m_Hub.GetEvent<zentu::SceneLoadedEvent>().Subscribe(
        [&](const zentu::SceneLoadedEvent& evt) { received = &evt; });

    // From here the static type is the base. Matching or logging by static type would miss the
    // subscriber and name SceneEvent in the log.
    const zentu::SceneEvent& asSceneEvent = loaded;
    m_Hub.Publish(asSceneEvent);

    // Equal addresses show that the event was neither copied nor sliced on its way to the
    // subscriber.
    EXPECT_EQ(received, &loaded) << "the subscriber did not get the published object itself";
    EXPECT_EQ(PublishLines(), Journal{"Publishing event of type:SceneLoadedEvent"});
}

TEST_F(EventAggregatorTest, EachPublishWritesOneLineNamingTheShortClassName)
{
    Journal received;
    const engine::Subscription subscription = Record<zentu::EventMessage>(m_Hub, received);

    m_Hub.Publish(zentu::SceneLoadedEvent("zentuMenuScene"));
    m_Hub.Publish(mission::GameController::MissionEndEventData());
    m_Hub.Publish(GetPlayerDataAction());
    m_Hub.Publish(EndGameAction());

    EXPECT_EQ(PublishLines(),
              (Journal{"Publishing event of type:SceneLoadedEvent", "Publishing event of type:MissionEndEventData",
                       "Publishing event of type:GetPlayerDataAction", "Publishing event of type:EndGameAction"}));
    EXPECT_EQ(received.size(), 4u);
    // Counts entries of all levels, so a stray warning during delivery fails here even though
    // PublishLines would not show it.
    EXPECT_EQ(m_Log.Entries().size(), 4u) << "publishing wrote more than its one line each";
}

// OnNext feeds the same stream as Publish but skips the log line, and the type filter still
// applies: the SceneDestroyedEvent does not reach the SceneLoadedEvent subscriber.
TEST_F(EventAggregatorTest, OnNextDeliversWithoutALogLine)
{
    Journal received;
    const engine::Subscription subscription = Record<zentu::SceneLoadedEvent>(m_Hub, received);

    m_Hub.OnNext(zentu::SceneLoadedEvent("zentuMenuScene"));
    m_Hub.OnNext(zentu::SceneDestroyedEvent("zentuMenuScene"));

    EXPECT_EQ(received, Journal{"SceneLoadedEvent"});
    EXPECT_TRUE(m_Log.Entries().empty());
}

TEST_F(EventAggregatorTest, ThrowingSubscriberIsLoggedAndTheOthersStillReceiveTheEvent)
{
    Journal offered;
    const engine::Subscription first = m_Hub.GetEvent<zentu::SceneLoadedEvent>().Subscribe(
        [&](const zentu::SceneLoadedEvent& evt) { offered.push_back("A " + evt.sceneName); });
    // Sits between two healthy subscribers, so that C hearing the event proves delivery goes on
    // after the throw. It writes to the journal before throwing, which makes its own turn visible.
    const engine::Subscription failing =
        m_Hub.GetEvent<zentu::SceneLoadedEvent>().Subscribe([&](const zentu::SceneLoadedEvent& evt) {
            offered.push_back("B " + evt.sceneName);
            throw std::runtime_error("menu widget missing");
        });
    const engine::Subscription last = m_Hub.GetEvent<zentu::SceneLoadedEvent>().Subscribe(
        [&](const zentu::SceneLoadedEvent& evt) { offered.push_back("C " + evt.sceneName); });

    EXPECT_NO_THROW(m_Hub.Publish(zentu::SceneLoadedEvent("zentuMenuScene")));
    EXPECT_EQ(offered, (Journal{"A zentuMenuScene", "B zentuMenuScene", "C zentuMenuScene"}));
    // An assertion that ends the test, because front() on an empty vector is undefined behaviour.
    ASSERT_EQ(Failures().size(), 1u);
    EXPECT_NE(Failures().front().find("menu widget missing"), std::string::npos) << Failures().front();

    // The second round shows that throwing does not cost a subscriber its subscription.
    offered.clear();
    EXPECT_NO_THROW(m_Hub.Publish(zentu::SceneLoadedEvent("zentuGameScene")));
    EXPECT_EQ(offered, (Journal{"A zentuGameScene", "B zentuGameScene", "C zentuGameScene"}))
        << "the failing subscriber was not kept in its place";
    // The log is not cleared between the rounds, so two means one failure per publish.
    EXPECT_EQ(Failures().size(), 2u);
}

TEST_F(EventAggregatorTest, SubscriberThrowingSomethingElseThanAnExceptionIsLoggedToo)
{
    Journal offered;
    const engine::Subscription failing = m_Hub.GetEvent<zentu::SceneEvent>().Subscribe([&](const zentu::SceneEvent&) {
        offered.push_back("failing");
        // An int is not a std::exception, so a handler for that class alone would let it through.
        // It carries no message either, hence only the number of failures is checked below.
        throw 42;
    });
    const engine::Subscription after = Record<zentu::SceneEvent>(m_Hub, offered);

    EXPECT_NO_THROW(m_Hub.Publish(zentu::SceneInitializedEvent("zentuCoreScene")));

    EXPECT_EQ(offered, (Journal{"failing", "SceneInitializedEvent"}));
    EXPECT_EQ(Failures().size(), 1u);
}

TEST_F(EventAggregatorTest, SubscriptionDisposedInItsOwnCallbackReceivesNothingFurther)
{
    Journal offered;
    // Declared before it is assigned because the callback refers to it by name; it is filled in
    // before the first publish can run the callback.
    engine::Subscription once;
    once = m_Hub.GetEvent<zentu::SceneLoadedEvent>().Subscribe([&](const zentu::SceneLoadedEvent& evt) {
        offered.push_back("once " + evt.sceneName);
        // Has to come before the nested publish: while still subscribed, the callback would
        // receive its own event and recurse without end.
        once.Dispose();
        // Published after the disposal, inside this very delivery.
        m_Hub.Publish(zentu::SceneLoadedEvent("zentuSystemMenuScene"));
    });
    const engine::Subscription later = m_Hub.GetEvent<zentu::SceneLoadedEvent>().Subscribe(
        [&](const zentu::SceneLoadedEvent& evt) { offered.push_back("later " + evt.sceneName); });

    m_Hub.Publish(zentu::SceneLoadedEvent("zentuMenuScene"));
    m_Hub.Publish(zentu::SceneLoadedEvent("zentuGameScene"));

    // The nested system menu event reaches "later" before the outer menu event does, since the
    // outer delivery is still waiting inside "once". The game scene then finds only "later"
    // subscribed.
    EXPECT_EQ(offered, (Journal{"once zentuMenuScene", "later zentuSystemMenuScene", "later zentuMenuScene",
                                "later zentuGameScene"}));
    EXPECT_FALSE(once.IsActive());
    EXPECT_FALSE(m_Log.HasProblems());
}

// Publish returns only after its subscribers have run, so an event published inside a callback is
// delivered in full before the outer one moves on. A subscriber further down the order thus hears
// the follow-up event before its cause.
TEST_F(EventAggregatorTest, EventPublishedByASubscriberIsDeliveredDepthFirst)
{
    Journal journal;
    const engine::Subscription loader =
        m_Hub.GetEvent<zentu::SceneLoadedEvent>().Subscribe([&](const zentu::SceneLoadedEvent& evt) {
            journal.push_back("loader got " + NameOf(evt));
            m_Hub.Publish(zentu::SceneInitializedEvent(evt.sceneName));
            journal.push_back("loader done");
        });
    const engine::Subscription all = m_Hub.GetEvent<zentu::SceneEvent>().Subscribe(
        [&](const zentu::SceneEvent& evt) { journal.push_back("all got " + NameOf(evt)); });

    m_Hub.Publish(zentu::SceneLoadedEvent("zentuMenuScene"));
    journal.push_back("publisher continues");

    EXPECT_EQ(journal, (Journal{"loader got SceneLoadedEvent", "all got SceneInitializedEvent", "loader done",
                                "all got SceneLoadedEvent", "publisher continues"}));
    // The outer event is named first, so the line is written before delivery; logging afterwards
    // would reverse the two.
    EXPECT_EQ(PublishLines(),
              (Journal{"Publishing event of type:SceneLoadedEvent", "Publishing event of type:SceneInitializedEvent"}));
}

// Disposing one subscription must leave the other, and the stream object both came from, in
// working order.
TEST_F(EventAggregatorTest, TwoSubscriptionsToOneStreamAreIndependent)
{
    const engine::Observable<zentu::SceneEvent> stream = m_Hub.GetEvent<zentu::SceneEvent>();
    Journal journal;
    engine::Subscription menu =
        stream.Subscribe([&](const zentu::SceneEvent& evt) { journal.push_back("menu " + evt.sceneName); });
    const engine::Subscription analytics =
        stream.Subscribe([&](const zentu::SceneEvent& evt) { journal.push_back("analytics " + evt.sceneName); });

    m_Hub.Publish(zentu::SceneLoadedEvent("zentuMenuScene"));
    menu.Dispose();
    m_Hub.Publish(zentu::SceneLoadedEvent("zentuGameScene"));

    EXPECT_EQ(journal, (Journal{"menu zentuMenuScene", "analytics zentuMenuScene", "analytics zentuGameScene"}));
    EXPECT_TRUE(analytics.IsActive());
}

// Subscribing on the hub itself, without GetEvent, hears what comes through Publish and through
// OnNext alike.
TEST_F(EventAggregatorTest, SubscribeReceivesEveryEventUnfiltered)
{
    Journal received;
    const engine::Subscription subscription =
        m_Hub.Subscribe([&](const zentu::EventMessage& evt) { received.push_back(NameOf(evt)); });

    m_Hub.Publish(zentu::SceneLoadedEvent("zentuMenuScene"));
    m_Hub.Publish(GetPlayerDataAction());
    m_Hub.OnNext(DownloadError());

    EXPECT_EQ(received, (Journal{"SceneLoadedEvent", "GetPlayerDataAction", "DownloadError"}));
}

TEST_F(EventAggregatorTest, DisposedHubDeliversNothingAndASecondDisposeDoesNothing)
{
    Journal received;
    const engine::Subscription early = Record<zentu::SceneEvent>(m_Hub, received);
    const engine::Subscription unfiltered =
        m_Hub.Subscribe([&](const zentu::EventMessage& evt) { received.push_back("unfiltered " + NameOf(evt)); });
    // Obtained while the hub is alive but subscribed to only after disposal, to show that a stream
    // held from earlier does not get round it.
    const engine::Observable<zentu::SceneEvent> keptStream = m_Hub.GetEvent<zentu::SceneEvent>();

    m_Hub.Dispose();
    EXPECT_TRUE(m_Hub.IsDisposed());
    // Disposing the hub ends existing subscriptions at once, not at the next event.
    EXPECT_FALSE(early.IsActive());
    m_Hub.Dispose();
    EXPECT_TRUE(m_Hub.IsDisposed());

    // Subscribing to a disposed hub does not throw; it returns a subscription that is already
    // inactive.
    const engine::Subscription late = Record<zentu::SceneEvent>(m_Hub, received);
    const engine::Subscription fromKeptStream =
        keptStream.Subscribe([&](const zentu::SceneEvent&) { received.push_back("kept stream"); });
    EXPECT_FALSE(late.IsActive());
    EXPECT_FALSE(fromKeptStream.IsActive());

    m_Hub.Publish(zentu::SceneLoadedEvent("zentuMenuScene"));
    m_Hub.OnNext(zentu::SceneDestroyedEvent("zentuMenuScene"));

    EXPECT_EQ(received, Journal{});
    EXPECT_FALSE(m_Log.HasProblems());
}

// Completion is a normal end: later events from Publish and OnNext are dropped, and nothing is
// logged as a problem.
TEST_F(EventAggregatorTest, CompletedStreamDeliversNothingMore)
{
    Journal received;
    const engine::Subscription subscription = Record<zentu::EventMessage>(m_Hub, received);

    m_Hub.Publish(zentu::SceneLoadedEvent("zentuMenuScene"));
    m_Hub.OnCompleted();
    m_Hub.Publish(zentu::SceneLoadedEvent("zentuGameScene"));
    m_Hub.OnNext(DownloadError());

    EXPECT_EQ(received, Journal{"SceneLoadedEvent"});
    EXPECT_FALSE(m_Log.HasProblems());
}

TEST_F(EventAggregatorTest, FailedStreamIsLoggedAndDeliversNothingMore)
{
    Journal received;
    const engine::Subscription subscription = Record<zentu::EventMessage>(m_Hub, received);

    m_Hub.Publish(zentu::SceneLoadedEvent("zentuMenuScene"));
    // The subscriber supplies no error handler, so the failure is looked for in the log, with the
    // original message in its text.
    m_Hub.OnError(std::make_exception_ptr(std::runtime_error("reactive source broke")));
    m_Hub.Publish(zentu::SceneLoadedEvent("zentuGameScene"));
    m_Hub.OnNext(DownloadError());

    EXPECT_EQ(received, Journal{"SceneLoadedEvent"});
    // Exactly one: the two events sent after the failure must not add entries of their own.
    ASSERT_EQ(Failures().size(), 1u);
    EXPECT_NE(Failures().front().find("reactive source broke"), std::string::npos) << Failures().front();
}

} // namespace
