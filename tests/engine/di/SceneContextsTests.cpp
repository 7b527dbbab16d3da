/*
 * Checks that a scene gets its own container on load and loses it on unload. The listener hangs
 * the containers in a chain: scenes loaded after the core scene resolve through it, and the
 * project container comes last. On load the installers bind first, then the components are
 * injected, then their callbacks run. The test components write to a shared journal or keep what
 * they were given, so order and origin can be compared. The last tests cover services that are
 * components themselves, added to an existing object when first asked for.
 */
#include "engine/di/SceneContexts.h"

#include "engine/base/Log.h"
#include "engine/di/Binder.h"
#include "engine/di/Container.h"
#include "engine/di/Injector.h"
#include "engine/di/Installer.h"
#include "engine/di/ResolveError.h"
#include "engine/object/Component.h"
#include "engine/object/GameObject.h"
#include "engine/object/Scene.h"
#include "engine/object/SceneManager.h"

#include "tests/engine/di/FunctionInstaller.h"
#include "tests/support/CapturedLog.h"
#include "tests/support/TestScene.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace
{

struct Journal
{
    std::vector<std::string> lines;
};

// Bound under the same type in several containers, so boundIn tells which of them answered.
struct Tagged
{
    std::string boundIn;
};

class Hub final
{
};

// A scene's own service; counts its destruction so a test can see the scene's singles go.
class LevelService final
{
public:
    LevelService() = default;
    ~LevelService() { ++destroyed; }
    LevelService(const LevelService&) = delete;
    LevelService& operator=(const LevelService&) = delete;

    // Static, because the count must be readable after the instance has gone. It outlives a single
    // test and so has to be reset for each.
    static inline int destroyed = 0;
};

using tests::FunctionInstaller;

// Needs the hub; notes when it is constructed and whether it has the hub by its first callbacks.
class HubUser final : public engine::Component
{
    ENGINE_TYPE(HubUser)

public:
    void InjectDependencies(engine::Injector& injector) override
    {
        engine::Component::InjectDependencies(injector);
        injector.Call(*this, &HubUser::Construct);
    }
    // The hub is required, so without one Construct does not run and both members stay null.
    void Construct(Journal& journal, Hub& hub)
    {
        m_Journal = &journal;
        m_Hub = &hub;
        Write("Construct");
    }
    void OnCreated() override { Write(m_Hub != nullptr ? "Created with hub" : "Created without hub"); }
    void OnEnabled() override { Write("Enabled"); }

private:
    void Write(const std::string& what)
    {
        // Without a completed Construct there is no journal to write to, so the component stays
        // silent. A test then sees its missing lines.
        if (m_Journal != nullptr)
            m_Journal->lines.push_back(Owner().Name() + "." + what);
    }

    Journal* m_Journal = nullptr;
    Hub* m_Hub = nullptr;
};

// Notes when it is constructed and enabled.
class Member final : public engine::Component
{
    ENGINE_TYPE(Member)

public:
    void InjectDependencies(engine::Injector& injector) override
    {
        engine::Component::InjectDependencies(injector);
        injector.Call(*this, &Member::Construct);
    }
    void Construct(Journal& journal)
    {
        m_Journal = &journal;
        journal.lines.push_back(Owner().Name() + ".Construct");
    }
    void OnEnabled() override
    {
        // The same guard as in HubUser: an enabled line can come only from a member that was
        // injected.
        if (m_Journal != nullptr)
            m_Journal->lines.push_back(Owner().Name() + ".Enabled");
    }

private:
    Journal* m_Journal = nullptr;
};

// Asks for the nearest Tagged and, optionally, for the scene's own service.
class Reader final : public engine::Component
{
    ENGINE_TYPE(Reader)

public:
    void InjectDependencies(engine::Injector& injector) override
    {
        engine::Component::InjectDependencies(injector);
        injector.Call(*this, &Reader::Construct);
    }
    // The tag is required and found somewhere up the chain. The service is optional, as some
    // levels bind none.
    void Construct(Journal& journal, Tagged& nearest, LevelService* service)
    {
        m_Journal = &journal;
        tagged = &nearest;
        // The parameter hides the member of the same name, hence "this->".
        this->service = service;
    }
    void OnDestroyed() override
    {
        // A service was received only if Construct ran, so the journal is set whenever this holds.
        // A count of 0 means the single still exists while its user is torn down.
        if (service != nullptr)
            m_Journal->lines.push_back(LevelService::destroyed == 0 ? "service alive at teardown"
                                                                    : "service gone at teardown");
    }

    Tagged* tagged = nullptr;
    LevelService* service = nullptr;

private:
    Journal* m_Journal = nullptr;
};

class ISceneLoader
{
public:
    virtual ~ISceneLoader() = default;
};

// Both a component and an interface, so it can be bound as ISceneLoader yet live on a game object.
class SceneLoader final : public engine::Component, public ISceneLoader
{
    ENGINE_TYPE(SceneLoader)

public:
    void InjectDependencies(engine::Injector& injector) override
    {
        engine::Component::InjectDependencies(injector);
        injector.Call(*this, &SceneLoader::Construct);
    }
    void Construct(Journal& journal, Tagged& nearest)
    {
        m_Journal = &journal;
        // Records the origin of the tag, which reveals the container that injected this component
        // and not the one that asked for it.
        journal.lines.push_back("SceneLoader.Construct from " + nearest.boundIn);
    }
    void OnCreated() override
    {
        if (m_Journal != nullptr)
            m_Journal->lines.push_back("SceneLoader.Created");
    }

private:
    Journal* m_Journal = nullptr;
};

class LoaderUser final : public engine::Component
{
    ENGINE_TYPE(LoaderUser)

public:
    void InjectDependencies(engine::Injector& injector) override
    {
        engine::Component::InjectDependencies(injector);
        injector.Call(*this, &LoaderUser::Construct);
    }
    void Construct(ISceneLoader& sceneLoader) { loader = &sceneLoader; }

    ISceneLoader* loader = nullptr;
};

// Builds its first screen through its own context as soon as it is created, as a GUI root does.
class ScreenRoot final : public engine::Component, public ISceneLoader
{
    ENGINE_TYPE(ScreenRoot)

public:
    void InjectDependencies(engine::Injector& injector) override
    {
        engine::Component::InjectDependencies(injector);
        injector.Call(*this, &ScreenRoot::Construct);
    }
    void Construct(engine::Container& container) { m_Container = &container; }
    void OnCreated() override
    {
        // The new screen holds a LoaderUser that needs an ISceneLoader, and that is this very
        // component, still inside its first callback. The container must already know it as the
        // single, or the request could not be met with it.
        firstScreen = &m_Container->CreateObject(Owner(), "FirstScreen",
                                                 [](engine::GameObject& screen) { screen.AddComponent<LoaderUser>(); });
        // Asks for itself through the container, so a test can compare the answer with the
        // component it finds on the object.
        self = m_Container->TryResolve<ISceneLoader>();
    }

    engine::GameObject* firstScreen = nullptr;
    ISceneLoader* self = nullptr;

private:
    engine::Container* m_Container = nullptr;
};

class SceneContextsTest : public ::testing::Test
{
protected:
    SceneContextsTest()
    {
        // Clears what earlier tests counted, as the static value is kept for the whole run.
        LevelService::destroyed = 0;
        m_Project.Bind<Journal>().ToInstance(m_Journal);
        m_Project.Bind<Tagged>().ToInstance(m_ProjectTag);
    }
    // The scenes go first, while their contexts still serve their teardown.
    ~SceneContextsTest() override { m_Test.GetWorld().Shutdown(); }

    engine::SceneManager& Scenes() { return m_Test.GetWorld().Scenes(); }

    // The core scene: the hub bound by an installer, and the core's own Tagged shadowing the project's.
    void RegisterCore()
    {
        // The builder runs when the scene is loaded, not here. It captures the fixture to reach
        // m_CoreTag at that time.
        Scenes().Register("zentuCoreScene", [this](engine::Scene& scene) {
            scene.CreateObject("Installers").AddComponent<FunctionInstaller>([this](engine::Container& container) {
                container.Bind<Hub>().AsSingle();
                // Binds the type that the project has bound already. The nearer binding wins for
                // the core scene and the scenes below it.
                container.Bind<Tagged>().ToInstance(m_CoreTag);
            });
        });
    }

    tests::TestScene m_Test{"Boot"};
    Journal m_Journal;
    // The tags and the journal are bound by reference to these members, so they are declared
    // before the containers and outlive them.
    Tagged m_ProjectTag{"Project"};
    Tagged m_CoreTag{"Core"};
    engine::Container m_Project{"Project"};
    // The name tells the listener which scene's context becomes the parent of scenes loaded later.
    engine::SceneContexts m_Contexts{m_Test.GetWorld().Scenes(), m_Project, "zentuCoreScene"};
};

TEST_F(SceneContextsTest, InstallersBindFirstThenEveryComponentIsConstructedBeforeItsFirstCallback)
{
    Scenes().Register("zentuCoreScene", [this](engine::Scene& scene) {
        scene.CreateObject("Early").AddComponent<FunctionInstaller>(
            [this](engine::Container&) { m_Journal.lines.push_back("first installer"); });
        // Created before the installer that binds its hub. It gets the hub only because every
        // installer in the scene runs before the first injection.
        scene.CreateObject("Manager").CreateChild("Module").AddComponent<HubUser>();
        scene.CreateObject("Installers").AddComponent<FunctionInstaller>([this](engine::Container& container) {
            m_Journal.lines.push_back("hub installer");
            container.Bind<Hub>().AsSingle();
        });
        scene.CreateObject("Screen").AddComponent<HubUser>();
    });

    engine::Scene* core = Scenes().LoadNow("zentuCoreScene");

    ASSERT_NE(core, nullptr);
    // The load works in phases over the whole scene: both installers, both Construct calls, both
    // created callbacks, then both enabled ones. Finishing one object at a time would put
    // "Module.Enabled" before "Screen.Construct".
    EXPECT_EQ(m_Journal.lines,
              (std::vector<std::string>{"first installer", "hub installer", "Module.Construct", "Screen.Construct",
                                        "Module.Created with hub", "Screen.Created with hub", "Module.Enabled",
                                        "Screen.Enabled"}));
    ASSERT_NE(m_Contexts.ContextOf(*core), nullptr);
    // The core scene's own context hangs directly below the project.
    EXPECT_EQ(m_Contexts.ContextOf(*core)->Parent(), &m_Project);
    EXPECT_EQ(m_Contexts.ContextOf(m_Test.GetScene()), nullptr) << "a scene built before the listener got a context";
}

TEST_F(SceneContextsTest, LevelResolvesThroughTheCoreSceneAndTheProjectNearestFirst)
{
    RegisterCore();
    Scenes().Register("Level", [](engine::Scene& scene) { scene.CreateObject("Reader").AddComponent<Reader>(); });
    Scenes().Register("Menu", [](engine::Scene& scene) { scene.CreateObject("Reader").AddComponent<Reader>(); });

    // The order of these loads is the point of the test. Menu comes before the core scene and
    // Level after it, with the same reader in both.
    engine::Scene* menuBeforeCore = Scenes().LoadNow("Menu");
    engine::Scene* core = Scenes().LoadNow("zentuCoreScene");
    engine::Scene* level = Scenes().LoadNow("Level");

    ASSERT_NE(level, nullptr);
    const Reader* reader = level->Root(0).GetComponent<Reader>();
    ASSERT_NE(reader->tagged, nullptr);
    // The lookup goes from Level, which binds no tag, to Core and stops there, so the project's
    // tag stays hidden.
    EXPECT_EQ(reader->tagged->boundIn, "Core");
    // Nobody in the chain binds the service, so the optional parameter is null.
    EXPECT_EQ(reader->service, nullptr);
    EXPECT_EQ(m_Contexts.ContextOf(*level)->Parent(), m_Contexts.ContextOf(*core));
    EXPECT_EQ(menuBeforeCore->Root(0).GetComponent<Reader>()->tagged->boundIn, "Project")
        << "a scene loaded before the core scene resolves through the project";
}

TEST_F(SceneContextsTest, FailedInjectionIsLoggedAndDisablesOnlyThatComponent)
{
    tests::CapturedLog log;
    Scenes().Register("Level", [](engine::Scene& scene) {
        scene.CreateObject("First").AddComponent<Member>();
        // Put between two members that need no hub, to show that the failure holds back neither
        // the earlier nor the later one. The hub is bound nowhere, as the core scene is not
        // loaded.
        scene.CreateObject("Squad").CreateChild("Leader").AddComponent<HubUser>();
        scene.CreateObject("Last").AddComponent<Member>();
    });

    engine::Scene* level = Scenes().LoadNow("Level");

    ASSERT_NE(level, nullptr);
    const auto* leader = level->FindObject("Leader")->GetComponent<HubUser>();
    EXPECT_FALSE(leader->Enabled());
    EXPECT_FALSE(leader->IsActiveAndEnabled());
    // Leader wrote nothing: its Construct did not run. The scene still loaded and both members
    // were enabled.
    EXPECT_EQ(m_Journal.lines,
              (std::vector<std::string>{"First.Construct", "Last.Construct", "First.Enabled", "Last.Enabled"}));
    const std::vector<std::string> errors = log.Messages(engine::LogLevel::Exception);
    // A single entry carries both parts, the cause of the failure and the note that the component
    // is disabled.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("Cannot resolve '(anonymous namespace)::Hub' for HubUser on 'Squad/Leader' in context "
                             "'Level'"),
              std::string::npos)
        << errors[0];
    // This part names the object alone, 'Leader', while the cause gives the full path
    // 'Squad/Leader'.
    EXPECT_NE(errors[0].find("HubUser on 'Leader' is disabled"), std::string::npos) << errors[0];
}

