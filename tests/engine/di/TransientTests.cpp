/*
 * Checks how a container makes, shares and disposes of instances for transient, single and
 * conditional bindings. Most requests go through the level container while many bindings sit in
 * its parent, the project, which separates the context that asks from the one that holds the
 * binding. Components receive their dependencies through Construct and keep the addresses, and a
 * live count on Shot shows when instances end. The conditional tests use two pool classes with the
 * same parameter type to show that the receiving class decides which settings it gets.
 */
#include "engine/di/Binder.h"
#include "engine/di/Container.h"
#include "engine/di/Injector.h"
#include "engine/di/ResolveError.h"
#include "engine/object/Component.h"
#include "engine/object/GameObject.h"

#include "tests/support/CapturedLog.h"
#include "tests/support/TestScene.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{

struct Hub
{
};

// A shot record made anew for whoever asks; counts how many live.
class Shot final
{
public:
    // Takes a reference, so making a Shot needs a Hub that the container can resolve.
    explicit Shot(Hub& hub)
        : hub(&hub)
    {
        ++alive;
    }
    ~Shot() { --alive; }
    // Without copies or implicit moves, every instance passes through the counting constructor,
    // which keeps the count exact.
    Shot(const Shot&) = delete;
    Shot& operator=(const Shot&) = delete;

    Hub* hub;
    // Shared by all tests in the process, so the fixture sets it back to zero before each one.
    static inline int alive = 0;
};

class IController
{
public:
    // Instances are deleted through std::unique_ptr<IController>, which needs a virtual
    // destructor.
    virtual ~IController() = default;
    [[nodiscard]] virtual const std::string& PoolName() const = 0;
};

struct PoolSettings
{
    std::string name = "Pool";
    int size = 4;
};

// A view controller made through a factory, with its settings handed in at creation.
class ListController final : public IController
{
public:
    // Copies the settings but keeps only the address of the hub, so the hub must outlive the
    // controller.
    ListController(const PoolSettings& settings, Hub& hub)
        : m_Settings(settings)
        , m_Hub(&hub)
    {
    }
    [[nodiscard]] const std::string& PoolName() const override { return m_Settings.name; }
    [[nodiscard]] Hub* GetHub() const { return m_Hub; }

private:
    PoolSettings m_Settings;
    Hub* m_Hub;
};

class Gun final : public engine::Component
{
    ENGINE_TYPE(Gun)

public:
    void InjectDependencies(engine::Injector& injector) override
    {
        engine::Component::InjectDependencies(injector);
        injector.Call(*this, &Gun::Construct);
    }
    // Asks for one type in two ways. The references stay the property of the container that
    // injects, while the std::unique_ptr passes ownership to this component, so one injection
    // makes three shots.
    void Construct(Shot& first, Shot& second, std::unique_ptr<Shot> owned)
    {
        a = &first;
        b = &second;
        mine = std::move(owned);
    }

    Shot* a = nullptr;
    Shot* b = nullptr;
    std::unique_ptr<Shot> mine;
};

// Two kinds of pool that take settings, and one other reader of them.
class HeroPool final : public engine::Component
{
    ENGINE_TYPE(HeroPool)

public:
    void InjectDependencies(engine::Injector& injector) override
    {
        engine::Component::InjectDependencies(injector);
        injector.Call(*this, &HeroPool::Construct);
    }
    // Keeps the address rather than a copy, so a test can tell which of two settings objects was
    // delivered.
    void Construct(PoolSettings& poolSettings) { settings = &poolSettings; }
    PoolSettings* settings = nullptr;
};

class ItemPool final : public engine::Component
{
    ENGINE_TYPE(ItemPool)

public:
    void InjectDependencies(engine::Injector& injector) override
    {
        engine::Component::InjectDependencies(injector);
        injector.Call(*this, &ItemPool::Construct);
    }
    void Construct(PoolSettings& poolSettings) { settings = &poolSettings; }
    PoolSettings* settings = nullptr;
};

