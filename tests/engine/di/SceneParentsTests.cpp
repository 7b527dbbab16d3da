/*
 * Loads small registered scenes through the scene manager and checks which container each scene's
 * context takes as its parent, and what that lets its components resolve. The fixture's context
 * set serves the same scene manager the tests load into, so a load runs the scene's setup
 * function, its installers and then the injection of its components. Parents have to be loaded
 * before the scenes that name them. The last test lets one scene bind into an ancestor and checks
 * that the binding goes when that scene unloads.
 */
#include "engine/di/Binder.h"
#include "engine/di/Container.h"
#include "engine/di/Injector.h"
#include "engine/di/Installer.h"
#include "engine/di/ParentSceneContext.h"
#include "engine/di/SceneContexts.h"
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

namespace
{

// Has no state, since the tests compare its address alone to tell which binding was used.
class PlayerController final
{
};

class LoadingOverlay final : public engine::Component
{
    ENGINE_TYPE(LoadingOverlay)
};

using tests::FunctionInstaller;

// A level's map: it needs the rig of the game scene.
class Map final : public engine::Component
{
    ENGINE_TYPE(Map)

public:
    void InjectDependencies(engine::Injector& injector) override
    {
        engine::Component::InjectDependencies(injector);
        injector.Call(*this, &Map::Construct);
    }
    // Both parameters are pointers, so a type with no binding arrives as null and the injection
    // still completes. The tests rely on this: each scene setup here binds at most one of the two.
    void Construct(PlayerController* playerController, LoadingOverlay* loadingOverlay)
    {
        player = playerController;
        overlay = loadingOverlay;
    }

    PlayerController* player = nullptr;
    LoadingOverlay* overlay = nullptr;
};

// Registers the scenes shared by the tests without loading them, so each test chooses which are
// loaded and in what order.
class SceneParentsTest : public ::testing::Test
{
protected:
    SceneParentsTest()
    {
        Scenes().Register("zentuCoreScene", [](engine::Scene& scene) { scene.CreateObject("Core"); });
        Scenes().Register("zentuGameScene", [this](engine::Scene& scene) {
            // The installer binds the fixture's own player, so a resolved pointer can be compared
            // with the address of m_Player.
            scene.CreateObject("Installer").AddComponent<FunctionInstaller>([this](engine::Container& container) {
                container.Bind<PlayerController>().ToInstance(m_Player);
            });
        });
        Scenes().Register("Outpost", [](engine::Scene& scene) {
            // The name is assigned after AddComponent has returned, so it can take effect only if
            // it is read later than the component's creation.
            scene.CreateObject("Level").AddComponent<engine::ParentSceneContext>().parentScene = "zentuGameScene";
            scene.CreateObject("Map").AddComponent<Map>();
        });
    }
    // Shuts the world down while the contexts, the project container and the player still exist.
    // Members are destroyed only after this body has run.
    ~SceneParentsTest() override { m_Test.GetWorld().Shutdown(); }

    engine::SceneManager& Scenes() { return m_Test.GetWorld().Scenes(); }
    // Dereferences both lookups unchecked, so the scene must be loaded and have a context when
    // this is called.
    engine::Container& ContextOf(std::string_view scene) { return *m_Contexts.ContextOf(*Scenes().Find(scene)); }

