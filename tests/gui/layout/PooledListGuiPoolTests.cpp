/*
 * Drives a pooled grid of 1000 slots through a real GUI pool rather than a test double, and checks
 * that the cards out of the pool match the cards in view. The constructor builds the menu scene
 * with its pool, scroll view and grid, then runs frames for the preload. ShowHeroes joins the two
 * sides: the grid calls back to rent and bind a card for a slot, and to return it. Shown reads the
 * result through the grid's slots while CardsOut counts the content's children, so a card lost
 * between grid and pool makes the two disagree.
 */
#include "gui/layout/GUIPooledGrid.h"
#include "gui/pools/BasicGuiPool.h"
#include "gui/pools/GuiPool.h"

#include "tests/gui/GuiTestWorld.h"
#include "tests/gui/layout/LayoutTestSupport.h"
#include "tests/support/CapturedLog.h"

#include "engine/content/ComponentRegistry.h"
#include "engine/content/Template.h"
#include "engine/object/GameObject.h"
#include "engine/object/RectTransform.h"
#include "engine/object/Transform.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/UISystem.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

namespace
{

using engine::Vector2;

// A hero card of the selection screen: it shows one hero.
class HeroCardItem final : public engine::Component
{
    ENGINE_TYPE(HeroCardItem)

public:
    // Stays at -1 until the rent callback in ShowHeroes writes the slot's index here; a reused
    // card is overwritten in the same way.
    int hero = -1;
};

// The hero selection screen's list as the menus build it: a 300 x 400 scroll view on the menu's canvas whose
// content carries a pooled grid, three cards to a row, the cards rented from and returned to the menu's GUI pool.
class PooledListGuiPoolTest : public ::testing::Test
{
protected:
    // The order matters: the template file is written before the world starts, and the
    // HeroCardItem type is registered before the template that names it is loaded. The scene comes
    // last because its pool is built from the loaded template.
    PooledListGuiPoolTest()
    {
        m_Gui.WriteContent("GUI/Items/HeroCardItem.json", R"({"assetType": "Template", "root": {"name": "HeroCard",
            "components": [{"type": "RectTransform"}, {"type": "HeroCardItem"}]}})");
        m_Gui.Start();
        engine::UISystem* ui = m_Gui.World().Test().GetWorld().SetSystem(std::make_unique<engine::UISystem>());
        ui->GetScreen().Set(1280, 720, 160.0f);
        m_Gui.World().Test().GetRuntime().Components().Register<HeroCardItem>();
        m_Card = m_Gui.Resources().Load<engine::Template>("GUI/Items/HeroCardItem");

