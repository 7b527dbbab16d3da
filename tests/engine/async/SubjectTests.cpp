/*
 * Checks how engine::Subject hands values to its subscribers and how the returned subscription
 * objects control the end of a delivery. Subscribers write into a journal, and the expected
 * journal fixes both who was called and in what order, also when a callback publishes, subscribes,
 * disposes or destroys the subject. A subscription lasts as long as its object, so the tests keep
 * each one in a variable or in a CompositeSubscription. The last group publishes one event of each
 * kind through type and predicate filters and compares what comes out at the end of each chain.
 */
#include "engine/async/Subject.h"
#include "engine/async/Subscription.h"

#include "tests/support/CapturedLog.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{

using Journal = std::vector<std::string>;

// A small event hierarchy: a root, a family of scene events, and a server action that is an event and also
// implements an interface the root knows nothing of.
class GameEvent
{
public:
    // The virtual functions make the type polymorphic, which a runtime test for a derived type or
    // for an interface outside this hierarchy needs.
    virtual ~GameEvent() = default;
    [[nodiscard]] virtual std::string Describe() const = 0;
};

class IServerAction
{
public:
    virtual ~IServerAction() = default;
    [[nodiscard]] virtual std::string ActionId() const = 0;
};

class SceneEvent : public GameEvent
{
public:
    explicit SceneEvent(std::string sceneName)
        : m_SceneName(std::move(sceneName))
    {
    }
    // Overridden again in the loaded event, so Describe tells the dynamic type while SceneName
    // gives the bare name for both.
    [[nodiscard]] std::string Describe() const override { return "scene " + m_SceneName; }
    [[nodiscard]] const std::string& SceneName() const { return m_SceneName; }

private:
    std::string m_SceneName;
};

class SceneLoadedEvent final : public SceneEvent
{
public:
    using SceneEvent::SceneEvent;
    [[nodiscard]] std::string Describe() const override { return "loaded " + SceneName(); }
};

class DownloadError final : public GameEvent
{
public:
    [[nodiscard]] std::string Describe() const override { return "download error"; }
};

// Its two bases are unrelated to each other, so getting from a GameEvent to the IServerAction part
// takes a cast across the hierarchy and not just down it.
class GetDataAction final : public GameEvent, public IServerAction
{
public:
    [[nodiscard]] std::string Describe() const override { return "get data"; }
    [[nodiscard]] std::string ActionId() const override { return "getData"; }
};

// No event here derives from this type, so a filter for it compiles but must never match.
class UnrelatedEvent
{
public:
    virtual ~UnrelatedEvent() = default;
};

TEST(Subject, DeliversInSubscriptionOrderAndARepublishDepthFirst)
{
    engine::Subject<int> wave;
    Journal journal;
    // The result is kept in a variable because a dropped subscription ends at once. The test for 1
    // stops the recursion: the nested value 2 does not publish again.
    auto first = wave.Subscribe([&](int number) {
        journal.push_back("first " + std::to_string(number));
        if (number == 1)
            wave.OnNext(2);
    });
    auto second = wave.Subscribe([&](int number) { journal.push_back("second " + std::to_string(number)); });

    wave.OnNext(1);

    // Value 2 is delivered completely inside the first subscriber's callback, before the second
    // subscriber gets 1. Later subscribers can therefore see nested values ahead of the one that
    // caused them.
    EXPECT_EQ(journal, (Journal{"first 1", "first 2", "second 2", "second 1"}));
}

TEST(Subject, AThrowingSubscriberIsLoggedStaysAndTheLaterOnesAreStillServed)
{
    tests::CapturedLog log;
    engine::Subject<int> wave;
    Journal journal;
    auto a = wave.Subscribe([&](int) { journal.push_back("A"); });
    auto b = wave.Subscribe([&](int) {
        journal.push_back("B");
        throw std::runtime_error("no spawn point");
    });
    auto c = wave.Subscribe([&](int) { journal.push_back("C"); });

    wave.OnNext(1);
    // A second value shows that the failing subscriber is kept and fails, and is logged, once per
    // value.
    wave.OnNext(2);

    EXPECT_EQ(journal, (Journal{"A", "B", "C", "A", "B", "C"}));
    EXPECT_EQ(log.Messages(engine::LogLevel::Exception),
              (Journal{"Subscriber failed: no spawn point", "Subscriber failed: no spawn point"}));
}

