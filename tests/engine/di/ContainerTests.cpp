/*
 * Exercises a dependency container whose contexts form a parent chain: tests bind services in some
 * contexts, resolve them from the same or a lower one, and check which object comes back or what
 * text the ResolveError carries. Static counters in the clock class and a static list of readings
 * show when singles are made and destroyed. These statics outlive a test, so the fixture's
 * constructor or the test itself resets them. The last two tests bind scene objects instead, and
 * step the scene after destroying one before they expect its binding to give nothing.
 */
#include "engine/di/Binder.h"
#include "engine/di/Container.h"
#include "engine/di/Injector.h"
#include "engine/di/ResolveError.h"
#include "engine/object/Component.h"
#include "engine/object/GameObject.h"

#include "tests/support/CapturedLog.h"
#include "tests/support/TestScene.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace
{

using testing::HasSubstr;

// A service known by the context that bound it, so a test can tell which binding a resolution found.
struct Tagged
{
    std::string boundIn;
};

class IClock
{
public:
    virtual ~IClock() = default;
    [[nodiscard]] virtual double Now() const = 0;
};

class ITicker
{
public:
    virtual ~ITicker() = default;
    virtual void Tick() = 0;
};

// Counts how many were made and destroyed, and takes a collaborator through its own injected method.
class FrameClock final : public IClock, public ITicker
{
public:
    FrameClock() { ++made; }
    ~FrameClock() override { ++destroyed; }
    // Copies are ruled out so that the two counters stay exact: a copy would skip the increment in
    // the default constructor yet still count as destroyed.
    FrameClock(const FrameClock&) = delete;
    FrameClock& operator=(const FrameClock&) = delete;

    // Call resolves the parameters of Construct and then runs it. Tagged is taken by reference and
    // so is required, which is why each test that makes a clock binds a Tagged first.
    void InjectDependencies(engine::Injector& injector) { injector.Call(*this, &FrameClock::Construct); }
    void Construct(Tagged& tagged) { m_Tagged = &tagged; }

    // A new clock reads 0.0 and each Tick adds one, so a tick made through ITicker and read
    // through IClock shows whether both reach one object.
    [[nodiscard]] double Now() const override { return m_Ticks; }
    void Tick() override { ++m_Ticks; }
    [[nodiscard]] const Tagged* Injected() const { return m_Tagged; }

    static inline int made = 0;
    static inline int destroyed = 0;

private:
    // Not owned, and null until Construct has run.
    const Tagged* m_Tagged = nullptr;
    double m_Ticks = 0.0;
};

class Hub final
{
};

// Takes its collaborators in its constructor, one required and one optional.
class Scoreboard final
{
public:
    // The reference must be resolved or making the board fails; the pointer may arrive as null
    // when no Hub is bound along the chain.
    Scoreboard(IClock& clock, Hub* hub)
        : clock(&clock)
        , hub(hub)
    {
    }

    IClock* clock;
    Hub* hub;
};

// Reads its clock as it goes, as a single that saves what it kept at teardown does.
class LastReading final
{
public:
    explicit LastReading(IClock& clock)
        : clock(&clock)
    {
    }
    // Calls through the clock while being destroyed, so the clock must outlive this object. A
    // container that destroyed the clock first would leave this call on a dead object.
    ~LastReading() { readings.push_back(clock->Now()); }
    LastReading(const LastReading&) = delete;
    LastReading& operator=(const LastReading&) = delete;

    IClock* clock;
    // Static because the object that wrote the reading is gone by the time a test looks at it.
    static inline std::vector<double> readings;
};

// Two singles that need each other.
class Chicken;
class Egg final
{
public:
    // The cycle runs through the injected methods, not the constructors: an Egg already exists
    // when its Construct asks for a Chicken, whose own Construct then asks for the Egg again.
    void InjectDependencies(engine::Injector& injector) { injector.Call(*this, &Egg::Construct); }
    void Construct(Chicken&) {}
};
class Chicken final
{
public:
    void InjectDependencies(engine::Injector& injector) { injector.Call(*this, &Chicken::Construct); }
    void Construct(Egg&) {}
};

class IHub
{
public:
    virtual ~IHub() = default;
};

class SharedHub final : public IHub
{
};

// Owns its hub the way the game's core owns the event hub.
class Core final
{
public:
    // The members below are the different shapes a binding can reach into: a plain object, an
    // object seen through its interface, a null pointer and a smart pointer.
    Hub eventAggregator;
    SharedHub shared;
    Hub* missing = nullptr;
    std::unique_ptr<Hub> owned = std::make_unique<Hub>();

    Hub& GetHub() { return eventAggregator; }
};

class Marker final : public engine::Component
{
    ENGINE_TYPE(Marker)
};

// Project <- Core <- Level, the chain a level scene resolves through.
class ContainerTest : public ::testing::Test
{
protected:
    // Runs before each test and each parameterised case, since the framework builds a new fixture
    // object every time; without the reset, counts from earlier tests would leak in.
    ContainerTest()
    {
        FrameClock::made = 0;
        FrameClock::destroyed = 0;
    }

    // Declared parent first because each context takes the address of the one above it.
    // Destruction runs in reverse, so Level goes before the core context and Project last.
    engine::Container m_Project{"Project"};
    engine::Container m_Core{"zentuCoreScene", &m_Project};
    engine::Container m_Level{"Level", &m_Core};
};

struct ChainCase
{
    // Also becomes the suffix of the generated test's name, so it must be unique and hold no
    // spaces or punctuation.
    const char* name;
    std::vector<std::string> boundIn; // contexts with a binding of Tagged
    std::string resolveFrom;
    std::string expected; // the context whose binding wins; empty for none
};

// Found by the test framework through argument-dependent lookup, so a failing case is shown by its
// name instead of its raw bytes.
void PrintTo(const ChainCase& chainCase, std::ostream* out)
{
    *out << chainCase.name;
}

class ContainerChainTest : public ContainerTest, public ::testing::WithParamInterface<ChainCase>
{
protected:
    // Any name other than "Project" and "Level" gives the core context, so a case has to spell
    // those two exactly.
    engine::Container& ByName(const std::string& name)
    {
        return name == "Project" ? m_Project : name == "Level" ? m_Level : m_Core;
    }

    // Keeps the bound objects alive, as the containers are handed references only. Each has its
    // own allocation, so growing the vector doesn't move an object that is already bound.
    std::vector<std::unique_ptr<Tagged>> m_Instances;
};

// In CoreShadowsProject, for example, Level has no binding, so the search moves up to the core
// context, finds one there and stops before Project; boundIn then reads "zentuCoreScene".
TEST_P(ContainerChainTest, NearestBindingAlongTheParentChainWins)
{
    const ChainCase& chainCase = GetParam();
    for (const std::string& context : chainCase.boundIn)
    {
        m_Instances.push_back(std::make_unique<Tagged>(Tagged{context}));
        ByName(context).Bind<Tagged>().ToInstance(*m_Instances.back());
    }

    // The optional form is used because some cases expect nothing, and it reports that as null
    // where Resolve would throw.
    Tagged* found = ByName(chainCase.resolveFrom).TryResolve<Tagged>();

    if (chainCase.expected.empty())
    {
        EXPECT_EQ(found, nullptr);
        return;
    }
    ASSERT_NE(found, nullptr) << "nothing found from " << chainCase.resolveFrom;
    EXPECT_EQ(found->boundIn, chainCase.expected);
    EXPECT_EQ(&ByName(chainCase.resolveFrom).Resolve<Tagged>(), found);
}

INSTANTIATE_TEST_SUITE_P(
    Shadowing, ContainerChainTest,
    ::testing::Values(ChainCase{"ProjectBindingSeenFromScene", {"Project"}, "Level", "Project"},
                      ChainCase{"CoreShadowsProject", {"Project", "zentuCoreScene"}, "Level", "zentuCoreScene"},
                      ChainCase{"SceneShadowsCoreAndProject", {"Project", "zentuCoreScene", "Level"}, "Level", "Level"},
                      ChainCase{"ParentNeverSeesChild", {"Level"}, "zentuCoreScene", ""},
                      ChainCase{"UnboundEverywhere", {}, "Level", ""}),
    [](const ::testing::TestParamInfo<ChainCase>& chain) { return std::string(chain.param.name); });

TEST_F(ContainerTest, RequiredResolutionOfAnUnboundTypeNamesTypeRequesterAndSearchedContexts)
{
    try
    {
        (void)m_Level.Resolve<Tagged>();
        FAIL() << "an unbound type resolved";
    }
    catch (const engine::ResolveError& error)
    {
        const std::string message = error.what();
        EXPECT_THAT(message, HasSubstr("Tagged"));
        // The test itself asks, not a constructor or injected method, so there is no requesting
        // type to name.
        EXPECT_THAT(message, HasSubstr("a direct request"));
        EXPECT_THAT(message, HasSubstr("in context 'Level'"));
        // The contexts are listed in search order, nearest first.
        EXPECT_THAT(message, HasSubstr("'Level', 'zentuCoreScene' or 'Project'"));
    }
}

TEST_F(ContainerTest, SingleIsMadeOnceInjectedAndSharedByEveryInterfaceOfIt)
{
    Tagged tagged{"Project"};
    m_Project.Bind<Tagged>().ToInstance(tagged);
    // Three bindings lead to one instance: the interfaces both name FrameClock as their target,
    // and FrameClock itself is bound as a single.
    m_Project.Bind<IClock>().To<FrameClock>();
    m_Project.Bind<ITicker>().To<FrameClock>();
    m_Project.Bind<FrameClock>().AsSingle();
    EXPECT_EQ(FrameClock::made, 0) << "a single was made before anyone asked for it";

    // The three resolutions start from different contexts, yet all must end at the single held
    // where it was bound, in Project.
    ITicker& ticker = m_Level.Resolve<ITicker>();
    ticker.Tick();
    const IClock& clock = m_Core.Resolve<IClock>();
    FrameClock& concrete = m_Project.Resolve<FrameClock>();

    EXPECT_EQ(FrameClock::made, 1);
    EXPECT_EQ(clock.Now(), 1.0) << "the two interfaces reach different instances";
    // The cast goes back to the whole object, because an interface's address inside an object with
    // several bases need not equal the object's own.
    EXPECT_EQ(&concrete, dynamic_cast<const FrameClock*>(&clock));
    EXPECT_EQ(concrete.Injected(), &tagged);
}

TEST_F(ContainerTest, ClearingTheCacheDestroysSinglesAndTheBindingMakesANewOneLater)
{
    Tagged tagged;
    m_Level.Bind<Tagged>().ToInstance(tagged);
    // FrameClock has no binding of its own here; To alone gives a single that the context keeps
    // and later destroys.
    m_Level.Bind<IClock>().To<FrameClock>();
    (void)m_Level.Resolve<IClock>();

    // Drops the made instances but keeps the bindings, including the one to the Tagged that the
    // second clock needs. UnbindAll below drops both, so nothing resolves after it.
    m_Level.ClearCache();
    EXPECT_EQ(FrameClock::destroyed, 1);

    (void)m_Level.Resolve<IClock>();
    EXPECT_EQ(FrameClock::made, 2);

    m_Level.UnbindAll();
    EXPECT_EQ(FrameClock::destroyed, 2);
    EXPECT_EQ(m_Level.TryResolve<IClock>(), nullptr);
}

TEST_F(ContainerTest, ContextGoingAwayDestroysItsSinglesAndLeavesChildrenResolvingThroughItsParent)
{
    Tagged tagged{"Project"};
    m_Project.Bind<Tagged>().ToInstance(tagged);
    // Held on the heap so it can end before its child, the reverse of what scope order would give.
    auto core = std::make_unique<engine::Container>("Menu", &m_Project);
    engine::Container child("Popup", core.get());
    core->Bind<IClock>().To<FrameClock>();
    (void)child.Resolve<IClock>();

    core.reset();

    EXPECT_EQ(FrameClock::destroyed, 1);
    EXPECT_EQ(child.Parent(), &m_Project);
    EXPECT_EQ(&child.Resolve<Tagged>(), &tagged);
}

TEST_F(ContainerTest, ChildSinglesGoBeforeTheParentSinglesTheyWereMadeWith)
{
    Tagged tagged{"Project"};
    m_Project.Bind<Tagged>().ToInstance(tagged);
    // The fallback for the case where the parent is destroyed: the child then finds this binding
    // through Project.
    m_Project.Bind<IClock>().To<FrameClock>();
    struct EndCase
    {
        const char* name;
        bool destroyParent; // otherwise only its cache is cleared
    };
    for (const EndCase& endCase : {EndCase{"ParentCacheCleared", false}, EndCase{"ParentDestroyed", true}})
    {
        SCOPED_TRACE(endCase.name);
        // As a pass ends, the child's remaining single writes one more reading; left in place, it
        // would make two entries in the next pass.
        LastReading::readings.clear();
        auto parent = std::make_unique<engine::Container>("Menu", &m_Project);
        engine::Container child("Popup", parent.get());
        parent->Bind<IClock>().To<FrameClock>();
        child.Bind<LastReading>().AsSingle<IClock&>();
        (void)child.Resolve<LastReading>();
        // Compared as a difference because the counter runs on through both passes. It goes from 0
        // to 1 in the first, the clock made again dies as that pass ends, and so the second starts
        // from 2.
        const int clocksBefore = FrameClock::destroyed;

        if (endCase.destroyParent)
            parent.reset();
        else
            parent->ClearCache();

        // Ending the parent's clock must also end the child's single that holds it, although the
        // child context lives on. One entry of 0.0 means it was destroyed once, with an unticked
        // clock.
        EXPECT_EQ(LastReading::readings, (std::vector<double>{0.0})) << "read while its clock still lived";
        EXPECT_EQ(FrameClock::destroyed, clocksBefore + 1);
        // After a cleared cache this is a new clock from the parent's binding; after the parent's
        // destruction it is the one from Project.
        const IClock& nearest = child.Resolve<IClock>();
        EXPECT_EQ(child.Resolve<LastReading>().clock, &nearest) << "made again through the chain as it is now";
    }
}

TEST_F(ContainerTest, SingleGetsItsConstructorParametersResolvedRequiredAndOptional)
{
    Tagged tagged;
    m_Project.Bind<Tagged>().ToInstance(tagged);
    m_Core.Bind<IClock>().To<FrameClock>();
    // The template arguments repeat the constructor's parameter types in order. The board lives in
    // Level while its clock comes from the core context.
    m_Level.Bind<Scoreboard>().AsSingle<IClock&, Hub*>();

    Scoreboard& board = m_Level.Resolve<Scoreboard>();

    EXPECT_EQ(board.clock, &m_Core.Resolve<IClock>());
    EXPECT_EQ(board.hub, nullptr);
}

TEST_F(ContainerTest, SinglesThatNeedEachOtherFailWithACircularDependencyError)
{
    m_Level.Bind<Egg>().AsSingle();
    m_Level.Bind<Chicken>().AsSingle();

    try
    {
        (void)m_Level.Resolve<Egg>();
        FAIL() << "a circular dependency resolved";
    }
    catch (const engine::ResolveError& error)
    {
        const std::string message = error.what();
        EXPECT_THAT(message, HasSubstr("circular dependency"));
        EXPECT_THAT(message, HasSubstr("Egg"));
        EXPECT_THAT(message, HasSubstr("Chicken' (a single of 'Level')"));
    }
    // TryResolve gives null only when nothing is found; a failure while making a bound single
    // still throws, so a broken setup can't pass for a missing service.
    EXPECT_THROW((void)m_Level.TryResolve<Chicken>(), engine::ResolveError)
        << "a bound single that cannot be made is an error, not an absence";
}

TEST_F(ContainerTest, MemberAndGetterBindingsReachIntoTheirOwnersBinding)
{
    m_Project.Bind<Core>().AsSingle();
    // No Hub is made for this binding: resolving it resolves Core first and hands out the member,
    // so both share Core's lifetime.
    m_Project.Bind<Hub>().FromMember(&Core::eventAggregator);
    m_Project.Bind<IHub>().FromGetter<Core>([](Core& core) -> SharedHub& { return core.shared; });

    Core& core = m_Level.Resolve<Core>();
    EXPECT_EQ(&m_Level.Resolve<Hub>(), &core.eventAggregator);
    EXPECT_EQ(&m_Level.Resolve<IHub>(), &core.shared);

    // A separate context, because Project already has a Hub binding and would refuse another.
    // FromMember takes a member function here instead of a data member.
    engine::Container other("Other");
    other.Bind<Core>().AsSingle();
    other.Bind<Hub>().FromMember(&Core::GetHub);
    EXPECT_EQ(&other.Resolve<Hub>(), &other.Resolve<Core>().eventAggregator);
}

TEST_F(ContainerTest, GetterGivingNoneIsAnAbsenceForOptionalAndAnErrorForRequired)
{
    struct BindingCase
    {
        const char* name;
        // A plain function pointer is enough because the lambdas below capture nothing.
        void (*bind)(engine::Container&);
        bool givesNone;
    };
    const BindingCase cases[] = {
        {"NullPointerMember", [](engine::Container& c) { c.Bind<Hub>().FromMember(&Core::missing); }, true},
        {"SmartPointerMember", [](engine::Container& c) { c.Bind<Hub>().FromMember(&Core::owned); }, false},
        {"NullFromLambda",
         [](engine::Container& c) { c.Bind<Hub>().FromGetter<Core>([](Core&) -> Hub* { return nullptr; }); }, true},
    };
    for (const BindingCase& bindingCase : cases)
    {
        SCOPED_TRACE(bindingCase.name);
        // A new context for each case, so that every Hub binding is the first of its type.
        engine::Container context("Owner");
        context.Bind<Core>().AsSingle();
        bindingCase.bind(context);

        if (!bindingCase.givesNone)
        {
            EXPECT_EQ(context.TryResolve<Hub>(), context.Resolve<Core>().owned.get());
            continue;
        }
        EXPECT_EQ(context.TryResolve<Hub>(), nullptr);
        try
        {
            (void)context.Resolve<Hub>();
            ADD_FAILURE() << "a getter's null resolved";
        }
        catch (const engine::ResolveError& error)
        {
            EXPECT_THAT(std::string(error.what()), HasSubstr("its binding in 'Owner' gives none"));
        }
    }
}

TEST_F(ContainerTest, MemberBindingWhoseOwnerIsUnboundNamesTheOwnerAndTheBinding)
{
    m_Project.Bind<Hub>().FromMember(&Core::eventAggregator);

    try
    {
        (void)m_Level.Resolve<Hub>();
        FAIL() << "a member of an unbound owner resolved";
    }
    catch (const engine::ResolveError& error)
    {
        const std::string message = error.what();
        // The error names the type that is lacking, Core, and then the Hub binding that asked for
        // it. Both are matched with their namespace, so moving the types changes the expected
        // text.
        EXPECT_THAT(message, HasSubstr("Cannot resolve '(anonymous namespace)::Core'"));
        EXPECT_THAT(message, HasSubstr("the binding of '(anonymous namespace)::Hub' in 'Project'"));
    }
}

TEST_F(ContainerTest, SecondBindingOfATypeInOneContextIsRefusedAndTheFirstStays)
{
    // Must exist before the second Bind, because the refusal is reported in the log and not
    // thrown.
    tests::CapturedLog log;
    Tagged first{"first"};
    Tagged second{"second"};
    m_Level.Bind<Tagged>().ToInstance(first);
    m_Level.Bind<Tagged>().ToInstance(second);

    EXPECT_EQ(m_Level.Resolve<Tagged>().boundIn, "first");
    EXPECT_TRUE(log.ContainsError("already bound in context 'Level'"));
}

TEST(ContainerObjects, InstanceBoundUnderItsRuntimeTypeResolvesByTypeAndByIdUntilDestroyed)
{
    tests::TestScene scene;
    engine::Container context("Level");
    // Held as the base class on purpose: only the object's runtime type can tell the container to
    // bind it as Marker.
    engine::Component& component = scene.Spawn("Radar").AddComponent<Marker>();
    context.BindByRuntimeType(component);
    context.Bind<engine::GameObject>().ToInstance(component.Owner());

    EXPECT_EQ(&context.Resolve<Marker>(), &component);
    EXPECT_EQ(context.TryResolveObject(engine::TypeIdOf<Marker>()), &component);
    EXPECT_EQ(context.TryResolveObject(engine::TypeIdOf<engine::GameObject>()), &component.Owner());

    component.Owner().Destroy();
    scene.Step();

    // The binding must notice that its object is gone and give null, not a dangling pointer; the
    // required form throws instead.
    EXPECT_EQ(context.TryResolve<Marker>(), nullptr);
    EXPECT_EQ(context.TryResolveObject(engine::TypeIdOf<Marker>()), nullptr);
    EXPECT_EQ(context.TryResolve<engine::GameObject>(), nullptr);
    EXPECT_THROW((void)context.Resolve<Marker>(), engine::ResolveError);
}

TEST(ContainerObjects, ObjectBoundAfterTheFirstOneWasDestroyedTakesItsPlaceAndALiveOneIsRefused)
{
    tests::CapturedLog log;
    tests::TestScene scene;
    engine::Container context("Menu");
    engine::Component& first = scene.Spawn("Dialog").AddComponent<Marker>();
    engine::Component& second = scene.Spawn("Dialog again").AddComponent<Marker>();
    context.BindByRuntimeType(first);
    context.BindByRuntimeType(second);
    EXPECT_TRUE(log.ContainsError("already bound in context 'Menu'"));
    EXPECT_EQ(&context.Resolve<Marker>(), &first) << "a live instance keeps its binding";

    first.Owner().Destroy();
    scene.Step();
    // Drops the refusal expected above, so that the check below speaks only for the third binding.
    log.Clear();
    engine::Component& third = scene.Spawn("Dialog made anew").AddComponent<Marker>();
    context.BindByRuntimeType(third);

    EXPECT_FALSE(log.HasProblems());
    EXPECT_EQ(context.TryResolve<Marker>(), &third);
    EXPECT_EQ(context.TryResolveObject(engine::TypeIdOf<Marker>()), &third);
}

} // namespace