// Gives each test a project container with a bound hub and an empty level container below it. The
// level is declared after its parent and so is destroyed before it.
class TransientTest : public ::testing::Test
{
protected:
    TransientTest()
    {
        Shot::alive = 0;
        m_Project.Bind<Hub>().ToInstance(m_Hub);
    }

    tests::TestScene m_Scene;
    Hub m_Hub;
    engine::Container m_Project{"Project"};
    engine::Container m_Level{"Level", &m_Project};
};

TEST_F(TransientTest, EveryInjectionGetsANewInstance)
{
    // Bound in the project but requested through the level below, so each injection also covers
    // the climb to the parent.
    m_Project.Bind<Shot>().AsTransient<Hub&>();
    Gun& left = m_Scene.Spawn("Left").AddComponent<Gun>();
    Gun& right = m_Scene.Spawn("Right").AddComponent<Gun>();
    m_Level.Inject(left);
    m_Level.Inject(right);

    const std::vector<Shot*> shots{left.a, left.b, left.mine.get(), right.a, right.b, right.mine.get()};
    for (std::size_t i = 0; i < shots.size(); ++i)
    {
        ASSERT_NE(shots[i], nullptr);
        EXPECT_EQ(shots[i]->hub, &m_Hub);
        // Compares each shot with those before it, which covers all 15 pairs of the six.
        for (std::size_t j = 0; j < i; ++j)
            EXPECT_NE(shots[i], shots[j]) << "injections " << j << " and " << i << " shared an instance";
    }
    // Two guns with three shots each make six, so no spare instance was created along the way.
    EXPECT_EQ(Shot::alive, 6);
}

TEST_F(TransientTest, InstancesResolvedByReferenceEndWithTheContextThatAskedAndOwnedOnesWithTheirOwner)
{
    m_Project.Bind<Shot>().AsTransient<Hub&>();
    Gun& gun = m_Scene.Spawn("Gun").AddComponent<Gun>();
    // Makes three shots: two kept by the level and one owned by the gun. The direct request on the
    // project adds a fourth, kept by the project.
    m_Level.Inject(gun);
    (void)m_Project.Resolve<Shot>();
    EXPECT_EQ(Shot::alive, 4);

    // Ends the two shots behind gun.a and gun.b, so those pointers must not be followed
    // afterwards. The gun's own shot and the project's remain, which gives 2.
    m_Level.ClearCache();
    EXPECT_EQ(Shot::alive, 2) << "the level's two shots outlived its cache";
    gun.mine.reset();
    EXPECT_EQ(Shot::alive, 1);
    m_Project.ClearCache();
    EXPECT_EQ(Shot::alive, 0);
}

TEST_F(TransientTest, CreateMakesANewOneWithItsArgumentsOrNoneWithoutABinding)
{
    // Lists the constructor's parameters in order. Create fills the settings from the argument
    // passed to it and resolves the hub from the container.
    m_Project.Bind<IController>().ToTransient<ListController, const PoolSettings&, Hub&>();
    const PoolSettings heroes{"HeroPool", 8};

    std::unique_ptr<IController> first = m_Level.Create<IController>(heroes);
    std::unique_ptr<IController> second = m_Level.Create<IController>(heroes);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first.get(), second.get());
    EXPECT_EQ(first->PoolName(), "HeroPool") << "the extra argument was not used";
    // The cast holds because the binding above makes a ListController for each IController
    // request.
    EXPECT_EQ(static_cast<ListController*>(first.get())->GetHub(), &m_Hub) << "the bound parameter was not resolved";

    // A missing binding for the requested type itself gives null. A missing parameter of a bound
    // type, as in the next request, throws instead.
    EXPECT_EQ(m_Level.Create<Shot>(), nullptr) << "a type without a binding gave an instance";
    tests::CapturedLog log;
    EXPECT_THROW((void)m_Level.Create<IController>(), engine::ResolveError)
        << "settings neither bound nor handed in should fail the making";
}

