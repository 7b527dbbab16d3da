/*
 * Loads the shipped core scene against scripted HTTP replies and checks what its start-up leaves
 * in the scene's container. The fixture prepares the component registry, the content loaders and
 * the service bindings before a scene is loaded. The test then queues a guest registration and a
 * player-data reply, pumps them from a frame hook and steps the world until the core scene reports
 * itself initialised. After that it resolves modules and managers and compares their state with
 * the reply or with the shipped tables, so a change to either can need a change here.
 */
#include "core/CoreManager.h"
#include "core/LocalizationModule.h"
#include "core/ModuleManager.h"
#include "core/PersistenceModule.h"
#include "core/server/RequestBuffer.h"
#include "core/server/ServerModule.h"
#include "gui/diagnostics/GUIEventTrackingModule.h"
#include "gui/diagnostics/LogModule.h"
#include "progression/AbilityManager.h"
#include "progression/ArmorManager.h"
#include "progression/CardInventory.h"
#include "progression/CardsData.h"
#include "progression/EnergyManager.h"
#include "progression/Hero.h"
#include "progression/HeroManager.h"
#include "progression/HeroesData.h"
#include "progression/MissionPreselects.h"
#include "progression/NanobotManager.h"
#include "progression/NanobotsData.h"
#include "progression/PlayerLevelManager.h"
#include "progression/PlayerManager.h"
#include "progression/SettingsData.h"
#include "progression/SettingsManager.h"
#include "progression/Wallet.h"
#include "progression/WalletData.h"
#include "progression/WeaponsManager.h"
#include "progression/missions/MissionManager.h"
#include "tests/core/CoreTestWorld.h"
#include "tests/core/GameServices.h"
#include "tests/core/SkeletonTestTypes.h"
#include "tests/support/CapturedLog.h"

#include "engine/content/ComponentRegistry.h"
#include "engine/content/Resources.h"
#include "engine/content/TemplateLoader.h"
#include "engine/di/Binder.h"
#include "engine/loop/FramePhase.h"
#include "engine/loop/MainLoop.h"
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
    // Everything here has to be in place before the first LoadNow: the loaders look up component
    // classes in the registry, and the scene's objects are built against the services bound in the
    // project container.
    ShippedCoreSceneTest()
    {
        tests::GameServices::RegisterComponents(m_Components);
        engine::RegisterTemplateType(m_Resources, m_World.Scenes(), m_Components);
        engine::RegisterContentScenes(m_World.Scenes(), m_Resources, m_Components);
        m_Services.BindInto(m_World.Project());
    }

    // The order of these members matters. The log comes first so that it exists while the others
    // are built and torn down. The reference to the resources needs the services before it. The
    // world comes last and so is destroyed first, shutting its scenes down while the services, the
    // resources and the registry still exist.
    tests::CapturedLog m_Log;
    engine::ComponentRegistry m_Components;
    tests::GameServices m_Services;
    engine::Resources& m_Resources = m_Services.resources;
    tests::CoreTestWorld m_World;
};

