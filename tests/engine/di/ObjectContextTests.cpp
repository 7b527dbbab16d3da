/*
 * Checks the container that a game object can carry for itself and its children. Building a rig
 * gives its root an ObjectContext, an installer fills that container, and readers on the root and
 * its camera record which container injected them and which aim processor they got. Comparing
 * these with the scene's context shows where a lookup starts and what stays hidden from outside.
 * The journal records the teardown order when the object is destroyed.
 */
#include "engine/di/ObjectContext.h"

#include "engine/di/Binder.h"
#include "engine/di/Container.h"
#include "engine/di/Hooks.h"
#include "engine/di/Injector.h"
#include "engine/di/Installer.h"
#include "engine/di/SceneContexts.h"
#include "engine/object/Component.h"
#include "engine/object/GameObject.h"
#include "engine/object/Scene.h"
#include "engine/object/SceneManager.h"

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

// The rig's one aim processor, shared by the parts of the rig that ask for it; notes its end.
class AimInputProcessor final : public engine::IDisposable
{
public:
    explicit AimInputProcessor(Journal& journal)
        : m_Journal(&journal)
    {
    }
    ~AimInputProcessor() override { m_Journal->lines.push_back("aim destroyed"); }
    AimInputProcessor(const AimInputProcessor&) = delete;
    AimInputProcessor& operator=(const AimInputProcessor&) = delete;
    // Disposal and destruction write separate lines, so a test can tell that the container does
    // both and in which order.
    void Dispose() override { m_Journal->lines.push_back("aim disposed"); }

private:
    Journal* m_Journal;
};

// The rig's installer: binds the rig's own services in the rig's context.
class PlayerInstaller final : public engine::Installer
{
    ENGINE_TYPE(PlayerInstaller)

public:
    void InstallBindings(engine::Container& container) override
    {
        // Binds the interfaces as well as the class: readers ask for the class, while IDisposable
        // lets the container dispose the single.
        container.BindInterfacesAndSelf<AimInputProcessor>().AsSingle<Journal&>();
    }
};

// A part of the rig (camera, weapon) or of the scene that may ask for the aim processor.
class AimReader final : public engine::Component
{
    ENGINE_TYPE(AimReader)

public:
    void InjectDependencies(engine::Injector& injector) override
    {
        engine::Component::InjectDependencies(injector);
        injector.Call(*this, &AimReader::Construct);
    }
    // The processor is a pointer because a reader outside the rig must still be injected. The
    // container parameter tells which context did the injecting.
    void Construct(Journal& journal, AimInputProcessor* aimInput, engine::Container& container)
    {
        m_Journal = &journal;
        aim = aimInput;
        context = &container;
    }
    // Writes without a null check, so it counts on a completed injection and on a journal that is
    // still alive at teardown.
    void OnDestroyed() override { m_Journal->lines.push_back(Owner().Name() + " destroyed"); }

    AimInputProcessor* aim = nullptr;
    engine::Container* context = nullptr;

private:
    Journal* m_Journal = nullptr;
};

class ObjectContextTest : public ::testing::Test
{
protected:
    ObjectContextTest() { m_Project.Bind<Journal>().ToInstance(m_Journal); }
    // Runs before the members are destroyed, so scenes and rigs still find their parent containers
    // and the journal when they end.
    ~ObjectContextTest() override { m_Test.GetWorld().Shutdown(); }

    engine::SceneManager& Scenes() { return m_Test.GetWorld().Scenes(); }

    // A rig: a root with its own context and installer and a reader, a camera child with a reader.
    static engine::GameObject& BuildRig(engine::GameObject& rig)
    {
        rig.AddComponent<engine::ObjectContext>();
        rig.AddComponent<PlayerInstaller>();
        rig.AddComponent<AimReader>();
        rig.CreateChild("GameCamera").AddComponent<AimReader>();
        return rig;
    }

    tests::TestScene m_Test{"Boot"};
    Journal m_Journal;
    engine::Container m_Project{"Project"};
    // Uses m_Project as the parent of its scene contexts, so the project container is declared
    // first and outlives it.
    engine::SceneContexts m_Contexts{m_Test.GetWorld().Scenes(), m_Project, "zentuCoreScene"};
};

