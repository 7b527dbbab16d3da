/*
 * Checks how a container injects an object: InjectDependencies hands methods to the injector,
 * which resolves their parameters and calls them. A level container with the core container as its
 * parent stands for the usual chain, so a binding in either can serve one injection. Class
 * hierarchies cover base-first order, optional and required parameters, and an override that
 * forgets its base. The factory family part covers values made anew for each parameter. Failures
 * surface as a ResolveError from Inject, or as a log entry and a disabled component from
 * InjectHierarchy.
 */
#include "engine/di/Binder.h"
#include "engine/di/Container.h"
#include "engine/di/FactoryFamily.h"
#include "engine/di/InjectContext.h"
#include "engine/di/Injector.h"
#include "engine/di/ResolveError.h"
#include "engine/object/Component.h"
#include "engine/object/GameObject.h"

#include "tests/support/CapturedLog.h"
#include "tests/support/TestScene.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace
{

using testing::HasSubstr;

// Shared by every level of the hierarchy, so the order of its lines is the order in which the
// Construct methods ran.
struct Journal
{
    std::vector<std::string> lines;
};

class Radio final
{
};

class Scope final
{
};

// Three levels of one hierarchy, each with its own injected method, the last one spelt oddly.
class Unit : public engine::Component
{
    ENGINE_TYPE(Unit)

public:
    void InjectDependencies(engine::Injector& injector) override
    {
        // The base call goes first at each level. Soldier and Sniper write through the journal
        // pointer that Unit::Construct stores, so the reverse order would have them use a null
        // pointer.
        engine::Component::InjectDependencies(injector);
        injector.Call(*this, &Unit::Construct);
    }
    void Construct(Journal& journal)
    {
        m_Journal = &journal;
        journal.lines.push_back("Unit");
    }

protected:
    Journal* m_Journal = nullptr;
};

class Soldier : public Unit
{
    ENGINE_TYPE(Soldier)

public:
    void InjectDependencies(engine::Injector& injector) override
    {
        // Calls the direct base by name, which in turn calls its own base. One injection of a
        // Sniper thus runs Unit, Soldier and Sniper in that order.
        Unit::InjectDependencies(injector);
        injector.Call(*this, &Soldier::Construct);
    }
    // A pointer parameter is optional and arrives as null when nothing is bound, while a reference
    // parameter is required and fails the injection.
    void Construct(Radio* radio)
    {
        m_Journal->lines.push_back(radio == nullptr ? "Soldier without radio" : "Soldier with radio");
    }
};

class Sniper final : public Soldier
{
    ENGINE_TYPE(Sniper)

public:
    void InjectDependencies(engine::Injector& injector) override
    {
        Soldier::InjectDependencies(injector);
        // The method is passed as a member pointer, so its name carries no meaning for the
        // injector and any spelling works.
        injector.Call(*this, &Sniper::Consruct);
    }
    // Mixes a required scope with an optional radio. The parameters are resolved before the method
    // is entered, so a missing scope leaves no Sniper line behind.
    void Consruct(Scope& scope, const Radio* radio)
    {
        m_Scope = &scope;
        m_Journal->lines.push_back(radio == nullptr ? "Sniper without radio" : "Sniper with radio");
    }

    // Public so that a test can compare it with the instance it bound.
    Scope* m_Scope = nullptr;
};

// Forgets its base class's call, so Unit and Soldier are never constructed.
class Recruit final : public Soldier
{
    ENGINE_TYPE(Recruit)

public:
    void InjectDependencies(engine::Injector& injector) override { injector.Call(*this, &Recruit::Construct); }
    // Takes the journal as its own parameter, because the inherited m_Journal stays null when
    // Unit::Construct is skipped.
    void Construct(Journal& journal) { journal.lines.push_back("Recruit"); }
};

// Derives from the component base directly and forgets its call all the same.
class Deserter final : public engine::Component
{
    ENGINE_TYPE(Deserter)

public:
    // Leaves out engine::Component's own step, which writes no journal line, so only the error
    // tells that it was skipped.
    void InjectDependencies(engine::Injector& injector) override { injector.Call(*this, &Deserter::Construct); }
    void Construct(Journal& journal) { journal.lines.push_back("Deserter"); }
};

// A data asset: not a component, injected all the same.
class HeroesTable final
{
public:
    // Not an override, as there is no base class here. Inject works on the object's own type and
    // needs no component or owner.
    void InjectDependencies(engine::Injector& injector) { injector.Call(*this, &HeroesTable::Construct); }
    // The container parameter receives the injecting container itself, though no test binds one.
    void Construct(Journal& journal, engine::Container& container)
    {
        // The parameters hide the members of the same name, so the members need "this->".
        this->journal = &journal;
        this->container = &container;
    }

    Journal* journal = nullptr;
    engine::Container* container = nullptr;
};

// The factory family: a reference per injection, made from what the factory hands over.
struct RefSeed
{
    int serial = 0;
    // Keeps what the factory was told about the request, so a test can check it after the
    // injection.
    engine::InjectContext context;
};

// T is not used inside the class. It sets the reference types apart and reaches the factory as the
// requested type.
template <typename T>
class Ref final
{
public:
    explicit Ref(RefSeed seed)
        : m_Seed(std::move(seed))
    {
    }

    [[nodiscard]] int Serial() const { return m_Seed.serial; }
    [[nodiscard]] const engine::InjectContext& Context() const { return m_Seed.context; }

private:
    RefSeed m_Seed;
};

class RadarWindow final
{
};

class TurretWindow final
{
};

} // namespace

