/*
 * Checks two cases of damage and teardown in local storage: a second unreadable record must leave
 * the text kept from the first one alone, and a data object destroyed by its own subscriber must
 * stop telling the others. The first runs the persistence module in a core scene over a store in
 * memory; the second needs no scene.
 */
#include "core/DataAccessObject.h"
#include "core/PersistenceModule.h"
#include "tests/core/CoreTestWorld.h"
#include "tests/core/PersistenceTestTypes.h"
#include "tests/core/SkeletonTestTypes.h"
#include "tests/support/CapturedLog.h"

#include "engine/di/Binder.h"
#include "engine/platform/MemoryPreferences.h"
#include "engine/scene/SceneManager.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{

using tests::persistence::SettingsRawData;
using tests::persistence::WalletData;
using tests::persistence::WalletDataRaw;

// The persistence module of a core scene over a store in memory.
class DamagedRecordTest : public ::testing::Test
{
protected:
    // The store is bound before the scene loads so that the module can be given it. A missing
    // scene or context leaves m_Module null, which the test asserts on first.
    DamagedRecordTest()
    {
        m_World.Project().Bind<engine::IPreferences>().ToInstance(m_Store);
        tests::LoadCoreScene(m_World, [](tests::CoreSceneParts& core) {
            auto& module = core.modules->CreateChild("PersistenceModule").AddComponent<zentu::PersistenceModule>();
            core.moduleManager->modules.emplace_back(module);
        });
        engine::Scene* coreScene = m_World.Scenes().Find(tests::CoreTestWorld::CoreSceneName);
        engine::Container* context = coreScene != nullptr ? m_World.ContextOf(*coreScene) : nullptr;
        m_Module = context != nullptr ? context->TryResolve<zentu::PersistenceModule>() : nullptr;
    }

    tests::CapturedLog m_Log;
    engine::MemoryPreferences m_Store;
    // Declared after the store it is bound to, and so destroyed before it.
    tests::CoreTestWorld m_World;
    zentu::PersistenceModule* m_Module = nullptr;
};

TEST_F(DamagedRecordTest, ASecondUnreadableRecordDoesNotOverwriteTheTextKeptAsideBefore)
{
    ASSERT_NE(m_Module, nullptr);
    m_Store.SetString("SettingsRawData", "first damaged text");
    (void)m_Module->Load<SettingsRawData>();
    ASSERT_EQ(m_Store.GetString("SettingsRawData.unreadable"), "first damaged text");

    // A good record is saved in between, so the second damage is a new event and not the first
    // text met again.
    ASSERT_TRUE(m_Module->Save(SettingsRawData()));
    m_Store.SetString("SettingsRawData", "second damaged text");
    (void)m_Module->Load<SettingsRawData>();

    EXPECT_EQ(m_Store.GetString("SettingsRawData.unreadable"), "first damaged text")
        << "the text kept aside from the first damage is lost";
}

TEST(DataAccessObjectTeardownTest, ASubscriberThatDestroysTheObjectEndsTheAnnouncement)
{
    auto wallet = std::make_unique<WalletData>();
    int toldAfterDestruction = 0;
    // Destroys the object in the middle of its own announcement. Both handles are still held then,
    // so they are released after the object is gone.
    const engine::Subscription first = wallet->Subscribe([&](const WalletData&) { wallet.reset(); });
    // Counts only calls made once the pointer is empty; a call before the destruction would be
    // legitimate.
    const engine::Subscription second = wallet->Subscribe([&](const WalletData&) {
        if (wallet == nullptr)
            ++toldAfterDestruction;
    });

    wallet->Load(std::make_shared<WalletDataRaw>());

    EXPECT_EQ(toldAfterDestruction, 0) << "a later subscriber was handed a reference to the destroyed object";
}

} // namespace
