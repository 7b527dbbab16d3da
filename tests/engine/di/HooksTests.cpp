/*
 * Checks when a container makes, initialises, ticks and disposes the services bound with their
 * hook interfaces. Loading a scene runs its installer, the hooks make and initialise the services,
 * and each loop step then ticks them beside the component's own updates. Services and component
 * write into one shared journal, so a single list of lines shows their relative order. Most tests
 * load the scene, clear the journal to drop the loading lines, step the loop and compare what the
 * frames wrote.
 */
#include "engine/di/Binder.h"
#include "engine/di/Container.h"
#include "engine/di/Hooks.h"
#include "engine/di/Injector.h"
#include "engine/di/Installer.h"
#include "engine/di/SceneContexts.h"
#include "engine/loop/ContainerTicks.h"
#include "engine/object/Component.h"
#include "engine/object/GameObject.h"
#include "engine/object/Scene.h"
#include "engine/object/SceneManager.h"

#include "tests/engine/di/FunctionInstaller.h"
#include "tests/support/CapturedLog.h"
#include "tests/support/TestScene.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace
{

// One list for services and components alike. Most tests compare it whole, so an extra, missing or
// swapped line fails them.
struct Journal
{
    std::vector<std::string> lines;
    void Write(std::string line) { lines.push_back(std::move(line)); }
};

class ITimeScaler
{
public:
    virtual ~ITimeScaler() = default;
};

// A mission service the container makes and ticks, as the game scene's time scaler and score manager are.
template <int Id>
class Service final : public ITimeScaler,
                      public engine::ITickable,
                      public engine::IFixedTickable,
                      public engine::ILateTickable,
                      public engine::IInitializable,
                      public engine::IDisposable
{
public:
    // Writes from the constructor, so the journal shows when the container really builds the
    // single, apart from when it is bound.
    explicit Service(Journal& journal)
        : m_Journal(&journal)
    {
        m_Journal->Write(Name() + " made");
    }
    ~Service() override { m_Journal->Write(Name() + " destroyed"); }
    Service(const Service&) = delete;
    Service& operator=(const Service&) = delete;

    void Tick() override { m_Journal->Write(Name() + " tick"); }
    void FixedTick() override { m_Journal->Write(Name() + " fixed"); }
    void LateTick() override { m_Journal->Write(Name() + " late"); }
    void Initialize() override { m_Journal->Write(Name() + " initialize"); }
    void Dispose() override { m_Journal->Write(Name() + " dispose"); }

private:
    [[nodiscard]] static std::string Name() { return "S" + std::to_string(Id); }
    Journal* m_Journal;
};

// Only ticks, and fails at it.
class Failing final : public engine::ITickable
{
public:
    void Tick() override { throw std::runtime_error("score table missing"); }
};

// A scene component that notes its callbacks between the hooks.
class Updater final : public engine::Component
{
    ENGINE_TYPE(Updater)

public:
    void InjectDependencies(engine::Injector& injector) override
    {
        // The base call comes before this class's own call, since the injector treats a component
        // that leaves it out as a failed injection.
        engine::Component::InjectDependencies(injector);
        injector.Call(*this, &Updater::Construct);
    }
    void Construct(Journal& journal) { m_Journal = &journal; }
    // The callbacks use the journal without a null check, so they rely on Construct having run
    // before the first of them.
    void OnCreated() override { m_Journal->Write("component created"); }
    void OnFixedUpdate(float) override { m_Journal->Write("fixed update"); }
    void OnUpdate(float) override { m_Journal->Write("update"); }
    void OnLateUpdate(float) override { m_Journal->Write("late update"); }

private:
    Journal* m_Journal = nullptr;
};

using tests::FunctionInstaller;

class HooksTest : public ::testing::Test
{
protected:
    HooksTest() { m_Project.Bind<Journal>().ToInstance(m_Journal); }
    // The world shuts down in the destructor's body, while the journal, the containers and the
    // tick listener still exist. Left to member destruction, m_Test would go last, after the
    // journal its components write to.
    ~HooksTest() override { m_Test.GetWorld().Shutdown(); }

    // The game scene: its installer binds two services with their hooks, and a component updates.
    void LoadGameScene()
    {
        Scenes().Register("zentuGameScene", [](engine::Scene& scene) {
            scene.CreateObject("Installer").AddComponent<FunctionInstaller>([](engine::Container& container) {
                // Names ITimeScaler besides the class, so both requests must lead to one instance.
                // Service<2> derives from the interface too, but its binding does not name it.
                container.BindInterfacesAndSelf<Service<1>, ITimeScaler>().AsSingle<Journal&>();
                container.BindInterfacesAndSelf<Service<2>>().AsSingle<Journal&>();
            });
            scene.CreateObject("Rig").AddComponent<Updater>();
        });
        ASSERT_NE(Scenes().LoadNow("zentuGameScene"), nullptr);
    }

    engine::SceneManager& Scenes() { return m_Test.GetWorld().Scenes(); }

    tests::TestScene m_Test{"Boot"};
    // Declared before the project container and so destroyed after it, because a project single
    // such as S0 still writes its end here.
    Journal m_Journal;
    engine::Container m_Project{"Project"};
    engine::SceneContexts m_Contexts{m_Test.GetWorld().Scenes(), m_Project, "zentuCoreScene"};
    engine::ContainerTicks m_Ticks{m_Test.Loop(), m_Project};
};

TEST_F(HooksTest, ServicesAreMadeAndInitialisedAfterInjectionInBindingOrder)
{
    LoadGameScene();
    // Nothing in the scene asks for either service, so it is the hooks that make them. Both are
    // made before the first is initialised, and both are ready before the component's first
    // callback.
    EXPECT_EQ(m_Journal.lines,
              (std::vector<std::string>{"S1 made", "S2 made", "S1 initialize", "S2 initialize", "component created"}));
    engine::Container& game = *m_Contexts.ContextOf(*Scenes().Find("zentuGameScene"));
    // The cast leads from the interface back to the class so that the two addresses can be
    // compared. An instance of another class would give null and fail as well.
    EXPECT_EQ(dynamic_cast<Service<1>*>(&game.Resolve<ITimeScaler>()), &game.Resolve<Service<1>>())
        << "the interface and the class gave two instances";
}

TEST_F(HooksTest, TickablesRunInBindingOrderInTheirPhases)
{
    LoadGameScene();
    m_Journal.lines.clear();
    // A frame of 0.03 s holds one fixed step of 0.025 s.
    m_Test.Step(1, 0.03);
    // The component comes first in the fixed phase and in the late phase, but the services tick
    // before its update.
    EXPECT_EQ(m_Journal.lines, (std::vector<std::string>{"fixed update", "S1 fixed", "S2 fixed", "S1 tick", "S2 tick",
                                                         "update", "late update", "S1 late", "S2 late"}));
}

TEST_F(HooksTest, UnloadDisposesTheLastInitialisedFirstBeforeTheSinglesGoAndTicksStop)
{
    LoadGameScene();
    // Frames short enough to hold no fixed step.
    m_Test.Step(1, 0.01);
    m_Journal.lines.clear();
    Scenes().UnloadAsync("zentuGameScene");
    m_Test.Step(2, 0.01);
    // Two frames were stepped but the journal holds one set of ticks, so the services no longer
    // run once the scene has gone. Both are disposed before either is destroyed, each time S2
    // before S1.
    EXPECT_EQ(m_Journal.lines,
              (std::vector<std::string>{"S1 tick", "S2 tick", "update", "late update", "S1 late", "S2 late",
                                        "S2 dispose", "S1 dispose", "S2 destroyed", "S1 destroyed"}));
}

TEST_F(HooksTest, FailingHookIsLoggedAndTheOthersStillRun)
{
    Scenes().Register("zentuGameScene", [](engine::Scene& scene) {
        scene.CreateObject("Installer").AddComponent<FunctionInstaller>([](engine::Container& container) {
            // Bound first, so its exception is thrown before S1 has its turn. If it ended the
            // phase, the line "S1 tick" would be missing.
            container.BindInterfacesAndSelf<Failing>().AsSingle();
            container.BindInterfacesAndSelf<Service<1>>().AsSingle<Journal&>();
        });
    });
    ASSERT_NE(Scenes().LoadNow("zentuGameScene"), nullptr);
    tests::CapturedLog log;
    m_Journal.lines.clear();
    m_Test.Step();
    // Looks for one line and not the whole list, as what else the frame wrote does not matter
    // here.
    EXPECT_NE(std::find(m_Journal.lines.begin(), m_Journal.lines.end(), "S1 tick"), m_Journal.lines.end());
    EXPECT_TRUE(log.HasProblems());
}

TEST_F(HooksTest, ProjectHooksRunBeforeTheScenesAndALateBindingStartsAtOnce)
{
    m_Project.BindInterfacesAndSelf<Service<0>>().AsSingle<Journal&>();
    // The project container belongs to no scene, so the test starts its hooks itself. For the
    // scene's container the load does it.
    m_Project.InitializeHooks();
    LoadGameScene();
    engine::Container& game = *m_Contexts.ContextOf(*Scenes().Find("zentuGameScene"));
    // Bound after the scene's hooks have started and with no second InitializeHooks call. The
    // journal is cleared next and the expected frame has no "S3 made", so the service was already
    // made by the binding.
    game.BindInterfacesAndSelf<Service<3>>().AsSingle<Journal&>();
    m_Journal.lines.clear();
    m_Test.Step(1, 0.01);
    // The project's S0 leads in both phases, then the scene's services follow in binding order,
    // with the late S3 at the end.
    EXPECT_EQ(m_Journal.lines, (std::vector<std::string>{"S0 tick", "S1 tick", "S2 tick", "S3 tick", "update",
                                                         "late update", "S0 late", "S1 late", "S2 late", "S3 late"}));
}

} // namespace