TEST_F(TransientTest, CreateRefusesASingleBindingAndSinglesRefuseOwnership)
{
    m_Project.Bind<Shot>().AsSingle<Hub&>();
    // Caught by hand rather than with EXPECT_THROW so that the message can be checked for the name
    // of the container holding the binding.
    try
    {
        (void)m_Level.Create<Shot>();
        FAIL() << "a single binding made a new instance";
    }
    catch (const engine::ResolveError& error)
    {
        EXPECT_NE(std::string(error.what()).find("its binding in 'Project' is not transient"), std::string::npos)
            << error.what();
    }
    // Gun's third parameter wants ownership, which a single cannot give because its one instance
    // is shared.
    Gun& gun = m_Scene.Spawn("Gun").AddComponent<Gun>();
    EXPECT_THROW(m_Level.Inject(gun), engine::ResolveError) << "a single was handed over as a std::unique_ptr";
}

TEST_F(TransientTest, ConditionalBindingServesOnlyItsTargetClass)
{
    PoolSettings heroSettings{"HeroPool", 8};
    PoolSettings anySettings{"Pool", 4};
    // Both bindings are for one type in one container. They can stand side by side because the
    // first carries a condition.
    m_Level.Bind<PoolSettings>().WhenInjectedInto<HeroPool>().ToInstance(heroSettings);
    m_Level.Bind<PoolSettings>().ToInstance(anySettings);
    HeroPool& heroes = m_Scene.Spawn("Heroes").AddComponent<HeroPool>();
    ItemPool& items = m_Scene.Spawn("Items").AddComponent<ItemPool>();
    m_Level.Inject(heroes);
    m_Level.Inject(items);
    EXPECT_EQ(heroes.settings, &heroSettings);
    EXPECT_EQ(items.settings, &anySettings);
    // A direct request has no receiving class, so the condition cannot be met and the plain
    // binding answers.
    EXPECT_EQ(&m_Level.Resolve<PoolSettings>(), &anySettings) << "a direct request saw the conditional binding";
}

TEST_F(TransientTest, ConditionalBindingAloneIsUnboundForOthersAndNearerPlainBindingsWin)
{
    PoolSettings heroSettings{"HeroPool", 8};
    PoolSettings levelSettings{"LevelPool", 2};
    m_Project.Bind<PoolSettings>().WhenInjectedInto<HeroPool>().ToInstance(heroSettings);
    ItemPool& items = m_Scene.Spawn("Items").AddComponent<ItemPool>();
    // ItemPool does not meet the condition and there is no plain binding to fall back on, so its
    // reference parameter cannot be filled.
    EXPECT_THROW(m_Level.Inject(items), engine::ResolveError);

    HeroPool& heroes = m_Scene.Spawn("Heroes").AddComponent<HeroPool>();
    m_Level.Inject(heroes);
    EXPECT_EQ(heroes.settings, &heroSettings);

    // Distance counts before the condition: a plain binding in the level beats a conditional one
    // in the project, even for the class that the condition names.
    m_Level.Bind<PoolSettings>().ToInstance(levelSettings);
    // A fresh component is used, so the settings it holds can only come from the injection made
    // after the new binding.
    HeroPool& later = m_Scene.Spawn("Later").AddComponent<HeroPool>();
    m_Level.Inject(later);
    EXPECT_EQ(later.settings, &levelSettings) << "the nearer context's binding should win";

    tests::CapturedLog log;
    // A second conditional binding for the same type and target class in the same container is
    // reported as an error.
    m_Project.Bind<PoolSettings>().WhenInjectedInto<HeroPool>().ToInstance(levelSettings);
    EXPECT_TRUE(log.ContainsError("for injection into"));
}

} // namespace