TEST_F(ShippedCoreSceneTest, StartsItsCoreManagerAndRootAndLogsEveryScenesStart)
{
    // A value other than the expected 60, so that the check further down proves that the start-up
    // set the rate and did not merely find it.
    m_World.Test().GetWorld().GetTime().SetTargetFrameRate(30);

    // The core scene starts once its account manager has registered a guest and applied the player's data.
    m_World.Test().Loop().AddHook(engine::FramePhase::AfterTimeAdvance, [this] { m_Services.http.Pump(); });
    // Replies are queued in the order the start-up asks for them: first the guest registration,
    // then the player data.
    m_Services.http.QueueReply(200, R"({"id":1,"token":"tok-1","hashedId":"hash-1"})");
    // The amounts here are read again below: 5 soft currency, 4 Vanguard cards, 3 of nanobot1 and
    // 3 normal stars on mission 1. Change them together with their checks. The heroes part is left
    // empty on purpose for the roster checks, which must then be met from the shipped content.
    m_Services.http.QueueReply(200, R"({"id":1,"playerData":{"playerId":"p-1","wallet":{"soft":5,"hard":1},)"
                                    R"("energy":{"amount":30,"next":-1},"player":{"level":0,"levelXp":0},)"
                                    R"("cards":{"cards":{"Vanguard":4}},"nanoBots":{"nanoBots":{"nanobot1":3}},)"
                                    R"("heroes":{"heroes":{}},"missions":{"missionData":{"1":{"normalStars":3,"hardStars":0}}},)"
                                    R"("time":{"time":1735689600}},"sheets":[],)"
                                    R"("configuration":{"variant":"default","timestamp":1735689600}})");
    engine::Scene* core = m_World.Scenes().LoadNow(tests::CoreTestWorld::CoreSceneName);
    ASSERT_NE(core, nullptr);
    // The menu is a bare scene built in code under the menu's name. It is enough to show that the
    // start of a scene other than the core one is logged too.
    m_World.Scenes().Register("zentuMenuScene", [](engine::Scene& scene) { tests::AddSceneRoot(scene); });
    ASSERT_NE(m_World.Scenes().LoadNow("zentuMenuScene"), nullptr);
    // The start-up waits for two replies that are delivered by the frame hook, so it takes several
    // frames. The loop ends at the first frame that finds the line, or after 100 frames. Running
    // out is not reported here but by the check for the same line below.
    for (int frame = 0; frame < 100 && !m_Log.Contains(engine::LogLevel::Log, "Scene initialized 'zentuCoreScene'");
         ++frame)
        m_World.Step();

    EXPECT_FALSE(m_Log.HasProblems()) << "the shipped scene reads without a warning or an error";
    EXPECT_TRUE(m_Log.Messages(engine::LogLevel::Warning).empty());
    // The start-up has replaced the 30 set at the top.
    EXPECT_EQ(m_World.Test().GetWorld().GetTime().TargetFrameRate(), 60);
    EXPECT_TRUE(m_Log.Contains(engine::LogLevel::Log, "Scene initialized 'zentuCoreScene'"));
    EXPECT_TRUE(m_Log.Contains(engine::LogLevel::Log, "Scene initialized 'zentuMenuScene'"));
    // TryResolve gives null for a type that is not bound, so a missing binding shows up as a
    // failed check of its own. Pointers that are read further are asserted first.
    engine::Container* context = m_World.ContextOf(*core);
    ASSERT_NE(context, nullptr);
    EXPECT_NE(context->TryResolve<zentu::CoreManager>(), nullptr) << "the core manager's installer ran";
    EXPECT_NE(context->TryResolve<zentu::ICoreManagerImplementation>(), nullptr) << "the game's hook is bound";
    const auto* localization = context->TryResolve<zentu::LocalizationModule>();
    ASSERT_NE(localization, nullptr) << "the modules are bound";
    EXPECT_TRUE(localization->WasInitialized());
    // A lookup by key that must give the text itself, so it covers the reading of the language
    // table and not just the module's flag.
    EXPECT_EQ(localization->Localize("ID_Ok"), "OK") << "the English texts are read at start";
    const auto* persistence = context->TryResolve<zentu::PersistenceModule>();
    ASSERT_NE(persistence, nullptr);
    EXPECT_TRUE(persistence->WasInitialized());

    const auto* server = context->TryResolve<zentu::ServerModule>();
    ASSERT_NE(server, nullptr);
    EXPECT_TRUE(server->WasInitialized());
    const zentu::ModuleManager* moduleManager = context->TryResolve<zentu::CoreManager>()->moduleManager.Get();
    ASSERT_NE(moduleManager, nullptr);
    // The two entries indexed below must exist. The exact number is left open, so modules can be
    // added between the second and the last without touching this test.
    ASSERT_GE(moduleManager->modules.size(), 2u);
    const auto* logModule = context->TryResolve<zentu::LogModule>();
    ASSERT_NE(logModule, nullptr);
    // Addresses are compared, which also shows that the manager's list and the container hold the
    // same instance.
    EXPECT_EQ(moduleManager->modules[0].Get(), logModule) << "the log module starts first, to keep the start-up";
    EXPECT_EQ(moduleManager->modules[1].Get(), server) << "the server module starts right after it";
    const auto* tracking = context->TryResolve<zentu::GUIEventTrackingModule>();
    ASSERT_NE(tracking, nullptr);
    EXPECT_EQ(moduleManager->modules.back().Get(), tracking) << "click tracking is the last of the modules";
    // This searches the log module's own entries, not the test's captured log. The server module
    // logs the line while it starts, so finding it here proves that the log module was already
    // listening. The text is compared whole, and the captured log is checked for the same line
    // afterwards.
    bool keptServerLine = false;
    for (const auto& entry : logModule->logEntries())
        keptServerLine = keptServerLine || entry->message() == "ServerModule environment: Local (ServerEnviroment)";
    EXPECT_TRUE(keptServerLine) << "the log module keeps what the modules after it log as they start";
    EXPECT_TRUE(m_Log.Contains(engine::LogLevel::Log, "ServerModule environment: Local (ServerEnviroment)"));
    EXPECT_EQ(server->url(), "http://127.0.0.1:8731");
    EXPECT_NE(context->TryResolve<zentu::RequestBuffer>(), nullptr);
    const auto* player = context->TryResolve<zentu::PlayerManager>();
    ASSERT_NE(player, nullptr) << "the account manager is a manager of the core scene";
    const engine::GameObject* managers = core->FindObject("Managers");
    ASSERT_NE(managers, nullptr);
    // Child(0) needs at least one child.
    ASSERT_GT(managers->ChildCount(), 0u);
    // The order of the children under "Managers" in the scene file is what is tested here: moving
    // another manager above this one breaks it.
    EXPECT_EQ(&managers->Child(0), &player->Owner()) << "the account manager walks first: its data lead the download";
    EXPECT_TRUE(player->isAlreadyRegistered());
    ASSERT_NE(context->TryResolve<zentu::Wallet>(), nullptr);
    ASSERT_NE(context->TryResolve<zentu::Wallet>()->data(), nullptr);
    // The 5 is wallet.soft from the second reply, so the reply went through parsing and into the
    // manager's data.
    EXPECT_EQ(context->TryResolve<zentu::Wallet>()->data()->softCurrency(), 5) << "the wallet was filled";
    EXPECT_NE(context->TryResolve<zentu::EnergyManager>(), nullptr);
    EXPECT_NE(context->TryResolve<zentu::PlayerLevelManager>(), nullptr);
    const auto* cards = context->TryResolve<zentu::CardInventory>();
    ASSERT_NE(cards, nullptr);
    ASSERT_NE(cards->data(), nullptr);
    EXPECT_EQ(cards->data()->GetCardAmount("Vanguard"), 4) << "the cards were filled";
    EXPECT_NE(context->TryResolve<zentu::WeaponsManager>(), nullptr);
    EXPECT_NE(context->TryResolve<zentu::ArmorManager>(), nullptr);
    EXPECT_NE(context->TryResolve<zentu::AbilityManager>(), nullptr);
    const auto* nanobots = context->TryResolve<zentu::NanobotManager>();
    ASSERT_NE(nanobots, nullptr);
    ASSERT_NE(nanobots->data(), nullptr);
    // The reply's key "nanobot1" must be matched to the enum value Id1 for its 3 to arrive here.
    EXPECT_EQ(nanobots->data()->GetNanobotCount(zentu::Nanobot::Id1), 3) << "the nanobots were filled";
    auto* heroes = context->TryResolve<zentu::HeroManager>();
    ASSERT_NE(heroes, nullptr);
    // The reply lists no heroes, so all eight come from the shipped content. The number has to
    // follow when a hero with a look is added or removed.
    EXPECT_EQ(heroes->roster().size(), 8u) << "every shipped hero with a look is in the roster";
    ASSERT_NE(heroes->data(), nullptr);
    ASSERT_NE(heroes->GetHero("Vanguard"), nullptr);
    // Only a power above zero is asked for, so rebalancing the item tables does not break the
    // test.
    EXPECT_GT(heroes->GetHero("Vanguard")->power(), 0) << "the heroes' items were built from the shipped tables";
    const auto* settings = context->TryResolve<zentu::SettingsManager>();
    ASSERT_NE(settings, nullptr);
    ASSERT_NE(settings->data(), nullptr);
    // The reply has no settings part, so this volume does not come from the download.
    EXPECT_EQ(settings->data()->sfxVolume(), 1.0f);
    EXPECT_NE(context->TryResolve<zentu::MissionPreselects>(), nullptr);
    const auto* missions = context->TryResolve<zentu::MissionManager>();
    ASSERT_NE(missions, nullptr);
    // Counted from the shipped content, like the roster: a mission added or removed changes it.
    EXPECT_EQ(missions->missions().size(), 24u) << "every shipped mission";
    ASSERT_NE(missions->GetMission(2), nullptr);
    // Mission 1 came with normalStars 3, and that is what opens mission 2 on normal.
    EXPECT_TRUE(missions->GetMission(2)->unlockedNormal()) << "the downloaded stars of mission 1 were read";
    EXPECT_FALSE(missions->missions().front()->normalRewards().empty()) << "the reward sets were read";
}

} // namespace