TEST(Subject, AFailureContextNamesTheStreamInTheLog)
{
    tests::CapturedLog log;
    engine::Subject<int> score("Score subscriber failed");
    // The subscriber does nothing, so the logged failure can come only from the filter. The lambda
    // states its return type because a body that only throws would otherwise be deduced as void.
    auto failing = score.Where([](int) -> bool { throw std::out_of_range("rank table"); }).Subscribe([](int) {});

    score.OnNext(10);

    EXPECT_TRUE(log.Contains(engine::LogLevel::Exception, "Score subscriber failed: rank table"))
        << "a throwing filter is not reported like a throwing subscriber";
}

TEST(Subject, ASubscriptionMadeDuringADeliveryStartsWithTheNextValue)
{
    engine::Subject<int> wave;
    std::vector<int> late;
    // Lives outside the callback so that the new subscription survives it. The check for an empty
    // optional keeps value 2 from replacing the subscription: value 1 opens it, and 2 is the first
    // value it hears.
    std::optional<engine::Subscription> lateSubscription;
    auto opener = wave.Subscribe([&](int) {
        if (!lateSubscription)
            lateSubscription = wave.Subscribe([&](int number) { late.push_back(number); });
    });

    wave.OnNext(1);
    wave.OnNext(2);

    EXPECT_EQ(late, (std::vector<int>{2}));
}

TEST(Subscription, DisposedInsideItsOwnCallbackItHearsNothingMoreEvenFromTheSameDelivery)
{
    engine::Subject<int> wave;
    std::vector<int> heard;
    // Declared before subscribing because the callback needs a reference to it, and assigned
    // before the first value is published.
    engine::Subscription self;
    self = wave.Subscribe([&](int number) {
        heard.push_back(number);
        self.Dispose();
        // Publishing after the dispose checks the nested path as well: 1 was recorded, then
        // neither the nested 2 nor the later 5 reaches the callback. Without the dispose this line
        // would recurse without end.
        wave.OnNext(number + 1);
    });

    wave.OnNext(1);
    wave.OnNext(5);

    EXPECT_EQ(heard, (std::vector<int>{1}));
    EXPECT_FALSE(wave.HasSubscribers());
}

TEST(Subscription, ALaterSubscriberDisposedMidDeliveryIsNotCalled)
{
    engine::Subject<int> wave;
    Journal journal;
    // Declared ahead of the first subscriber so that its callback can refer to it, but subscribed
    // after it, so that it is still waiting its turn when it is disposed.
    engine::Subscription later;
    auto first = wave.Subscribe([&](int) {
        journal.push_back("first");
        later.Dispose();
    });
    later = wave.Subscribe([&](int) { journal.push_back("later"); });

    wave.OnNext(1);

    EXPECT_EQ(journal, (Journal{"first"}));
}

TEST(Subscription, EndsWithItsScopeAndWhenReplaced)
{
    engine::Subject<int> wave;
    Journal journal;
    {
        auto scoped = wave.Subscribe([&](int) { journal.push_back("scoped"); });
        wave.OnNext(1);
    }
    engine::Subscription kept = wave.Subscribe([&](int) { journal.push_back("old"); });
    // The new subscription is made first, then the assignment ends the old one that kept was
    // holding. Otherwise value 2 would add "old" to the journal as well.
    kept = wave.Subscribe([&](int) { journal.push_back("new"); });
    // Moving hands the subscription over without ending it: "new" is still delivered, and kept is
    // left inactive.
    engine::Subscription moved = std::move(kept);

    wave.OnNext(2);

    EXPECT_EQ(journal, (Journal{"scoped", "new"}));
    EXPECT_TRUE(moved.IsActive());
    EXPECT_FALSE(kept.IsActive()) << "a moved-from subscription claims to be active";
}