TEST_F(ObjectContextTest, SubtreeResolvesItsOwnContextFirstAndTheSceneDoesNotSeeIt)
{
    Scenes().Register("zentuGameScene", [](engine::Scene& scene) {
        BuildRig(scene.CreateObject("Player"));
        // Stands beside the rig, not below it, and so shows what the scene itself can see.
        scene.CreateObject("Hud").AddComponent<AimReader>();
    });
    engine::Scene* game = Scenes().LoadNow("zentuGameScene");
    ASSERT_NE(game, nullptr);

    engine::GameObject& rig = *game->FindObject("Player");
    engine::Container* rigContext = rig.GetComponent<engine::ObjectContext>()->GetContainer();
    ASSERT_NE(rigContext, nullptr);
    // The rig's container has the scene's as its parent. What the rig does not bind, such as the
    // journal, is found further up the chain.
    EXPECT_EQ(rigContext->Parent(), m_Contexts.ContextOf(*game));
    EXPECT_EQ(rig.GetComponent<PlayerInstaller>()->GetContainer(), rigContext)
        << "the rig's installer did not install into the rig's context";

    AimReader* root = rig.GetComponent<AimReader>();
    AimReader* camera = game->FindObject("GameCamera")->GetComponent<AimReader>();
    AimReader* hud = game->FindObject("Hud")->GetComponent<AimReader>();
    ASSERT_NE(root->aim, nullptr);
    // Equal pointers from root and camera show one single per rig and not one per request.
    EXPECT_EQ(camera->aim, root->aim) << "two parts of the rig got two aim processors";
    EXPECT_EQ(camera->context, rigContext);
    EXPECT_EQ(hud->aim, nullptr) << "the scene saw the rig's own binding";
    EXPECT_EQ(hud->context, m_Contexts.ContextOf(*game));
}

TEST_F(ObjectContextTest, ContextEndsWithItsObjectAfterTheSubtreeHasGone)
{
    Scenes().Register("zentuGameScene", [](engine::Scene& scene) { BuildRig(scene.CreateObject("Player")); });
    engine::Scene* game = Scenes().LoadNow("zentuGameScene");
    ASSERT_NE(game, nullptr);
    // Taken before the rig is destroyed, to show afterwards that the scene's container lives on
    // without it.
    engine::Container& sceneContext = *m_Contexts.ContextOf(*game);

    game->FindObject("Player")->Destroy();
    // The test lets one step pass before it looks at the journal.
    m_Test.Step();

    // The readers go first, root before camera, while the processor still exists. Only then is it
    // disposed, and destroyed last.
    EXPECT_EQ(m_Journal.lines,
              (std::vector<std::string>{"Player destroyed", "GameCamera destroyed", "aim disposed", "aim destroyed"}));
    // TryResolve gives null where Resolve would throw, so the rig's binding can be checked for
    // absence.
    EXPECT_EQ(sceneContext.TryResolve<AimInputProcessor>(), nullptr);
    m_Journal.lines.clear();
    // A further frame must stay silent, since a second disposal or a leftover callback would write
    // a line.
    m_Test.Step();
    EXPECT_TRUE(m_Journal.lines.empty());
}

TEST_F(ObjectContextTest, ObjectMadeThroughAContextGetsItsOwnContextBelowIt)
{
    Scenes().Register("zentuGameScene", [](engine::Scene&) {});
    engine::Scene* game = Scenes().LoadNow("zentuGameScene");
    ASSERT_NE(game, nullptr);
    engine::Container& sceneContext = *m_Contexts.ContextOf(*game);

    // The callback adds the components before CreateObject returns. By then the rig's context
    // exists and its reader has been injected, with no scene load involved.
    engine::GameObject& wingman =
        sceneContext.CreateObject(*game, "Wingman", [](engine::GameObject& object) { BuildRig(object); });
    engine::Container* own = wingman.GetComponent<engine::ObjectContext>()->GetContainer();
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->Parent(), &sceneContext);
    EXPECT_NE(wingman.GetComponent<AimReader>()->aim, nullptr);
}

TEST_F(ObjectContextTest, NestedContextHangsBelowTheOuterOne)
{
    Scenes().Register("zentuGameScene", [](engine::Scene& scene) {
        engine::GameObject& rig = BuildRig(scene.CreateObject("Player"));
        engine::GameObject& weapon = rig.CreateChild("Weapon");
        // A context without an installer of its own, so its container holds no aim binding and
        // must pass the request on.
        weapon.AddComponent<engine::ObjectContext>();
        weapon.AddComponent<AimReader>();
    });
    engine::Scene* game = Scenes().LoadNow("zentuGameScene");
    ASSERT_NE(game, nullptr);
    engine::Container* outer = game->FindObject("Player")->GetComponent<engine::ObjectContext>()->GetContainer();
    engine::GameObject& weapon = *game->FindObject("Weapon");
    engine::Container* inner = weapon.GetComponent<engine::ObjectContext>()->GetContainer();
    ASSERT_NE(inner, nullptr);
    // The chain for the weapon is weapon, rig, scene, project. Its reader is injected by the
    // first, but the processor comes from the second.
    EXPECT_EQ(inner->Parent(), outer);
    EXPECT_EQ(weapon.GetComponent<AimReader>()->context, inner);
    EXPECT_EQ(weapon.GetComponent<AimReader>()->aim, game->FindObject("Player")->GetComponent<AimReader>()->aim)
        << "the weapon did not resolve the rig's aim through its own context";
}

} // namespace