TEST_F(SceneContextsTest, UnloadDestroysTheScenesSinglesAfterItsTeardownAndForgetsItsBindings)
{
    RegisterCore();
    Scenes().Register("Level", [](engine::Scene& scene) {
        scene.CreateObject("Reader").AddComponent<Reader>();
        scene.CreateObject("Installers").AddComponent<FunctionInstaller>([](engine::Container& container) {
            // Bound in the level's container, so the single's life should end with this scene and
            // not with the core.
            container.Bind<LevelService>().AsSingle();
        });
    });
    ASSERT_NE(Scenes().LoadNow("zentuCoreScene"), nullptr);
    engine::Scene* level = Scenes().LoadNow("Level");
    ASSERT_NE(level, nullptr);
    // Makes sure the single was really created, since otherwise there would be nothing for the
    // unload to destroy.
    ASSERT_NE(level->Root(0).GetComponent<Reader>()->service, nullptr);

    const auto unload = Scenes().UnloadAsync("Level");
    // The unload is checked after one step, and the handle kept above tells whether it succeeded.
    m_Test.Step();
    ASSERT_TRUE(unload->Succeeded());

    // Exactly one, so the container destroyed its single and did so once.
    EXPECT_EQ(LevelService::destroyed, 1);
    // The reader's teardown saw a count of 0 and the count is 1 now, so the service went after the
    // component that used it.
    EXPECT_EQ(m_Journal.lines, (std::vector<std::string>{"service alive at teardown"}));

    // The same scene loaded again without its installer finds nothing left of the first load.
    Scenes().Register("Level", [](engine::Scene& scene) { scene.CreateObject("Reader").AddComponent<Reader>(); });
    engine::Scene* again = Scenes().LoadNow("Level");
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->Root(0).GetComponent<Reader>()->service, nullptr);
    // Asks the new context directly too, so a binding kept from the first load would show even
    // without a reader.
    EXPECT_EQ(m_Contexts.ContextOf(*again)->TryResolve<LevelService>(), nullptr);
}

