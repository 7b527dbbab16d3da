/*
 * Loads one scene registered in code and one read from a content file, and checks how their
 * containers are chained. The scene from the file names the other as its parent, and an object
 * inside it opens a container of its own below the scene's. Injection is then checked on a
 * component under that object, while the test's one binding sits in the project container.
 */
#include "engine/content/Resources.h"
#include "engine/di/Binder.h"
#include "engine/di/Container.h"
#include "engine/di/ContextComponents.h"
#include "engine/di/ObjectContext.h"
#include "engine/di/SceneContexts.h"
#include "engine/object/GameObject.h"
#include "engine/object/Scene.h"
#include "engine/object/SceneManager.h"
#include "engine/scene/SceneFileLoader.h"

#include "tests/engine/content/ResourcesTestContent.h"
#include "tests/engine/content/TemplateTestTypes.h"
#include "tests/support/CapturedLog.h"
#include "tests/support/TestScene.h"

#include <gtest/gtest.h>

namespace
{

// A level scene file naming the game scene as its parent context, with a rig that has a context of its own.
TEST(ContextSceneFile, LevelFileNamesItsParentSceneAndCarriesAnObjectContext)
{
    tests::ResourcesTestContent content;
    content.Write("Scenes/Outpost.json", R"({"assetType": "Scene", "objects": [
        {"name": "Level", "components": [{"type": "ParentSceneContext", "fields": {"parentScene": "Game"}}]},
        {"name": "Rig", "components": [{"type": "ObjectContext"}], "children": [
            {"name": "Scope", "components": [{"type": "Sight", "fields": {"zoom": 2}}]}]}]})");
    // The resources and the registry are declared ahead of the test scene and so outlive its
    // world, whose scene manager is handed both at registration.
    engine::Resources resources(content.Root());
    engine::ComponentRegistry registry = tests::WeaponComponents();
    engine::RegisterContextComponents(registry);

    tests::TestScene test("Core");
    tests::Journal journal;
    engine::Container project("Project");
    project.Bind<tests::Journal>().ToInstance(journal);
    engine::SceneContexts contexts(test.GetWorld().Scenes(), project, "Core");
    engine::SceneManager& scenes = test.GetWorld().Scenes();
    scenes.Register("Game", [](engine::Scene& scene) { scene.CreateObject("Rig root"); });
    // The count is 1 because only Outpost comes from a file; Game was registered in code just
    // above.
    ASSERT_EQ(engine::RegisterContentScenes(scenes, resources, registry), 1u);

    tests::CapturedLog log;
    engine::Scene* game = scenes.LoadNow("Game");
    engine::Scene* level = scenes.LoadNow("Outpost");
    ASSERT_TRUE(game && level);
    EXPECT_FALSE(log.HasProblems());

    EXPECT_EQ(contexts.ContextOf(*level)->Parent(), contexts.ContextOf(*game));
    engine::Container* rig = level->FindObject("Rig")->GetComponent<engine::ObjectContext>()->GetContainer();
    ASSERT_NE(rig, nullptr);
    EXPECT_EQ(rig->Parent(), contexts.ContextOf(*level));
    EXPECT_TRUE(level->FindObject("Scope")->GetComponent<tests::Sight>()->Injected());
    // Ends the world while the journal and the containers still exist. Left to the destructors,
    // the test scene would go after them, as it was declared before them.
    test.GetWorld().Shutdown();
}

} // namespace
