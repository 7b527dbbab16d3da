#include "core/CoreComponents.h"
#include "core/CoreManager.h"
#include "core/LocalizationModule.h"
#include "core/PersistenceModule.h"
#include "tests/core/CoreTestWorld.h"
#include "tests/core/SkeletonTestTypes.h"
#include "tests/support/CapturedLog.h"

#include "engine/content/ComponentRegistry.h"
#include "engine/content/Resources.h"
#include "engine/content/SceneFileLoader.h"
#include "engine/content/TemplateLoader.h"
#include "engine/di/Binder.h"
#include "engine/object/World.h"
#include "engine/platform/MemoryPreferences.h"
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
        m_World.Project().Bind<engine::Resources>().ToInstance(m_Resources);
        m_World.Project().Bind<engine::IPreferences>().ToInstance(m_Preferences);
    }

    tests::CapturedLog m_Log;
    engine::ComponentRegistry m_Components;
    engine::Resources m_Resources{std::filesystem::path(ZENTU_SOURCE_DIR) / "content"};
    engine::MemoryPreferences m_Preferences;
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
    const auto* localization = context->TryResolve<zentu::LocalizationModule>();
    ASSERT_NE(localization, nullptr) << "the modules are bound";
    EXPECT_TRUE(localization->WasInitialized());
    EXPECT_EQ(localization->Localize("ID_Ok"), "OK") << "the English texts are read at start";
    const auto* persistence = context->TryResolve<zentu::PersistenceModule>();
    ASSERT_NE(persistence, nullptr);
    EXPECT_TRUE(persistence->WasInitialized());
}

} // namespace
