/*
 * Exercises pooled controllers and their views through a real scene container. Loading the "Menu"
 * scene runs an installer that binds the journal, the view maker, the controller, the factory and
 * a pool of four named "Cards"; the tests then create objects through that container. Every
 * controller takes a number when it is constructed and writes its Initialise and OnDestroy calls
 * to one shared journal. Comparing the whole journal checks the order of calls as well as their
 * number.
 */
#include "gui/brindlecove/Controller.h"
#include "gui/brindlecove/DiContainerExtensions.h"
#include "gui/brindlecove/Pool.h"
#include "gui/brindlecove/PoolController.h"
#include "gui/brindlecove/View.h"

#include "engine/di/Binder.h"
#include "engine/di/Container.h"
#include "engine/di/SceneContexts.h"
#include "engine/object/GameObject.h"
#include "engine/object/Scene.h"

#include "tests/engine/di/FunctionInstaller.h"
#include "tests/support/TestScene.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{

using zentu::Brindlecove::Controller;
using zentu::Brindlecove::DiContainerExtensions;
using zentu::Brindlecove::Pool;
using zentu::Brindlecove::PoolController;

class CardView final : public zentu::Brindlecove::View
{
    ENGINE_TYPE(CardView)
};

// Makes a new view object in the scene for every controller that asks for one.
struct ViewMaker
{
    engine::Scene* scene;
    int made = 0;

    CardView& Make()
    {
        ++made;
        return scene->CreateObject("CardView " + std::to_string(made)).AddComponent<CardView>();
    }
};

// Writes what happens to it, with its number, into the shared journal.
class CardController final : public PoolController<CardView>
{
public:
    // The base class injects its own dependencies first, then Construct is called with the journal
    // resolved from the container. Initialise and OnDestroy write through that pointer, so neither
    // may run before injection.
    void InjectDependencies(engine::Injector& injector)
    {
        PoolController<CardView>::InjectDependencies(injector);
        injector.Call(*this, &CardController::Construct);
    }

    void Initialise() override { m_Journal->push_back("Initialise " + std::to_string(m_Number)); }
    void OnDestroy() override { m_Journal->push_back("OnDestroy " + std::to_string(m_Number)); }

    [[nodiscard]] int Number() const { return m_Number; }

private:
    void Construct(std::vector<std::string>& journal)
    {
        m_Journal = &journal;
        // Numbers start at 1 and follow construction order, so the journal tells which controller
        // each entry belongs to.
        m_Number = ++made;
    }

    std::vector<std::string>* m_Journal = nullptr;
    int m_Number = 0;

public:
    // Static, so it outlives a single test; the fixture sets it back to 0 to have the numbers
    // start at 1 each time.
    static inline int made = 0;
};

class BrindlecoveTest : public ::testing::Test
{
protected:
    BrindlecoveTest()
    {
        CardController::made = 0;
        // Register only stores the installer callback's setup; the bindings are made when LoadNow
        // loads the scene. That is why m_Maker.scene is usable in a test body, even for a direct
        // call to Make.
        Scenes().Register("Menu", [this](engine::Scene& scene) {
            scene.CreateObject("Installers").AddComponent<tests::FunctionInstaller>(
                [this, &scene](engine::Container& container) {
                    m_Maker.scene = &scene;
                    container.Bind<std::vector<std::string>>().ToInstance(m_Journal);
                    container.Bind<ViewMaker>().ToInstance(m_Maker);
                    container.Bind<CardView>().FromGetter<ViewMaker>(&ViewMaker::Make);
                    container.Bind<CardController>().AsTransient();
                    container.Bind<Controller<>::TransientFactory>().AsSingle();
                    DiContainerExtensions::BindPool<CardController>(container, "Cards", 4);
                });
        });
        m_Menu = Scenes().LoadNow("Menu");
    }
    // Shutdown runs in the destructor's body, while the journal and the maker still exist. Members
    // go in reverse order of declaration, so without it both would be gone before m_Test tears
    // down the scene whose container refers to them.
    ~BrindlecoveTest() override { m_Test.GetWorld().Shutdown(); }

    engine::SceneManager& Scenes() { return m_Test.GetWorld().Scenes(); }
    engine::Container& Context() { return *m_Test.GetRuntime().Contexts()->ContextOf(*m_Menu); }

    std::unique_ptr<Pool<CardController>> InitializedPool()
    {
        // Create only makes the pool, and Initialize fills it. Filling writes one OnDestroy per
        // item, so the journal is cleared to let tests see only what they cause themselves.
        auto pool = Context().Create<Pool<CardController>>();
        pool->Initialize();
        m_Journal.clear();
        return pool;
    }

    tests::TestScene m_Test{"Boot", engine::RuntimeOptions{.coreSceneName = "zentuCoreScene"}};
    std::vector<std::string> m_Journal;
    ViewMaker m_Maker{};
    engine::Scene* m_Menu = nullptr;
};