// Ties every Ref<T> to one family whose factory hands over a RefSeed. It stands outside the
// unnamed namespace because a specialisation must be declared in a namespace that encloses the
// template, and before Cockpit because it has to be seen before its first use.
template <>
struct engine::FactoryFamily<Ref>
{
    using Seed = RefSeed;
};

namespace
{

class Cockpit final : public engine::Component
{
    ENGINE_TYPE(Cockpit)

public:
    void InjectDependencies(engine::Injector& injector) override
    {
        engine::Component::InjectDependencies(injector);
        injector.Call(*this, &Cockpit::Construct);
    }
    // Asks for the same window type twice, so that a value shared per type would show up as a
    // repeated serial.
    void Construct(Ref<RadarWindow> radar, Ref<RadarWindow> spare, Ref<TurretWindow> turret)
    {
        references = {radar.Context(), spare.Context(), turret.Context()};
        serials = {radar.Serial(), spare.Serial(), turret.Serial()};
    }

    std::vector<engine::InjectContext> references;
    std::vector<int> serials;
};

class InjectorTest : public ::testing::Test
{
protected:
    // Bound in the core container alone. Injections through the level container find it by way of
    // the parent.
    InjectorTest() { m_Core.Bind<Journal>().ToInstance(m_Journal); }

    // Gives the object a parent, so that error messages have a path such as 'Squad/Leader' to
    // report. Returns the child.
    engine::GameObject& Spawn(const std::string& parent, const std::string& child)
    {
        return m_Scene.Spawn(parent).CreateChild(child);
    }