TEST_F(SceneContextsTest, NewComponentOnAnActiveObjectIsMadeOnceAtFirstResolveAndInjectedBeforeItsCallbacks)
{
    // This object is active already, so the component added to it later has no scene load to
    // inject it before its callbacks.
    engine::GameObject& projectRoot = m_Test.Spawn("Project");
    // Binding adds nothing yet. The component is created by the first request for the interface.
    m_Project.Bind<ISceneLoader>().ToNewComponentOn<SceneLoader>(projectRoot);
    RegisterCore();
    Scenes().Register("Menu", [](engine::Scene& scene) {
        scene.CreateObject("Play").AddComponent<LoaderUser>();
        scene.CreateObject("Quit").AddComponent<LoaderUser>();
    });
    ASSERT_NE(Scenes().LoadNow("zentuCoreScene"), nullptr);
    // Loading a scene that does not ask for the loader must leave the object as it was.
    EXPECT_EQ(projectRoot.GetComponent<SceneLoader>(), nullptr) << "added before anyone asked for it";

    engine::Scene* menu = Scenes().LoadNow("Menu");

    ASSERT_NE(menu, nullptr);
    // Collects every loader on the object, since GetComponent returns one and would hide a second.
    std::vector<SceneLoader*> loaders;
    projectRoot.GetComponents(loaders);
    ASSERT_EQ(loaders.size(), 1u);
    // Play makes the loader and Quit gets the same one, so both buttons hold the single element of
    // the list.
    EXPECT_EQ(menu->Root(0).GetComponent<LoaderUser>()->loader, loaders[0]);
    EXPECT_EQ(menu->Root(1).GetComponent<LoaderUser>()->loader, loaders[0]);
    EXPECT_TRUE(loaders[0]->IsActiveAndEnabled());
    // The request came from Menu, whose nearest tag is the core's, yet the loader reports
    // "Project". One Construct line for two requests also shows it was injected once.
    EXPECT_EQ(m_Journal.lines, (std::vector<std::string>{"SceneLoader.Construct from Project", "SceneLoader.Created"}))
        << "the new component is injected through the context that binds it, before its first callback";
}