// The pool stays empty until Initialize. Each new item is then put to rest through OnDestroy
// without an Initialise before it, so a controller's OnDestroy must cope with never having been
// initialised.
TEST_F(BrindlecoveTest, PoolMakesItsItemsAtRestUnderAnObjectOfItsNameAndSize)
{
    auto pool = Context().Create<Pool<CardController>>();
    ASSERT_NE(pool, nullptr);
    EXPECT_EQ(pool->Count(), 0U);
    pool->Initialize();

    ASSERT_EQ(pool->Count(), 4U);
    ASSERT_NE(pool->PoolObject(), nullptr);
    EXPECT_EQ(pool->PoolObject()->Name(), "Cards");
    EXPECT_EQ(pool->PoolObject()->GetScene(), m_Menu);
    int expected = 1;
    for (CardController& item : *pool)
    {
        EXPECT_EQ(item.Number(), expected++);
        EXPECT_EQ(item.Transform()->Parent(), &pool->PoolObject()->GetTransform());
    }
    EXPECT_EQ(m_Journal, (std::vector<std::string>{"OnDestroy 1", "OnDestroy 2", "OnDestroy 3", "OnDestroy 4"}));
}

// Six requests to a pool of four: items 1 to 4 are free and are only initialised, then the fifth
// and sixth requests take back 1 and 2. A recycled item gets OnDestroy before its new Initialise,
// so whoever still holds it shares it with the new user.
TEST_F(BrindlecoveTest, CreateHandsOutFreeItemsThenRecyclesTheOldestInUse)
{
    auto pool = InitializedPool();
    std::vector<int> handedOut;
    for (int i = 0; i < 6; ++i)
        handedOut.push_back(pool->Create()->Number());

    EXPECT_EQ(handedOut, (std::vector<int>{1, 2, 3, 4, 1, 2}));
    EXPECT_EQ(m_Journal, (std::vector<std::string>{"Initialise 1", "Initialise 2", "Initialise 3", "Initialise 4",
                                                   "OnDestroy 1", "Initialise 1", "OnDestroy 2", "Initialise 2"}));
}

TEST_F(BrindlecoveTest, DisposeEndsEveryItemAndThePoolObjectOnce)
{
    auto pool = InitializedPool();
    // Only item 1 is in use when the pool is disposed of, yet all four must get OnDestroy, so
    // items at rest are ended too. The second Dispose must add nothing to the journal.
    pool->Create();
    m_Journal.clear();
    // A handle rather than a raw pointer, so that the test can ask after the frame whether the
    // object is gone.
    engine::Handle<engine::GameObject> holder(pool->PoolObject());

    pool->Dispose();
    pool->Dispose();
    m_Test.Step();

    EXPECT_EQ(m_Journal, (std::vector<std::string>{"OnDestroy 1", "OnDestroy 2", "OnDestroy 3", "OnDestroy 4"}));
    EXPECT_EQ(holder.Get(), nullptr);
    EXPECT_EQ(pool->Count(), 0U);
    EXPECT_EQ(pool->Create(), nullptr);
}

// The settings given to BindPool cannot be resolved from the container itself, and each Create
// yields a separate pool.
TEST_F(BrindlecoveTest, BindPoolSettingsReachOnlyThePool)
{
    EXPECT_EQ(Context().TryResolve<zentu::Brindlecove::PoolSettings>(), nullptr);
    const auto first = Context().Create<Pool<CardController>>();
    const auto second = Context().Create<Pool<CardController>>();
    EXPECT_NE(first.get(), second.get());
}

TEST_F(BrindlecoveTest, TransientFactoryMakesANewControllerPerCallAndNoneWithoutABinding)
{
    auto& factory = Context().Resolve<Controller<>::TransientFactory>();
    std::unique_ptr<Controller<>> first = factory.Create<CardController>();
    std::unique_ptr<Controller<>> second = factory.Create<CardController>();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first.get(), second.get());
    EXPECT_EQ(m_Maker.made, 2);
    EXPECT_NE(static_cast<CardController&>(*first).View(), static_cast<CardController&>(*second).View());

    // A complete controller that is never bound, so the null result comes from the lack of a
    // binding and not from the type being abstract.
    class Unbound final : public Controller<>
    {
        void Initialise() override {}
        void OnDestroy() override {}
    };
    EXPECT_EQ(factory.Create<Unbound>(), nullptr);
}

// The handler runs while View still returns the view and its object is already marked for
// destruction, so listeners can read the view one last time. After the frame the object is gone
// and View returns null. The journal also shows that Create alone does not call Initialise.
TEST_F(BrindlecoveTest, ControllerDisposeEndsItselfThenItsViewThenTellsItsListeners)
{
    auto controller = Context().Create<CardController>();
    ASSERT_NE(controller, nullptr);
    engine::Handle<engine::GameObject> view(&controller->View()->Owner());
    controller->Initialize();
    std::vector<std::string> heard;
    auto kept = controller->Disposed.Add([&](Controller<CardView>& disposed) {
        heard.push_back(disposed.View() != nullptr && disposed.View()->Owner().IsPendingDestroy() ? "view ending"
                                                                                                  : "view alive");
    });
    auto removed = controller->Disposed.Add([&](Controller<CardView>&) { heard.push_back("removed handler"); });
    controller->Disposed.Remove(removed);

    controller->Dispose();
    m_Test.Step();

    EXPECT_EQ(m_Journal, (std::vector<std::string>{"Initialise 1", "OnDestroy 1"}));
    EXPECT_EQ(heard, (std::vector<std::string>{"view ending"}));
    EXPECT_EQ(view.Get(), nullptr);
    EXPECT_EQ(controller->View(), nullptr);
    (void)kept;
}

TEST_F(BrindlecoveTest, ViewShowsAndHidesItsObject)
{
    CardView& view = m_Maker.Make();
    view.Hide();
    EXPECT_FALSE(view.GameObject().ActiveSelf());
    view.Show();
    EXPECT_TRUE(view.GameObject().ActiveSelf());
}

} // namespace