    tests::TestScene m_Scene;
    Journal m_Journal;
    engine::Container m_Core{"zentuCoreScene"};
    // Refers to m_Core as its parent, so it has to be declared after it and is destroyed before
    // it.
    engine::Container m_Level{"Level", &m_Core};
};

TEST_F(InjectorTest, EveryClassOfAHierarchyIsConstructedBaseFirst)
{
    Radio radio;
    Scope scope;
    m_Core.Bind<Radio>().ToInstance(radio);
    // The radio lies in the parent and the scope in the level, so a single injection has to draw
    // on both containers.
    m_Level.Bind<Scope>().ToInstance(scope);
    Sniper& sniper = Spawn("Squad", "Leader").AddComponent<Sniper>();

    m_Level.Inject(sniper);

    // Injecting through the static type Sniper gives one line per level, base first, and both
    // optional radios are found in the parent.
    EXPECT_EQ(m_Journal.lines, (std::vector<std::string>{"Unit", "Soldier with radio", "Sniper with radio"}));
    EXPECT_EQ(sniper.m_Scope, &scope);
}

TEST_F(InjectorTest, OptionalParameterIsNullWhenNothingIsBound)
{
    Scope scope;
    m_Level.Bind<Scope>().ToInstance(scope);
    Sniper& sniper = Spawn("Squad", "Leader").AddComponent<Sniper>();

    m_Level.Inject(sniper);

    // Both methods with an optional radio still run. Only the pointer they get differs.
    EXPECT_EQ(m_Journal.lines, (std::vector<std::string>{"Unit", "Soldier without radio", "Sniper without radio"}));
}

TEST_F(InjectorTest, MissingRequiredParameterStopsThatMethodAndNamesTypeComponentObjectAndContext)
{
    Sniper& sniper = Spawn("Squad", "Leader").AddComponent<Sniper>();

    try
    {
        m_Level.Inject(sniper);
        FAIL() << "a missing scope went unnoticed";
    }
    catch (const engine::ResolveError& error)
    {
        const std::string message = error.what();
        EXPECT_THAT(message, HasSubstr("Cannot resolve '(anonymous namespace)::Scope'"));
        EXPECT_THAT(message, HasSubstr("for Sniper on 'Squad/Leader'"));
        EXPECT_THAT(message, HasSubstr("in context 'Level'"));
    }
    // The scope is bound nowhere, so Sniper's method is skipped. The two base methods had finished
    // by then and their effects stay.
    EXPECT_EQ(m_Journal.lines, (std::vector<std::string>{"Unit", "Soldier without radio"}))
        << "the method with the missing parameter ran anyway";
}

TEST_F(InjectorTest, AForgottenBaseClassCallFailsTheInjectionNamingTheComponent)
{
    struct Case
    {
        const char* name;
        // The lambdas capture nothing, so they convert to plain function pointers, and each
        // returns its own class as a Component reference.
        engine::Component& (*add)(engine::GameObject&);
    };
    const Case cases[] = {
        {"Recruit", [](engine::GameObject& object) -> engine::Component& { return object.AddComponent<Recruit>(); }},
        {"Deserter", [](engine::GameObject& object) -> engine::Component& { return object.AddComponent<Deserter>(); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The cases share one journal, so a line from the first would spoil the comparison in the
        // second.
        m_Journal.lines.clear();
        engine::Component& component = c.add(Spawn("Squad", c.name));
        try
        {
            m_Level.Inject(component);
            FAIL() << "a class without its base class's call went unnoticed";
        }
        catch (const engine::ResolveError& error)
        {
            const std::string message = error.what();
            // For the first case this reads "Recruit on 'Squad/Recruit'", with the class name
            // first and then the object's path.
            EXPECT_THAT(message, HasSubstr(std::string(c.name) + " on 'Squad/" + c.name + "'"));
            EXPECT_THAT(message, HasSubstr("leaves out its base class's InjectDependencies call"));
        }
        // The component's own Construct has already run when the error arrives, so a failed
        // injection does not mean an untouched object.
        EXPECT_EQ(m_Journal.lines, std::vector<std::string>{c.name}) << "only its own method could run";
    }
}

TEST_F(InjectorTest, AForgottenBaseClassCallInASceneDisablesThatComponentAloneAndSaysSo)
{
    tests::CapturedLog log;
    Deserter& deserter = m_Scene.Spawn("Deserter").AddComponent<Deserter>();
    Soldier& soldier = m_Scene.Spawn("Soldier").AddComponent<Soldier>();

    // Unlike Inject, InjectHierarchy does not let the error out. It logs it and disables the
    // component, so the call for the soldier is still reached.
    m_Level.InjectHierarchy(deserter.Owner());
    m_Level.InjectHierarchy(soldier.Owner());

    EXPECT_TRUE(deserter.InjectionFailed());
    EXPECT_FALSE(deserter.Enabled());
    EXPECT_FALSE(soldier.InjectionFailed());
    EXPECT_TRUE(log.Contains(engine::LogLevel::Exception, "Injection of Deserter on 'Deserter'"));
}

TEST_F(InjectorTest, PlainObjectIsInjectedAndCanAskForItsContext)
{
    HeroesTable table;

    m_Level.Inject(table);

    EXPECT_EQ(table.journal, &m_Journal);
    EXPECT_EQ(table.container, &m_Level);
}

TEST_F(InjectorTest, FactoryFamilyMakesANewValuePerInjectionKnowingTheRequestedTypeAndTarget)
{
    int made = 0;
    // The counter is raised before use, so the first value made has serial 1. The factory sits in
    // the core container while the injections come from the level.
    m_Core.BindFamily<Ref>([&made](const engine::InjectContext& context) { return RefSeed{++made, context}; });
    Cockpit& first = m_Scene.Spawn("Gunship").AddComponent<Cockpit>();
    Cockpit& second = m_Scene.Spawn("Dropship").AddComponent<Cockpit>();

    m_Level.Inject(first);
    m_Level.Inject(second);

    // Each cockpit has three parameters, so two injections make six calls: 1 to 3 for the first in
    // parameter order, 4 to 6 for the second.
    EXPECT_EQ(first.serials, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(second.serials, (std::vector<int>{4, 5, 6}));
    // The type reported to the factory is the argument inside Ref, so RadarWindow and not
    // Ref<RadarWindow>.
    const std::vector<engine::TypeId> requested{engine::TypeIdOf<RadarWindow>(), engine::TypeIdOf<RadarWindow>(),
                                                engine::TypeIdOf<TurretWindow>()};
    for (const Cockpit* cockpit : {&first, &second})
    {
        SCOPED_TRACE(cockpit->Owner().Name());
        ASSERT_EQ(cockpit->references.size(), 3u);
        for (std::size_t i = 0; i < requested.size(); ++i)
        {
            const engine::InjectContext& context = cockpit->references[i];
            EXPECT_EQ(context.requestedType, requested[i]) << "parameter " << i;
            EXPECT_EQ(context.target, cockpit);
            EXPECT_EQ(context.targetObject, &cockpit->Owner());
            EXPECT_EQ(context.container, &m_Level) << "the context is the injecting one, not the factory's";
        }
    }
}

TEST_F(InjectorTest, FamilyValueWithoutAFactoryIsAClearError)
{
    Cockpit& cockpit = m_Scene.Spawn("Gunship").AddComponent<Cockpit>();

    try
    {
        m_Level.Inject(cockpit);
        FAIL() << "a family value was made without a factory";
    }
    catch (const engine::ResolveError& error)
    {
        const std::string message = error.what();
        EXPECT_THAT(message, HasSubstr("Cannot make '(anonymous namespace)::Ref<(anonymous namespace)::RadarWindow>'"));
        EXPECT_THAT(message, HasSubstr("for Cockpit on 'Gunship'"));
        // The message lists the containers searched, from the injecting one up to its parent.
        EXPECT_THAT(message, HasSubstr("no factory is bound for its family in 'Level' or 'zentuCoreScene'"));
    }
    // Construct takes its three references together, so it does not run when one of them cannot be
    // made.
    EXPECT_TRUE(cockpit.serials.empty());
}

} // namespace