TEST(Subscription, OutlivingItsSubjectIsHarmless)
{
    auto wave = std::make_unique<engine::Subject<GameEvent>>();
    // The view is taken while the subject exists and used again after it has gone. It must notice
    // that its source has ended and give back an inactive subscription.
    const engine::Observable<SceneEvent> scenes = wave->OfType<SceneEvent>();
    auto direct = wave->Subscribe([](const GameEvent&) {});
    auto filtered = scenes.Subscribe([](const SceneEvent&) {});
    // Makes sure the subscription was active to begin with, so that the later check for inactive
    // proves a change.
    ASSERT_TRUE(direct.IsActive());

    wave.reset();

    EXPECT_FALSE(direct.IsActive());
    EXPECT_FALSE(filtered.IsActive());
    // Disposing after the subject has gone must do nothing, since there is no longer a list to
    // leave.
    direct.Dispose();
    EXPECT_FALSE(scenes.Subscribe([](const SceneEvent&) {}).IsActive())
        << "a view of a destroyed subject still took a subscriber";
}

// Unlike engine::Signal, which stops when a handler destroys it, a subject finishes the delivery
// that is under way. What that delivery still needs has to outlive the subject, because reset()
// destroys it while OnNext is on the stack.
TEST(Subject, ASubscriberThatDestroysTheSubjectDoesNotCutTheDeliveryShort)
{
    auto wave = std::make_unique<engine::Subject<int>>();
    Journal journal;
    auto closer = wave->Subscribe([&](int) {
        journal.push_back("closer");
        wave.reset();
    });
    auto after = wave->Subscribe([&](int) { journal.push_back("after"); });

    wave->OnNext(1);

    EXPECT_EQ(journal, (Journal{"closer", "after"}));
    EXPECT_FALSE(after.IsActive());
}

TEST(CompositeSubscription, DisposingOrDestroyingItEndsEverySubscriptionItHolds)
{
    engine::Subject<int> wave;
    int calls = 0;
    {
        engine::CompositeSubscription screen;
        screen.Add(wave.Subscribe([&](int) { ++calls; }));
        screen.Add(wave.Subscribe([&](int) { ++calls; }));
        wave.OnNext(1);
        EXPECT_EQ(calls, 2);

        // Dispose ends what is held now but leaves the holder usable. Value 2 reaches nobody and
        // the count stays at 2; the subscription added next raises it to 3 with value 3.
        screen.Dispose();
        wave.OnNext(2);
        EXPECT_EQ(calls, 2) << "a disposed holder still delivered";

        screen.Add(wave.Subscribe([&](int) { ++calls; }));
        wave.OnNext(3);
        EXPECT_EQ(calls, 3) << "a holder refused subscriptions after a dispose";
    }
    // The holder went out of scope with one live subscription, which its destructor must end.
    wave.OnNext(4);
    EXPECT_EQ(calls, 3) << "a destroyed holder still delivered";
    EXPECT_FALSE(wave.HasSubscribers());
}

TEST(CompositeSubscription, MayBeDisposedFromOneOfItsOwnCallbacks)
{
    engine::Subject<int> wave;
    engine::CompositeSubscription screen;
    Journal journal;
    screen.Add(wave.Subscribe([&](int) {
        journal.push_back("close button");
        // This ends the subscription whose callback is running and also the one that follows, so
        // "header" is left out of the same delivery and not just of the next.
        screen.Dispose();
    }));
    screen.Add(wave.Subscribe([&](int) { journal.push_back("header"); }));

    wave.OnNext(1);
    wave.OnNext(2);

    EXPECT_EQ(journal, (Journal{"close button"}));
}

class SubjectOfType : public ::testing::Test
{
protected:
    // Publishes in a fixed order that the expected journals rely on. The events are temporaries
    // that last for one OnNext call, so subscribers must copy out text and not keep references.
    void PublishOneOfEach()
    {
        m_Events.OnNext(SceneEvent("Menu"));
        m_Events.OnNext(SceneLoadedEvent("Level1"));
        m_Events.OnNext(GetDataAction());
        m_Events.OnNext(DownloadError());
    }

