/*
 * Drives the scene manager through loads, unloads, moves between scenes and lookups, advancing one
 * frame per Step and checking the state in between. The fixture registers a three-step "Level" and
 * a one-step "Menu", whose builders put a Probe on each object. Probes write to a shared journal
 * and the listener keeps its own event list, so tests can compare both with exact sequences.
 */
#include "engine/object/Component.h"
#include "engine/object/GameObject.h"
#include "engine/object/Handle.h"
#include "engine/object/Scene.h"
#include "engine/object/SceneManager.h"
#include "engine/object/SceneOperation.h"

#include "tests/support/CapturedLog.h"
#include "tests/support/TestScene.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

// Notes when its callbacks run, to show that nothing runs while a scene is still being built.
class Probe final : public engine::Component
{
    ENGINE_TYPE(Probe)

public:
    // The journal is borrowed, not copied, and must outlive the probe, because even OnDestroyed
    // writes to it.
    explicit Probe(std::vector<std::string>& journal)
        : m_Journal(&journal)
    {
    }
    void OnCreated() override { m_Journal->push_back(Owner().Name() + ".Created"); }
    void OnEnabled() override { m_Journal->push_back(Owner().Name() + ".Enabled"); }
    void OnDisabled() override { m_Journal->push_back(Owner().Name() + ".Disabled"); }
    void OnDestroyed() override { m_Journal->push_back(Owner().Name() + ".Destroyed"); }

private:
    std::vector<std::string>* m_Journal;
};

class RecordingListener final : public engine::ISceneListener
{
public:
    // Looks at the first root at the very moment of the event. If it were already active, the
    // entry would read "built Level (active!)" and the exact comparison in the load test would
    // fail. The count check keeps Root(0) from being asked of an empty scene.
    void OnSceneBuilt(engine::Scene& scene) override
    {
        const bool anyActive = scene.RootCount() > 0 && scene.Root(0).ActiveInHierarchy();
        events.push_back("built " + scene.Name() + (anyActive ? " (active!)" : ""));
    }
    void OnSceneLoaded(engine::Scene& scene) override { events.push_back("loaded " + scene.Name()); }
    void OnSceneUnloaded(engine::Scene& scene) override { events.push_back("unloaded " + scene.Name()); }

    std::vector<std::string> events;
};

class SceneTest : public ::testing::Test
{
protected:
    SceneTest()
    {
        Scenes().AddListener(m_Listener);
        // Three build steps, one per frame, then one more frame to finish the load.
        std::vector<engine::SceneBuildStep> steps;
        // The steps run in later frames, so each lambda copies the name pointer; it stays valid
        // because it points at a string literal.
        for (const char* name : {"Wave1", "Wave2", "Wave3"})
            steps.push_back(
                [this, name](engine::Scene& scene) { scene.CreateObject(name).AddComponent<Probe>(m_Journal); });
        Scenes().Register("Level", std::move(steps));
        Scenes().Register(
            "Menu", [this](engine::Scene& scene) { scene.CreateObject("Button").AddComponent<Probe>(m_Journal); });
    }
    ~SceneTest() override { Scenes().RemoveListener(m_Listener); }

    engine::SceneManager& Scenes() { return m_Test.GetWorld().Scenes(); }

    // Member order matters: m_Test comes last, so it is destroyed first, while the journal its
    // probes write to still exists.
    std::vector<std::string> m_Journal;
    RecordingListener m_Listener;
    tests::TestScene m_Test{"Core"};
};

std::vector<std::string> NamesOf(const std::vector<engine::Scene*>& scenes)
{
    std::vector<std::string> names;
    for (const engine::Scene* scene : scenes)
        names.push_back(scene->Name());
    return names;
}

