/*
 * Checks scenes read from JSON files: how they are registered by name, loaded beside a scene that
 * is already there, injected, and refused when their file is bad. Each test registers the asset
 * types and scene files with a Resources object, then asks the SceneManager for a scene by name,
 * either at once or as an operation that has to be stepped frame by frame. What the components
 * went through is read back from a shared journal, and problems from the captured log.
 */
#include "engine/scene/SceneFileLoader.h"

#include "engine/content/DataAsset.h"
#include "engine/content/Resources.h"
#include "engine/content/Template.h"
#include "engine/content/TemplateLoader.h"
#include "engine/di/Binder.h"
#include "engine/di/Container.h"
#include "engine/di/SceneContexts.h"
#include "engine/object/GameObject.h"
#include "engine/object/Scene.h"
#include "engine/object/SceneManager.h"
#include "engine/object/SceneOperation.h"

#include "tests/engine/content/ResourcesTestContent.h"
#include "tests/engine/content/TemplateTestTypes.h"
#include "tests/support/CapturedLog.h"
#include "tests/support/TestScene.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{

using tests::Magazine;

class SceneFileTest : public ::testing::Test
{
protected:
    SceneFileTest() { m_Project.Bind<tests::Journal>().ToInstance(m_Journal); }

    [[nodiscard]] engine::SceneManager& Scenes() { return m_Test.GetWorld().Scenes(); }

    // Gives the number of scene files registered; one whose name is already taken is not counted.
    // It has to run before a scene file is loaded by name.
    std::size_t Register(engine::Resources& resources)
    {
        engine::RegisterDataAsset<tests::WeaponConfig>(resources);
        engine::RegisterTemplateType(resources, Scenes(), m_Registry);
        return engine::RegisterContentScenes(Scenes(), resources, m_Registry);
    }

    // Runs frames until the operation is done, a few more than its steps at most.
    void RunUntilDone(const engine::SceneOperation& operation)
    {
        // The limit of ten frames keeps an operation that never ends from hanging the test; the
        // caller's checks on the operation then fail instead.
        for (int frame = 0; frame < 10 && !operation.IsDone(); ++frame)
            m_Test.Step();
    }

    tests::CapturedLog m_Log;
    engine::ComponentRegistry m_Registry = tests::WeaponComponents();
    // Declared before m_Test and so destroyed after it, because components in that world keep a
    // plain pointer to this journal.
    tests::Journal m_Journal;
    engine::Container m_Project{"Project"};
    tests::TestScene m_Test{"Core"};
    // Built from the scenes of m_Test and the project container, so it has to be declared after
    // both.
    engine::SceneContexts m_Contexts{m_Test.GetWorld().Scenes(), m_Project, "Core"};
    engine::Resources m_Resources{tests::TemplateFixtures()};
};

TEST_F(SceneFileTest, SceneFileLoadsAdditivelyAndIsInjectedBeforeAnyCallback)
{
    Register(m_Resources);
    const auto operation = Scenes().LoadAsync("Arena");
    RunUntilDone(*operation);
    ASSERT_TRUE(operation->Succeeded()) << operation->Error();

    engine::Scene* arena = operation->GetScene();
    ASSERT_NE(arena, nullptr);
    EXPECT_NE(Scenes().Find("Core"), nullptr) << "the scene is loaded beside the others";
    ASSERT_EQ(arena->RootCount(), 2u);
    engine::GameObject* gate = arena->FindObject("Gate");
    engine::GameObject* wallRifle = arena->FindObject("WallRifle");
    ASSERT_NE(gate, nullptr);
    ASSERT_NE(wallRifle, nullptr);
    EXPECT_EQ(gate->GetTransform().Position(), glm::vec3(0.0f, 0.0f, 20.0f));

    const Magazine* armory = arena->FindObject("Armory")->GetComponent<Magazine>();
    ASSERT_NE(armory, nullptr);
    EXPECT_EQ(armory->clipSize, 40);
    EXPECT_EQ(armory->muzzle.Get(), gate);
    EXPECT_EQ(armory->target.Get(), wallRifle) << "an id on a nested template entry names the copy's root";
    const Magazine* rifle = wallRifle->GetComponent<Magazine>();
    ASSERT_NE(rifle, nullptr);
    EXPECT_EQ(rifle->muzzle.Get(), &wallRifle->Child(0)) << "the nested copy's own references point into the scene";
    EXPECT_EQ(rifle->config, m_Resources.Load<tests::WeaponConfig>("Configs/RifleConfig"));

    // Grouped by phase and not by object: all four Construct lines come before the first Created,
    // and all four Created lines before the first Enabled.
    const std::vector<std::string> expected = {
        "Armory.Magazine.Construct", "WallRifle.Magazine.Construct", "Muzzle.Flash.Construct", "Scope.Sight.Construct",
        "Armory.Magazine.Created",   "WallRifle.Magazine.Created",   "Muzzle.Flash.Created",   "Scope.Sight.Created",
        "Armory.Magazine.Enabled",   "WallRifle.Magazine.Enabled",   "Muzzle.Flash.Enabled",   "Scope.Sight.Enabled",
    };
    // Without this the begin() + 12 below could run past the end of a shorter journal. Only the
    // first twelve lines are compared, as further frames may add others such as Start.
    ASSERT_GE(m_Journal.lines.size(), expected.size());
    EXPECT_EQ(std::vector<std::string>(m_Journal.lines.begin(), m_Journal.lines.begin() + 12), expected);
    EXPECT_FALSE(m_Log.HasProblems());
}

TEST_F(SceneFileTest, ScenesInFoldersAreRegisteredByTheLastSegmentBesideCodeBuiltScenes)
{
    // The name has to be taken before Register runs. The file 'Scenes/Arena' then gives way with a
    // warning, which leaves one scene file to count.
    Scenes().Register("Arena", [](engine::Scene& scene) { scene.CreateObject("Stand-in"); });
    EXPECT_EQ(Register(m_Resources), 1u);
    EXPECT_TRUE(m_Log.ContainsWarning("Scene file 'Scenes/Arena' is not registered"));

    engine::Scene* outpost = Scenes().LoadNow("Outpost");
    ASSERT_NE(outpost, nullptr);
    ASSERT_NE(outpost->FindObject("Watchtower"), nullptr);
    EXPECT_TRUE(outpost->FindObject("Watchtower")->GetComponent<tests::Sight>()->Injected());
    engine::Scene* arena = Scenes().LoadNow("Arena");
    ASSERT_NE(arena, nullptr);
    EXPECT_NE(arena->FindObject("Stand-in"), nullptr) << "the code-built scene keeps its name";
}

TEST_F(SceneFileTest, SceneFileThatCannotBeReadFailsItsLoad)
{
    tests::ResourcesTestContent content;
    content.Write("Scenes/Empty.json", R"({"assetType": "Scene", "roots": []})");
    engine::Resources resources(content.Root());
    // The bad file still counts as registered: its missing "objects" list only comes to light when
    // the scene is loaded.
    ASSERT_EQ(Register(resources), 1u);

    const auto operation = Scenes().LoadAsync("Empty");
    RunUntilDone(*operation);
    EXPECT_TRUE(operation->IsDone());
    EXPECT_FALSE(operation->Succeeded());
    EXPECT_FALSE(Scenes().IsLoaded("Empty"));
    EXPECT_TRUE(m_Log.ContainsError("'Scenes/Empty' cannot be loaded as SceneFile"));
    EXPECT_TRUE(m_Log.ContainsError("Scenes/Empty.json': a scene needs an \"objects\" list"));
}

} // namespace