    // Belongs to the fixture and so outlives the subscriptions, which are locals of the test
    // bodies.
    engine::Subject<GameEvent> m_Events;
    Journal m_Journal;
};

TEST_F(SubjectOfType, ASubscriberReceivesItsTypeAndEveryDerivedOneAsThatType)
{
    auto all = m_Events.Subscribe([&](const GameEvent& event) { m_Journal.push_back("all: " + event.Describe()); });
    auto scenes = m_Events.OfType<SceneEvent>().Subscribe(
        [&](const SceneEvent& event) { m_Journal.push_back("scenes: " + event.SceneName()); });
    auto loaded = m_Events.OfType<SceneLoadedEvent>().Subscribe(
        [&](const SceneLoadedEvent& event) { m_Journal.push_back("loaded: " + event.SceneName()); });
    auto actions = m_Events.OfType<IServerAction>().Subscribe(
        [&](const IServerAction& action) { m_Journal.push_back("actions: " + action.ActionId()); });
    // Must stay silent for all four events.
    auto unrelated =
        m_Events.OfType<UnrelatedEvent>().Subscribe([&](const UnrelatedEvent&) { m_Journal.push_back("unrelated"); });

    PublishOneOfEach();

    // The journal is grouped by event, and within an event by subscription order. The "Level1"
    // event reaches three subscribers because it is a GameEvent, a SceneEvent and a
    // SceneLoadedEvent; the download error reaches only the unfiltered one.
    EXPECT_EQ(m_Journal, (Journal{"all: scene Menu", "scenes: Menu", "all: loaded Level1", "scenes: Level1",
                                  "loaded: Level1", "all: get data", "actions: getData", "all: download error"}));
}

TEST_F(SubjectOfType, FiltersChainInEitherOrder)
{
    const auto isLevel = [](const SceneEvent& event) { return event.SceneName().starts_with("Level"); };
    auto typeThenWhere = m_Events.OfType<SceneEvent>().Where(isLevel).Subscribe(
        [&](const SceneEvent& event) { m_Journal.push_back("level scene: " + event.Describe()); });
    // The predicate drops the one event that implements IServerAction before the type filter sees
    // it, so this chain delivers nothing.
    auto whereThenType = m_Events.Where([](const GameEvent& event) { return event.Describe() != "get data"; })
                             .OfType<IServerAction>()
                             .Subscribe([&](const IServerAction&) { m_Journal.push_back("a filtered-out action"); });
    auto loadedLevels = m_Events.OfType<SceneEvent>().Where(isLevel).OfType<SceneLoadedEvent>().Subscribe(
        [&](const SceneLoadedEvent& event) { m_Journal.push_back("loaded level: " + event.SceneName()); });

    PublishOneOfEach();

    // "Menu" is a scene but fails the name test. "Level1" passes it and is also a
    // SceneLoadedEvent, so it appears once for each of the two scene chains.
    EXPECT_EQ(m_Journal, (Journal{"level scene: loaded Level1", "loaded level: Level1"}));
}

TEST_F(SubjectOfType, AFilteredSubscriptionEndsLikeAnyOther)
{
    // Filtering and subscribing need no more than a const Observable, so code given this view can
    // listen without being able to publish through it.
    const engine::Observable<GameEvent>& view = m_Events;
    auto scenes = view.OfType<SceneEvent>().Where([](const SceneEvent&) { return true; }).Subscribe([&](const auto&) {
        m_Journal.push_back("scene");
    });
    EXPECT_TRUE(m_Events.HasSubscribers());

    m_Events.OnNext(SceneEvent("Menu"));
    scenes.Dispose();
    m_Events.OnNext(SceneEvent("Menu"));

    EXPECT_EQ(m_Journal, (Journal{"scene"}));
    // Disposing the end of the chain must also release the entry on the source, or the subject
    // would go on counting a listener that hears nothing.
    EXPECT_FALSE(m_Events.HasSubscribers());
}

} // namespace
