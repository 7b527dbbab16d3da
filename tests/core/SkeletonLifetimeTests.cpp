/*
 * Checks what happens to scene-owned services, managers and modules at the edges of their lives:
 * unloading, failed injection, an object that never became active, and a start cut short. The test
 * types write a line to the world's journal at each callback, and the tests judge by which lines
 * are there and in what order. Most tests load a core scene, then a menu scene with the type under
 * test, and step frames so that starts, ticks and unloads can happen. The log capture tells
 * whether a failure was reported.
 */
#include "core/BaseModule.h"
#include "core/GameManager.h"
#include "core/ModuleManager.h"
#include "tests/core/CoreTestWorld.h"
#include "tests/core/SkeletonTestTypes.h"
#include "tests/support/CapturedLog.h"

#include "engine/async/Awaitables.h"
#include "engine/di/Binder.h"
#include "engine/di/Injector.h"
#include "engine/di/Installer.h"
#include "engine/object/GameObject.h"
#include "engine/object/SceneManager.h"
#include "engine/object/SceneOperation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace
{

using Lines = std::vector<std::string>;

constexpr const char* MenuScene = "zentuMenuScene";

// A plain service the scene's context makes and owns, as a pool of the scene would be.
class Ledger final
{
public:
    // Keeps only a pointer, so the journal has to outlive the ledger; the destructor still writes
    // to it.
    explicit Ledger(tests::Journal& journal)
        : m_Journal(&journal)
    {
    }
    ~Ledger() { m_Journal->Add("Ledger.Destroyed"); }
    // A copy would write a second "Ledger.Destroyed" line when it went and blur the order the test
    // reads.
    Ledger(const Ledger&) = delete;
    Ledger& operator=(const Ledger&) = delete;

private:
    tests::Journal* m_Journal;
};

class LedgerInstaller final : public engine::Installer
{
    ENGINE_TYPE(LedgerInstaller)

public:
    void InstallBindings(engine::Container& container) override
    {
        // Journal& is the constructor argument the container resolves when it makes the one Ledger
        // of this scene.
        container.Bind<Ledger>().AsSingle<tests::Journal&>();
    }
};

// Hands its instances back to the ledger when it goes, as a pooled object's owner would.
class LedgerUser final : public engine::Component
{
    ENGINE_TYPE(LedgerUser)

public:
    void InjectDependencies(engine::Injector& injector) override
    {
        engine::Component::InjectDependencies(injector);
        injector.Call(*this, &LedgerUser::Construct);
    }
    // Relies on Construct having run, since that is where m_Journal is set.
    void OnDestroyed() override { m_Journal->Add("LedgerUser.OnDestroyed"); }

private:
    void Construct(Ledger& ledger, tests::Journal& journal)
    {
        m_Ledger = &ledger;
        m_Journal = &journal;
    }

    Ledger* m_Ledger = nullptr;
    tests::Journal* m_Journal = nullptr;
};

// Nothing binds it: whatever asks for it fails its injection.
class NeverBound final
{
};

// A manager whose own collaborator cannot be found; its base part registers it with the scene first.
class ManagerMissingACollaborator final : public zentu::GameManager
{
    ENGINE_TYPE(ManagerMissingACollaborator)

public:
    tests::Journal* journal = nullptr; // handed over by the test, as the manager's own part never gets one

    // The base part goes first so that the manager is already registered with its scene when the
    // second call fails. In the other order the scene would never know the manager, and the test
    // would prove nothing.
    void InjectDependencies(engine::Injector& injector) override
    {
        zentu::GameManager::InjectDependencies(injector);
        injector.Call(*this, &ManagerMissingACollaborator::Construct);
    }
    [[nodiscard]] engine::Task<void> Init() override
    {
        journal->Add("Broken.Init");
        return engine::CompletedTask();
    }
    void DoUpdate() override { journal->Add("Broken.DoUpdate"); }

private:
    // Never entered, because its argument cannot be resolved.
    void Construct(NeverBound& missing) { m_Missing = &missing; }

    NeverBound* m_Missing = nullptr;
};

// The same for a module: its base part gets the Core, its own part fails.
class ModuleMissingACollaborator final : public zentu::BaseModule
{
    ENGINE_TYPE(ModuleMissingACollaborator)

public:
    tests::Journal* journal = nullptr; // handed over by the test, as the module's own part never gets one

    void InjectDependencies(engine::Injector& injector) override
    {
        zentu::BaseModule::InjectDependencies(injector);
        injector.Call(*this, &ModuleMissingACollaborator::Construct);
    }
    // The line is written before the base's Init, so an attempt to start the module shows even if
    // the base part then fails.
    void Init(zentu::ModuleManager& moduleManager) override
    {
        journal->Add("BrokenModule.Init");
        zentu::BaseModule::Init(moduleManager);
    }
    void DoUpdate() override { journal->Add("BrokenModule.DoUpdate"); }

private:
    void Construct(NeverBound& missing) { m_Missing = &missing; }

    NeverBound* m_Missing = nullptr;
};

// A manager whose start waits over frames, as one that waits for the server does.
class SlowManager final : public zentu::GameManager
{
    ENGINE_TYPE(SlowManager)

public:
    tests::Journal* journal = nullptr;

    // The code after the wait reads a member, so resuming it once the manager is destroyed would
    // touch a dead object. The journal line makes such a resume visible.
    [[nodiscard]] engine::Task<void> Init() override
    {
        co_await engine::Frames(5);
        journal->Add("Slow.Resumed");
    }
};

class SkeletonLifetimeTest : public ::testing::Test
{
protected:
    tests::Journal& Journal() { return m_World.GetJournal(); }

    // The fill callback runs inside this call, while the scene is being built, so it may capture
    // the test's locals by reference. The returned parts point into the scene and are good only
    // while it stays loaded.
    tests::CoreSceneParts LoadCore(const std::function<void(tests::CoreSceneParts&)>& fill)
    {
        return tests::LoadCoreScene(m_World, fill);
    }
    engine::Scene& LoadScene(const std::string& name, const std::function<void(engine::Scene&)>& fill)
    {
        return tests::LoadSceneWithRoot(m_World, name, fill);
    }
    // Counts lines equal to the whole text, not lines that contain it.
    [[nodiscard]] int Count(const std::string& line)
    {
        return static_cast<int>(std::ranges::count(m_World.GetJournal().lines, line));
    }

    tests::CapturedLog m_Log;
    tests::CoreTestWorld m_World;
};

TEST_F(SkeletonLifetimeTest, AnUnloadingSceneKeepsWhatItsContextMadeUntilEveryComponentOfTheSceneHasGone)
{
    LoadCore([](tests::CoreSceneParts&) {});
    LoadScene(MenuScene, [](engine::Scene& scene) {
        engine::GameObject& pool = scene.CreateObject("Pool");
        pool.AddComponent<LedgerInstaller>();
        pool.AddComponent<LedgerUser>();
    });
    m_World.Step(2);
    // Drops what loading wrote, so the journal holds only lines from the unload onwards.
    Journal().lines.clear();

    const auto unload = m_World.Scenes().UnloadAsync(MenuScene);
    m_World.Step(2);
    ASSERT_TRUE(unload->IsDone());

    const Lines& written = Journal().lines;
    const auto userGone = std::ranges::find(written, "LedgerUser.OnDestroyed");
    const auto ledgerGone = std::ranges::find(written, "Ledger.Destroyed");
    // Both lines must exist before their positions are compared: find gives end() for a missing
    // line, and a missing Ledger.Destroyed would then count as coming after the user's line.
    ASSERT_NE(userGone, written.end());
    ASSERT_NE(ledgerGone, written.end());
    EXPECT_LT(userGone, ledgerGone) << "the scene's own services were destroyed while a component of the scene that "
                                       "holds them was still to get its last callback";
}

TEST_F(SkeletonLifetimeTest, AManagerOrModuleWhoseInjectionFailedIsNeitherStartedNorTicked)
{
    LoadCore([&](tests::CoreSceneParts& core) {
        // Built by hand because CoreSceneParts::AddModule also sets installJournal, which this
        // type does not have. The module must go into the module manager's list as well as under
        // the object.
        auto& module = core.modules->CreateChild("BrokenModule").AddComponent<ModuleMissingACollaborator>();
        module.journal = &Journal();
        core.moduleManager->modules.emplace_back(module);
    });
    LoadScene(MenuScene, [&](engine::Scene& scene) {
        scene.CreateObject("Managers").CreateChild("Broken").AddComponent<ManagerMissingACollaborator>().journal =
            &Journal();
    });
    m_World.Step(3);

    EXPECT_TRUE(m_Log.HasProblems()) << "both injections fail and are reported";
    // Both counts must be zero for the sum to be zero, so one check covers starting and ticking.
    EXPECT_EQ(Count("BrokenModule.Init") + Count("BrokenModule.DoUpdate"), 0)
        << "a module without its collaborators was started and ticked";
    EXPECT_EQ(Count("Broken.Init") + Count("Broken.DoUpdate"), 0)
        << "a manager without its collaborators was started and ticked";
}

TEST_F(SkeletonLifetimeTest, ACoreManagerThatNeverCameAliveLeavesNoQuitHandlerBehind)
{
    // Switched off while the scene is still being built, so the core manager is injected but never
    // becomes active.
    LoadCore([](tests::CoreSceneParts& core) { core.coreManager->Owner().SetActive(false); });
    // Without this precondition the final check would also pass for a manager that had never
    // subscribed.
    ASSERT_TRUE(m_World.Application().OnQuitting().HasListeners()) << "injected, so it listens for the quit";

    const auto unload = m_World.Scenes().UnloadAsync(tests::CoreTestWorld::CoreSceneName);
    m_World.Step(2);
    ASSERT_TRUE(unload->IsDone());

    EXPECT_FALSE(m_World.Application().OnQuitting().HasListeners())
        << "the quit would call into a destroyed core manager";
}

TEST_F(SkeletonLifetimeTest, AManagerStillStartingWhenItsSceneUnloadsNeverResumesAndNothingIsReported)
{
    LoadCore([](tests::CoreSceneParts&) {});
    LoadScene(MenuScene, [&](engine::Scene& scene) {
        scene.CreateObject("Managers").CreateChild("Slow").AddComponent<SlowManager>().journal = &Journal();
    });
    m_World.Step();

    const auto unload = m_World.Scenes().UnloadAsync(MenuScene);
    // Eight frames exceed the five that the start waits for, so a wait that survived the unload
    // would have resumed by now.
    m_World.Step(8);

    ASSERT_TRUE(unload->IsDone());
    EXPECT_EQ(Count("Slow.Resumed"), 0) << "the manager's start resumed after the manager had gone";
    EXPECT_FALSE(m_Log.HasProblems()) << "an unload during a manager's start is not a failure";
}

} // namespace
