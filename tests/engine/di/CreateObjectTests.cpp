/*
 * Creates trees of game objects through a container's CreateObject and checks in what order their
 * components are constructed, created and enabled. Components write to one shared journal, so a
 * single list of strings shows the order across the whole tree. A component receives the journal
 * in its injected Construct, so a callback on one that was never injected leaves no line. The
 * fixture binds the journal and the ammo in a level context and offers a build function for a gun
 * that several tests share.
 */
#include "engine/di/Binder.h"
#include "engine/di/Container.h"
#include "engine/di/Injector.h"
#include "engine/object/Component.h"
#include "engine/object/GameObject.h"

#include "tests/support/TestScene.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace
{

struct Journal
{
    std::vector<std::string> lines;
};

class Ammo final
{
};

// Writes its construction and callbacks into the journal as "<class>.<what>".
class Noted : public engine::Component
{
public:
    void OnCreated() override { Write("Created"); }
    void OnEnabled() override { Write("Enabled"); }

protected:
    void Write(const std::string& what)
    {
        // Null until the derived class's Construct has stored the journal, and then nothing is
        // written. TypeName gives the concrete class, so a callback inherited by Barrel is logged
        // as "Barrel.Created".
        if (m_Journal != nullptr)
            m_Journal->lines.push_back(std::string(TypeName()) + "." + what);
    }

    Journal* m_Journal = nullptr;
};

class Barrel final : public Noted
{
    ENGINE_TYPE(Barrel)

public:
    void InjectDependencies(engine::Injector& injector) override
    {
        // The base goes first, so whatever it injects is in place before Construct runs. Noted has
        // no version of its own, so the call reaches the one in Component.
        Noted::InjectDependencies(injector);
        injector.Call(*this, &Barrel::Construct);
    }
    void Construct(Journal& journal)
    {
        // Has to be stored before Write, which would otherwise drop the line.
        m_Journal = &journal;
        Write("Construct");
    }

    // Set by the build function after the component is added, so a reading of 30 instead of 0
    // shows that construction waited for the build to finish.
    int calibre = 0;
};

// Needs a service and reads its sibling while being constructed.
class Turret final : public Noted
{
    ENGINE_TYPE(Turret)

public:
    void InjectDependencies(engine::Injector& injector) override
    {
        Noted::InjectDependencies(injector);
        injector.Call(*this, &Turret::Construct);
    }
    // The turret is added before the barrel, so it can find its sibling only if injection starts
    // once the whole tree is built.
    void Construct(Journal& journal, Ammo& ammo)
    {
        m_Journal = &journal;
        m_Ammo = &ammo;
        const Barrel* barrel = Owner().GetComponent<Barrel>();
        Write(barrel != nullptr ? "Construct with barrel of calibre " + std::to_string(barrel->calibre)
                                : "Construct without barrel");
    }
    // Replaces the plain text of the base to show that the injected ammo was already there when
    // the callback ran.
    void OnCreated() override { Write(m_Ammo != nullptr ? "Created with ammo" : "Created without ammo"); }

private:
    Ammo* m_Ammo = nullptr;
};

class Flash final : public Noted
{
    ENGINE_TYPE(Flash)

public:
    void InjectDependencies(engine::Injector& injector) override
    {
        Noted::InjectDependencies(injector);
        injector.Call(*this, &Flash::Construct);
    }
    void Construct(Journal& journal)
    {
        m_Journal = &journal;
        Write("Construct");
    }
};

// An object holds one scope.
class Scope final : public Noted
{
    ENGINE_TYPE(Scope)
    ENGINE_ONE_PER_OBJECT(Scope)

public:
    void InjectDependencies(engine::Injector& injector) override
    {
        Noted::InjectDependencies(injector);
        injector.Call(*this, &Scope::Construct);
    }
    void Construct(Journal& journal)
    {
        m_Journal = &journal;
        Write("Construct");
    }
};

class CreateObjectTest : public ::testing::Test
{
protected:
    CreateObjectTest()
    {
        m_Level.Bind<Journal>().ToInstance(m_Journal);
        m_Level.Bind<Ammo>().AsSingle();
    }

    // A gun: turret and barrel on the root, a muzzle flash on a child.
    static void BuildGun(engine::GameObject& gun)
    {
        // The order matters to the tests: the turret comes before the barrel it looks for, and the
        // journal follows the order of adding.
        gun.AddComponent<Turret>();
        gun.AddComponent<Barrel>().calibre = 30;
        gun.CreateChild("Muzzle").AddComponent<Flash>();
    }

    tests::TestScene m_Scene;
    Journal m_Journal;
    engine::Container m_Level{"Level"};
};

TEST_F(CreateObjectTest, EveryComponentOfTheNewTreeIsConstructedBeforeAnyCallbackRuns)
{
    engine::GameObject& rig = m_Scene.Spawn("Rig");

    engine::GameObject& gun = m_Level.CreateObject(rig, "Gun", BuildGun);

    EXPECT_EQ(gun.Parent(), &rig);
    EXPECT_TRUE(gun.ActiveInHierarchy());
    // Three passes over three components give nine lines. Each pass finishes for the whole tree
    // before the next begins, and visits the root's components in the order added, then the
    // child's.
    EXPECT_EQ(m_Journal.lines,
              (std::vector<std::string>{"Turret.Construct with barrel of calibre 30", "Barrel.Construct",
                                        "Flash.Construct", "Turret.Created with ammo", "Barrel.Created",
                                        "Flash.Created", "Turret.Enabled", "Barrel.Enabled", "Flash.Enabled"}));
}

TEST_F(CreateObjectTest, TreeUnderAnInactiveParentIsInjectedNowAndRunsWhenTheParentIsActivated)
{
    engine::GameObject& holster = m_Scene.Spawn("Holster");
    // Done before the gun is created, so the gun is never active in the hierarchy while it is
    // built.
    holster.SetActive(false);

    m_Level.CreateObject(holster, "Gun", BuildGun);
    EXPECT_EQ(m_Journal.lines, (std::vector<std::string>{"Turret.Construct with barrel of calibre 30",
                                                         "Barrel.Construct", "Flash.Construct"}));

    holster.SetActive(true);
    // The three Construct lines from before, then three Created and three Enabled; index 3 is
    // therefore the first callback, and nothing was constructed twice.
    EXPECT_EQ(m_Journal.lines.size(), 9u);
    EXPECT_EQ(m_Journal.lines[3], "Turret.Created with ammo");
}

TEST_F(CreateObjectTest, BuildThatThrowsLeavesNothingThatRuns)
{
    engine::GameObject& rig = m_Scene.Spawn("Rig");

    EXPECT_THROW(m_Level.CreateObject(rig, "Gun",
                                      [](engine::GameObject& gun) {
                                          // Throws only after the gun is complete, so the empty
                                          // journal below shows that injection had not begun on
                                          // any component while the build was still running.
                                          BuildGun(gun);
                                          throw std::runtime_error("template is broken");
                                      }),
                 std::runtime_error);
    // Gives anything left behind a chance to run before the journal and the child count are
    // checked.
    m_Scene.Step();

    EXPECT_TRUE(m_Journal.lines.empty());
    EXPECT_EQ(rig.ChildCount(), 0u);
}

TEST_F(CreateObjectTest, RootOfTheSceneCanBeCreatedTheSameWay)
{
    // Takes the scene in place of a parent object, so the new object has no parent but still
    // belongs to the scene.
    engine::GameObject& gun = m_Level.CreateObject(m_Scene.GetScene(), "Gun", BuildGun);

    EXPECT_EQ(gun.Parent(), nullptr);
    EXPECT_EQ(gun.GetScene(), &m_Scene.GetScene());
    ASSERT_EQ(m_Journal.lines.size(), 9u);
    EXPECT_EQ(m_Journal.lines[0], "Turret.Construct with barrel of calibre 30");
}

TEST_F(CreateObjectTest, ASecondComponentOfAOnePerObjectKindIsNeitherInjectedNorRun)
{
    engine::GameObject& gun = m_Level.CreateObject(m_Scene.GetScene(), "Gun", [](engine::GameObject& built) {
        built.AddComponent<Scope>();
        built.AddComponent<Scope>();
    });

    // Two scopes that both ran would give six lines; three mean that one was injected and called
    // back.
    EXPECT_EQ(m_Journal.lines, (std::vector<std::string>{"Scope.Construct", "Scope.Created", "Scope.Enabled"}));
    // The count is read after a step, when only the accepted scope may remain on the object.
    m_Scene.Step();
    EXPECT_EQ(gun.ComponentCount(), 1u);
}

} // namespace