    tests::TestScene m_Test{"Boot"};
    PlayerController m_Player;
    engine::Container m_Project{"Project"};
    // Declared last because it is built from the world's scenes and the project container. The
    // scene named here supplies the parent for scenes that name none, or name one that is not
    // loaded.
    engine::SceneContexts m_Contexts{m_Test.GetWorld().Scenes(), m_Project, "zentuCoreScene"};
};

TEST_F(SceneParentsTest, LevelNamingTheGameSceneResolvesItsRig)
{
    ASSERT_NE(Scenes().LoadNow("zentuCoreScene"), nullptr);
    ASSERT_NE(Scenes().LoadNow("zentuGameScene"), nullptr);
    engine::Scene* level = Scenes().LoadNow("Outpost");
    ASSERT_NE(level, nullptr);

    EXPECT_EQ(ContextOf("Outpost").Parent(), &ContextOf("zentuGameScene"));
    // Map sits in Outpost but the player is bound in zentuGameScene, so a match shows that the
    // lookup climbed to the parent.
    EXPECT_EQ(level->FindObject("Map")->GetComponent<Map>()->player, &m_Player);
}

TEST_F(SceneParentsTest, LevelNamingASceneNotLoadedHangsBelowTheCoreWithAnError)
{
    ASSERT_NE(Scenes().LoadNow("zentuCoreScene"), nullptr);
    // Capturing starts after the core has loaded, so the error found below comes from loading
    // Outpost.
    tests::CapturedLog log;
    engine::Scene* level = Scenes().LoadNow("Outpost");
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(ContextOf("Outpost").Parent(), &ContextOf("zentuCoreScene"));
    EXPECT_TRUE(log.ContainsError("Scene 'Outpost' names 'zentuGameScene' as its parent context"));
    EXPECT_EQ(level->FindObject("Map")->GetComponent<Map>()->player, nullptr);
}

TEST_F(SceneParentsTest, SceneBindsIntoTheCoreOnItsBehalfUntilItUnloads)
{
    // The system menu's overlay, bound into the core's context so the menu and game scenes resolve the one.
    Scenes().Register("zentuSystemMenuScene", [](engine::Scene& scene) {
        engine::GameObject& overlay = scene.CreateObject("LoadingOverlay");
        overlay.AddComponent<LoadingOverlay>();
        scene.CreateObject("Installer").AddComponent<FunctionInstaller>([&overlay](engine::Container& container) {
            engine::Container* core = container.FindAncestor("zentuCoreScene");
            // A failed ASSERT_NE leaves this lambda alone. The test body would carry on and fail
            // at its later expectations.
            ASSERT_NE(core, nullptr);
            // The binding lives in the core's container, but its lifetime follows the container
            // passed to OnBehalfOf.
            core->Bind<LoadingOverlay>().OnBehalfOf(container).ToInstance(*overlay.GetComponent<LoadingOverlay>());
        });
    });
    Scenes().Register("zentuMenuScene", [](engine::Scene& scene) { scene.CreateObject("Map").AddComponent<Map>(); });
    ASSERT_NE(Scenes().LoadNow("zentuCoreScene"), nullptr);
    engine::Scene* systemMenu = Scenes().LoadNow("zentuSystemMenuScene");
    engine::Scene* menu = Scenes().LoadNow("zentuMenuScene");
    ASSERT_TRUE(systemMenu && menu);

    LoadingOverlay* overlay = systemMenu->FindObject("LoadingOverlay")->GetComponent<LoadingOverlay>();
    EXPECT_EQ(menu->FindObject("Map")->GetComponent<Map>()->overlay, overlay);
    EXPECT_EQ(ContextOf("zentuCoreScene").TryResolve<LoadingOverlay>(), overlay);

    // Overlay belongs to the scene being unloaded, so the pointer is not used after this. The
    // unload is asynchronous and the world has to be stepped before its result can be checked.
    Scenes().UnloadAsync("zentuSystemMenuScene");
    m_Test.Step(2);
    ASSERT_FALSE(Scenes().IsLoaded("zentuSystemMenuScene"));
    EXPECT_EQ(ContextOf("zentuCoreScene").TryResolve<LoadingOverlay>(), nullptr)
        << "the binding outlived the scene it was made for";

    tests::CapturedLog log;
    LoadingOverlay stray;
    // The roles are reversed here: the core is above the menu scene, not below it. The binding is
    // refused with an error, and the null result below also needs the earlier overlay binding to
    // be gone from the core.
    ContextOf("zentuMenuScene").Bind<LoadingOverlay>().OnBehalfOf(ContextOf("zentuCoreScene")).ToInstance(stray);
    EXPECT_TRUE(log.ContainsError("which is not above it"));
    EXPECT_EQ(ContextOf("zentuMenuScene").TryResolve<LoadingOverlay>(), nullptr);
}

} // namespace