TEST_F(SceneContextsTest, NewComponentIsAlreadyTheSingleInItsFirstCallbacks)
{
    tests::CapturedLog log;
    engine::GameObject& gui = m_Test.Spawn("Gui");
    m_Project.Bind<ISceneLoader>().ToNewComponentOn<ScreenRoot>(gui);

    // This one call adds the component, injects it and runs its first callback, which builds the
    // screen and injects the user on it. All the checks below look at the result.
    ISceneLoader& resolved = m_Project.Resolve<ISceneLoader>();

    const auto* root = gui.GetComponent<ScreenRoot>();
    ASSERT_EQ(root, &resolved);
    // The request made inside the callback got the same object as the outer one, so no second
    // ScreenRoot was started.
    EXPECT_EQ(root->self, &resolved);
    ASSERT_NE(root->firstScreen, nullptr);
    const auto* user = root->firstScreen->GetComponent<LoaderUser>();
    ASSERT_NE(user, nullptr);
    EXPECT_EQ(user->loader, &resolved) << "what it creates meanwhile is injected with it";
    EXPECT_TRUE(user->IsActiveAndEnabled());
    // A nested request that failed would have been logged and the user disabled, so a log without
    // problems rules that out.
    EXPECT_FALSE(log.HasProblems());
}

TEST_F(SceneContextsTest, NewComponentWhoseInjectionFailsIsNotKeptAndItsResolveFails)
{
    engine::GameObject& loaders = m_Test.Spawn("Loaders");
    // Has no parent, so the journal that SceneLoader requires cannot be found anywhere.
    engine::Container bare("Bare");
    bare.Bind<ISceneLoader>().ToNewComponentOn<SceneLoader>(loaders);

    try
    {
        (void)bare.Resolve<ISceneLoader>();
        FAIL() << "a component without its collaborators was handed out";
    }
    catch (const engine::ResolveError& error)
    {
        // The message says "for a direct request" because the test itself asked, and not a
        // component under injection.
        EXPECT_NE(std::string(error.what())
                      .find("Cannot resolve '(anonymous namespace)::Journal' for SceneLoader on "
                            "'Loaders', for a direct request in context 'Bare'"),
                  std::string::npos)
            << error.what();
    }
    // The component was added before its injection failed, so it is still on the object now, but
    // switched off.
    const SceneLoader* broken = loaders.GetComponent<SceneLoader>();
    ASSERT_NE(broken, nullptr);
    EXPECT_FALSE(broken->IsActiveAndEnabled());

    m_Test.Step();
    // One step later it has been removed, so a failed attempt leaves no dead component behind.
    EXPECT_EQ(loaders.GetComponent<SceneLoader>(), nullptr);
}

} // namespace