        m_Gui.LoadMenuScene("zentuMenuScene", [this](tests::MenuParts& menu) {
            // Index 1 is the HeroCardItem, second in the template's component list after the
            // RectTransform. Reordering the JSON above would hand the pool another component.
            auto pool = std::make_unique<zentu::BasicGuiPool>(m_Card, m_Card->Root()->ComponentAt(1));
            // The pool's settings are written before the move into the menu's list, which leaves
            // this pointer null.
            pool->poolName = "HeroCards";
            pool->preloadCount = 4;
            menu.pool->pools.push_back(std::move(pool));
            m_Pool = menu.pool;

            engine::GameObject& canvas = menu.root->CreateChild("Canvas");
            canvas.AddComponent<engine::RectTransform>();
            canvas.AddComponent<engine::Canvas>();
            engine::GameObject& view = canvas.CreateChild("HeroList");
            auto& viewRect = view.AddComponent<engine::RectTransform>();
            viewRect.SetAnchors(Vector2(0.0f), Vector2(0.0f));
            viewRect.SetPivot(Vector2(0.0f));
            viewRect.SetSizeDelta(Vector2(300.0f, 400.0f));
            view.AddComponent<engine::RectMask>();
            m_Scroll = &view.AddComponent<engine::ScrollView>();
            // Without inertia the content does not drift on between frames, so each offset the
            // test sets is the one it then checks.
            m_Scroll->inertia = false;
            m_Scroll->movementType = engine::ScrollMovement::Clamped;
            m_Content = &view.CreateChild("Content").AddComponent<engine::RectTransform>();
            m_Content->SetPivot(Vector2(0.5f, 1.0f));
            m_Scroll->content = engine::Handle<engine::RectTransform>(*m_Content);
            m_Grid = &m_Content->Owner().AddComponent<zentu::GUIPooledGrid>();
            m_Grid->m_Scrollview = engine::Handle<engine::ScrollView>(*m_Scroll);
            m_Grid->m_Arrangement = zentu::GUIGrid::Arrangement::Vertical;
            m_Grid->m_MaxGroupedItems = 3;
            m_Grid->m_ItemHeight = 100.0f;
        });
        m_Gui.Step(5); // the preloads, one card a frame
    }

    void ShowHeroes(int count)
    {
        m_Grid->Initialize(
            count,
            [this](int index) -> engine::GameObject* {
                // The card is rented straight under the content, which is where CardsOut looks for
                // it.
                HeroCardItem* card = m_Pool->Rent<HeroCardItem>(&m_Content->GetTransform());
                // A refused rent is passed on as an empty slot and is not counted in m_Binds.
                if (card == nullptr)
                    return nullptr;
                card->hero = index;
                ++m_Binds;
                return &card->Owner();
            },
            [this](engine::GameObject& item) { m_Pool->Return(item.GetComponent<HeroCardItem>()); });
    }

    // The heroes the list shows now, read from the cards it holds.
    [[nodiscard]] std::multiset<int> Shown(int count) const
    {
        // A multiset keeps duplicates, so two slots showing the same hero can be told from one.
        std::multiset<int> heroes;
        for (int i = 0; i < count; ++i)
        {
            if (engine::GameObject* item = m_Grid->GetItemOnIndex(i))
            {
                EXPECT_TRUE(item->ActiveSelf());
                heroes.insert(item->GetComponent<HeroCardItem>()->hero);
            }
        }
        return heroes;
    }

    // The active cards under the list's content: the ones out of the pool (a returned card is inactive).
    [[nodiscard]] std::size_t CardsOut() const
    {
        const engine::GameObject& content = m_Content->Owner();
        std::size_t cards = 0;
        for (std::size_t i = 0; i < content.ChildCount(); ++i)
        {
            const engine::GameObject& child = content.Child(i);
            cards += child.ActiveSelf() && child.GetComponent<HeroCardItem>() != nullptr ? 1 : 0;
        }
        return cards;
    }

    // Declared before the world, so it is constructed first and destroyed last, and spans the
    // world's whole life.
    tests::CapturedLog m_Log;
    tests::GuiTestWorld m_Gui;
    std::shared_ptr<engine::Template> m_Card;
    zentu::GuiPool* m_Pool = nullptr;
    engine::ScrollView* m_Scroll = nullptr;
    engine::RectTransform* m_Content = nullptr;
    zentu::GUIPooledGrid* m_Grid = nullptr;
    int m_Binds = 0;
};

TEST_F(PooledListGuiPoolTest, AThousandHeroesScrolledEndToEndRentOnlyTheCardsInView)
{
    ShowHeroes(1000);
    ASSERT_EQ(Shown(1000).size(), 15u) << "five rows of three meet the view, the fifth touching its bottom edge";

    std::set<int> seen;
    // 1000 heroes make 334 rows, 33400 high, so the view can scroll by 33000. Steps of 130 are
    // shorter than the view and skip no row, but they end at 32890, where the view reaches 33290.
    // The last row starts at 33300 and holds hero 999 alone, hence the 999 expected below.
    for (float offset = 0.0f; offset <= 33000.0f; offset += 130.0f)
    {
        const float shift = 400.0f + offset - tests::WorldBox(*m_Content).max.y;
        m_Content->SetAnchoredPosition(m_Content->AnchoredPosition() + Vector2(0.0f, shift));
        m_Gui.Step();
        const std::multiset<int> shown = Shown(1000);
        // Six rows of three is the most that can meet the view: at offset 1300, row 12 touches the
        // top edge and row 17 the bottom one. At offsets between row edges only five rows do.
        ASSERT_LE(shown.size(), 18u) << "at " << offset;
        ASSERT_EQ(std::set<int>(shown.begin(), shown.end()).size(), shown.size()) << "a hero shown twice at " << offset;
        EXPECT_EQ(CardsOut(), shown.size()) << "only the cards in view are out of the pool";
        seen.insert(shown.begin(), shown.end());
    }
    EXPECT_GE(seen.size(), 999u) << "every hero but the last row's came into view";
    // A hero bound again while still in view, or after leaving it, would push the count of binds
    // above the count of distinct heroes.
    EXPECT_EQ(m_Binds, static_cast<int>(seen.size())) << "scrolling one way, each hero is bound once";
    EXPECT_FALSE(m_Log.HasProblems());

    m_Grid->MakeEmpty();
    EXPECT_EQ(CardsOut(), 0u) << "every card went back to the pool";
}

} // namespace
