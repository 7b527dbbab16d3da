#include "core/CoreComponents.h"
#include "core/CoreManager.h"
#include "core/LocalizationModule.h"
#include "core/ModuleManager.h"
#include "core/PersistenceModule.h"
#include "core/server/RequestBuffer.h"
#include "core/server/ServerModule.h"
#include "tests/core/CoreTestWorld.h"
#include "tests/core/GameServices.h"
#include "tests/core/SkeletonTestTypes.h"
#include "tests/support/CapturedLog.h"

#include "engine/content/ComponentRegistry.h"
#include "engine/content/Resources.h"
#include "engine/content/TemplateLoader.h"
#include "engine/di/Binder.h"
#include "engine/object/SceneManager.h"
#include "engine/object/World.h"
#include "engine/scene/SceneFileLoader.h"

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
        m_Services.BindInto(m_World.Project());
    }

    tests::CapturedLog m_Log;
    engine::ComponentRegistry m_Components;
    tests::GameServices m_Services;
    engine::Resources& m_Resources = m_Services.resources;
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

    const auto* server = context->TryResolve<zentu::ServerModule>();
    ASSERT_NE(server, nullptr);
    EXPECT_TRUE(server->WasInitialized());
    const zentu::ModuleManager* moduleManager = context->TryResolve<zentu::CoreManager>()->moduleManager.Get();
    ASSERT_NE(moduleManager, nullptr);
    ASSERT_FALSE(moduleManager->modules.empty());
    EXPECT_EQ(moduleManager->modules.front().Get(), server) << "the server module starts first";
    EXPECT_TRUE(m_Log.Contains(engine::LogLevel::Log, "ServerModule environment: Local (ServerEnviroment)"));
    EXPECT_EQ(server->url(), "http://127.0.0.1:8731");
    EXPECT_NE(context->TryResolve<zentu::RequestBuffer>(), nullptr);
}

} // namespace