TEST_F(SceneTest, AdditiveLoadReportsRisingProgressAndRunsCallbacksOnlyOnceLoaded)
{
    const auto operation = Scenes().LoadAsync("Level");
    std::vector<float> progress{operation->Progress()};
    int completions = 0;
    operation->OnCompleted([&completions](const engine::SceneOperation&) { ++completions; });

    while (!operation->IsDone())
    {
        EXPECT_FALSE(Scenes().IsLoaded("Level"));
        EXPECT_TRUE(m_Journal.empty()) << "a callback ran while the scene was still being built";
        m_Test.Step();
        progress.push_back(operation->Progress());
        // Ends a load that never completes instead of looping forever. A normal run gathers five
        // values: the initial one and one for each of four frames.
        ASSERT_LT(progress.size(), 10u) << "the load never finished";
    }

    // Three build steps and the finishing frame make four equal parts, so each frame adds 0.25.
    // Quarters are exact in a float, which is why plain equality works here.
    EXPECT_EQ(progress, (std::vector<float>{0.0f, 0.25f, 0.5f, 0.75f, 1.0f}));
    EXPECT_TRUE(operation->Succeeded());
    EXPECT_EQ(completions, 1);
    ASSERT_NE(operation->GetScene(), nullptr);
    EXPECT_EQ(operation->GetScene()->Name(), "Level");
    EXPECT_EQ(NamesOf(Scenes().LoadedScenes()), (std::vector<std::string>{"Core", "Level"}));
    // Both rounds run in the finishing frame, and every object gets Created before the first one
    // gets Enabled. An OnEnabled can therefore count on the whole scene having been created.
    EXPECT_EQ(m_Journal, (std::vector<std::string>{"Wave1.Created", "Wave2.Created", "Wave3.Created", "Wave1.Enabled",
                                                   "Wave2.Enabled", "Wave3.Enabled"}));
    EXPECT_EQ(m_Listener.events, (std::vector<std::string>{"built Level", "loaded Level"}));
}

TEST_F(SceneTest, UnknownSceneNameFailsCleanly)
{
    tests::CapturedLog log;
    const auto operation = Scenes().LoadAsync("NoSuchLevel");

    // The failure is known at once: the operation comes back already done, before any frame has
    // run.
    EXPECT_TRUE(operation->IsDone());
    EXPECT_FALSE(operation->Succeeded());
    EXPECT_NE(operation->Error().find("NoSuchLevel"), std::string::npos);
    EXPECT_TRUE(log.ContainsError("NoSuchLevel"));
    EXPECT_EQ(Scenes().LoadNow("NoSuchLevel"), nullptr);
    // A further frame shows that the failed requests left nothing queued that would add a scene
    // later.
    m_Test.Step();
    EXPECT_EQ(NamesOf(Scenes().LoadedScenes()), (std::vector<std::string>{"Core"}));
}

TEST_F(SceneTest, AFailingBuildStepLeavesNoHalfLoadedScene)
{
    tests::CapturedLog log;
    Scenes().Register("Broken", {[](engine::Scene& scene) { scene.CreateObject("Part"); },
                                 [](engine::Scene&) { throw std::runtime_error("missing template"); }});
    const auto operation = Scenes().LoadAsync("Broken");
    // With one build step per frame, Part is created in the first frame and the second one throws.
    // The exception must not escape Step; it ends up in the log and as a failed operation.
    m_Test.Step(3);

    EXPECT_TRUE(operation->IsDone());
    EXPECT_FALSE(operation->Succeeded());
    EXPECT_FALSE(Scenes().IsLoaded("Broken"));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Exception, "missing template"));
}

TEST_F(SceneTest, UnloadDestroysTheScenesObjectsButKeepsPersistentOnes)
{
    engine::Scene* menu = Scenes().LoadNow("Menu");
    ASSERT_NE(menu, nullptr);
    engine::GameObject& timers = menu->CreateObject("Timers");
    timers.AddComponent<Probe>(m_Journal);
    // Timers starts as a root of Menu and would go down with it; this call moves it to the
    // persistent scene.
    ASSERT_TRUE(Scenes().KeepAcrossUnloads(timers));
    // Handles rather than references, because the button is gone after the Step and a handle can
    // still be asked about it.
    engine::Handle<engine::GameObject> button(menu->Root(0));
    engine::Handle<engine::GameObject> kept(timers);
    // Drops the entries from loading Menu and adding Timers, so what is compared below comes from
    // the unload alone.
    m_Journal.clear();
    m_Listener.events.clear();

    const auto operation = Scenes().UnloadAsync("Menu");
    EXPECT_EQ(Scenes().UnloadAsync("Menu"), operation) << "a second request joins the first";
    EXPECT_TRUE(Scenes().IsLoaded("Menu")) << "still there until the end of the frame";
    m_Test.Step();

    EXPECT_TRUE(operation->Succeeded());
    EXPECT_FALSE(Scenes().IsLoaded("Menu"));
    EXPECT_TRUE(button.IsDestroyed());
    ASSERT_TRUE(kept.Get() != nullptr);
    EXPECT_TRUE(kept->ActiveInHierarchy());
    EXPECT_TRUE(kept->GetScene()->IsPersistent());
    // Button is disabled before it is destroyed, and Timers leaves no entry at all.
    EXPECT_EQ(m_Journal, (std::vector<std::string>{"Button.Disabled", "Button.Destroyed"}));
    EXPECT_EQ(m_Listener.events, (std::vector<std::string>{"unloaded Menu"}));
}

