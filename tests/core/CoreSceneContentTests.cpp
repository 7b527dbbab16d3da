#include "core/CoreComponents.h"
#include "core/CoreManager.h"
#include "tests/core/CoreTestWorld.h"
#include "tests/core/SkeletonTestTypes.h"
#include "tests/support/CapturedLog.h"

#include "engine/content/ComponentRegistry.h"
#include "engine/content/Resources.h"
#include "engine/content/SceneFileLoader.h"
#include "engine/content/TemplateLoader.h"
#include "engine/object/World.h"
#include "engine/scene/SceneManager.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace
{

// The core scene as the game ships it, loaded from the content folder through the component registry.
class ShippedCoreSceneTest : public ::testing::Test
{
protected:
    ShippedCoreSceneTest()
    {
        zentu::RegisterCoreComponents(m_Components);
        engine::RegisterTemplateType(m_Resources, m_World.Scenes(), m_Components);
        engine::RegisterContentScenes(m_World.Scenes(), m_Resources, m_Components);
    }

    tests::CapturedLog m_Log;
    engine::ComponentRegistry m_Components;
    engine::Resources m_Resources{std::filesystem::path(ZENTU_SOURCE_DIR) / "content"};
    tests::CoreTestWorld m_World;
};

TEST_F(ShippedCoreSceneTest, StartsItsCoreManagerAndRootAndLogsEveryScenesStart)
{
    m_World.Test().GetWorld().GetTime().SetTargetFrameRate(30);

    engine::Scene* core = m_World.Scenes().LoadNow(tests::CoreTestWorld::CoreSceneName);
    ASSERT_NE(core, nullptr);
    m_World.Scenes().Register("zentuMenuScene", [](engine::Scene& scene) { tests::AddSceneRoot(scene); });
    ASSERT_NE(m_World.Scenes().LoadNow("zentuMenuScene"), nullptr);
    m_World.Step(3);

    EXPECT_FALSE(m_Log.HasProblems()) << "the shipped scene reads without a warning or an error";
    EXPECT_TRUE(m_Log.Messages(engine::LogLevel::Warning).empty());
    EXPECT_EQ(m_World.Test().GetWorld().GetTime().TargetFrameRate(), 60);
    EXPECT_TRUE(m_Log.Contains(engine::LogLevel::Log, "Scene initialized 'zentuCoreScene'"));
    EXPECT_TRUE(m_Log.Contains(engine::LogLevel::Log, "Scene initialized 'zentuMenuScene'"));
    engine::Container* context = m_World.ContextOf(*core);
    ASSERT_NE(context, nullptr);
    EXPECT_NE(context->TryResolve<zentu::CoreManager>(), nullptr) << "the core manager's installer ran";
    EXPECT_NE(context->TryResolve<zentu::ICoreManagerImplementation>(), nullptr) << "the game's hook is bound";
}

} // namespace