TEST_F(SceneTest, UnloadOfWhatIsNotLoadedIsRefused)
{
    tests::CapturedLog log;
    // A refusal is still an operation that can be queried, not a null result. The persistent scene
    // is refused even though it exists.
    EXPECT_FALSE(Scenes().UnloadAsync("Menu")->Succeeded());
    EXPECT_FALSE(Scenes().UnloadAsync(Scenes().PersistentScene())->Succeeded());
    EXPECT_TRUE(log.ContainsWarning("Menu"));
}

TEST_F(SceneTest, ActiveSceneFallsBackToTheFirstLoadedWhenItUnloads)
{
    engine::Scene* menu = Scenes().LoadNow("Menu");
    // Menu has to be the active scene first, or its unload would leave nothing to fall back from.
    ASSERT_TRUE(Scenes().SetActiveScene(*menu));
    EXPECT_EQ(Scenes().ActiveScene(), menu);

    Scenes().UnloadAsync(*menu);
    m_Test.Step();
    ASSERT_NE(Scenes().ActiveScene(), nullptr);
    EXPECT_EQ(Scenes().ActiveScene()->Name(), "Core");
}

TEST_F(SceneTest, ReparentingIntoAnotherSceneMovesTheObjectAndKeepsItUpdating)
{
    class Counter final : public engine::Component
    {
    public:
        explicit Counter(int& updates)
            : m_Updates(&updates)
        {
        }
        void OnUpdate(float) override { ++*m_Updates; }

    private:
        int* m_Updates;
    };
    engine::Scene* menu = Scenes().LoadNow("Menu");
    engine::GameObject& rifle = m_Test.Spawn("Rifle");
    int updates = 0;
    rifle.AddComponent<Counter>(updates);
    engine::Handle<engine::GameObject> rifleHandle(rifle);
    m_Test.Step();

    // Setting a parent from another scene carries the rifle into that scene. It was the only root
    // of Core, whose root count therefore drops to zero.
    ASSERT_TRUE(rifle.GetTransform().SetParent(&menu->Root(0).GetTransform()));
    EXPECT_EQ(rifle.GetScene(), menu);
    EXPECT_EQ(m_Test.GetScene().RootCount(), 0u);
    m_Test.Step();
    // One update in Core before the move and one in Menu after it; a lost or doubled registration
    // would give 1 or 3.
    EXPECT_EQ(updates, 2);

    Scenes().UnloadAsync(*menu);
    m_Test.Step();
    EXPECT_EQ(updates, 3) << "updated in the frame of the unload request";
    EXPECT_TRUE(rifleHandle.IsDestroyed()) << "it went with the scene it had moved to";
}

TEST_F(SceneTest, RootsKeepTheirOrderAndSiblingIndexMovesThem)
{
    engine::Scene& scene = m_Test.GetScene();
    engine::GameObject& a = scene.CreateObject("A");
    scene.CreateObject("B");
    engine::GameObject& c = scene.CreateObject("C");
    // From A, B, C this gives C, A, B, and moving A last then gives C, B, A.
    c.GetTransform().SetAsFirstSibling();
    a.GetTransform().SetAsLastSibling();

    std::vector<std::string> names;
    for (engine::GameObject* root : scene.Roots())
        names.push_back(root->Name());
    EXPECT_EQ(names, (std::vector<std::string>{"C", "B", "A"}));
    EXPECT_EQ(scene.FindObject("B"), &scene.Root(1));
    EXPECT_EQ(scene.ObjectCount(), 3u);
}

TEST_F(SceneTest, HiddenObjectsAndWhatIsBelowThemAreLeftOutOfSceneQueries)
{
    engine::Scene& scene = m_Test.GetScene();
    engine::GameObject& camera = scene.CreateObject("GlowCamera");
    // Shares its name with the visible object created below and comes before it in walk order, so
    // the lookup result shows whether the hidden branch was skipped.
    camera.CreateChild("Target").AddComponent<Probe>(m_Journal);
    camera.SetHidden(true);
    engine::GameObject& shown = scene.CreateObject("Target");
    Probe& shownProbe = shown.AddComponent<Probe>(m_Journal);

    EXPECT_EQ(scene.FindObject("GlowCamera"), nullptr);
    EXPECT_EQ(scene.FindObject("Target"), &shown) << "the hidden camera's child comes first in walk order";
    std::vector<Probe*> probes;
    scene.FindComponents(probes);
    EXPECT_EQ(probes, (std::vector<Probe*>{&shownProbe}));

    // Takes effect without a Step: the camera's child is now found first and both probes are
    // listed.
    camera.SetHidden(false);
    EXPECT_EQ(scene.FindObject("Target"), &camera.Child(0));
    probes.clear();
    scene.FindComponents(probes);
    EXPECT_EQ(probes.size(), 2u);
}

} // namespace
