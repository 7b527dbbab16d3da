// What a long pooled list costs a frame: a grid of 10,000 records, three to a row, scrolled one viewport per frame,
// so every frame hands the whole view's rows back and binds as many new ones. The rows come from the screen's pool
// and are reused, so once the pool is warm a frame allocates nothing.

#include "gui/layout/GUIPooledGrid.h"

#include "engine/loop/HeadlessBackend.h"
#include "engine/loop/MainLoop.h"
#include "engine/object/GameObject.h"
#include "engine/object/RectTransform.h"
#include "engine/object/Scene.h"
#include "engine/object/SceneManager.h"
#include "engine/object/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/UISystem.h"

#include "bench/support/AllocationCounter.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace
{

using engine::Vector2;

constexpr int Records = 10000;
constexpr int PerRow = 3;
constexpr float CellHeight = 200.0f;
constexpr Vector2 ViewSize{600.0f, 800.0f};

// The record a row shows.
class RecordCard final : public engine::Component
{
    ENGINE_TYPE(RecordCard)

public:
    int record = -1;
};

// A screen with a 600 x 800 scroll view over the pooled grid and a pool of cards kept off the canvas.
class PooledScreen
{
public:
    PooledScreen()
        : m_Loop(m_Backend, m_World)
    {
        m_World.SetSystem(std::make_unique<engine::UISystem>());
        engine::Scene& scene = m_World.Scenes().CreateScene("Bench");
        engine::GameObject& canvas = scene.CreateObject("Canvas");
        canvas.AddComponent<engine::RectTransform>();
        canvas.AddComponent<engine::Canvas>();

        engine::GameObject& view = canvas.CreateChild("Scroll");
        auto& viewRect = view.AddComponent<engine::RectTransform>();
        viewRect.SetAnchors(Vector2(0.0f), Vector2(0.0f));
        viewRect.SetPivot(Vector2(0.0f));
        viewRect.SetSizeDelta(ViewSize);
        view.AddComponent<engine::RectMask>();
        m_Scroll = &view.AddComponent<engine::ScrollView>();
        m_Scroll->inertia = false;
        m_Scroll->movementType = engine::ScrollMovement::Clamped;
        engine::GameObject& content = view.CreateChild("Content");
        m_Content = &content.AddComponent<engine::RectTransform>();
        m_Content->SetPivot(Vector2(0.5f, 1.0f));
        m_Scroll->content = engine::Handle<engine::RectTransform>(*m_Content);
        m_Grid = &content.AddComponent<zentu::GUIPooledGrid>();
        m_Grid->m_Scrollview = engine::Handle<engine::ScrollView>(*m_Scroll);
        m_Grid->m_Arrangement = zentu::GUIGrid::Arrangement::Vertical;
        m_Grid->m_MaxGroupedItems = PerRow;
        m_Grid->m_ItemHeight = CellHeight;

        m_PoolParent = &scene.CreateObject("Pool");
        m_Loop.RunFrame();
        m_Grid->Initialize(
            Records, [this](int index) { return Rent(index); }, [this](engine::GameObject& card) { Return(card); });
    }

    // One viewport further down, back to the top after the end.
    void ScrollOneView()
    {
        const float length = CellHeight * static_cast<float>((Records + PerRow - 1) / PerRow);
        float y = m_Content->AnchoredPosition().y + ViewSize.y;
        if (y > length - ViewSize.y)
            y = 0.0f;
        m_Content->SetAnchoredPosition(Vector2(m_Content->AnchoredPosition().x, y));
    }

    void RunFrame() { m_Loop.RunFrame(); }
    [[nodiscard]] int Held() const { return m_Held; }
    [[nodiscard]] std::size_t Cards() const { return m_Idle.size() + static_cast<std::size_t>(m_Held); }

private:
    engine::GameObject* Rent(int record)
    {
        engine::GameObject* card = nullptr;
        if (m_Idle.empty())
        {
            card = &m_PoolParent->CreateChild("Card");
            card->AddComponent<engine::RectTransform>();
            card->AddComponent<RecordCard>();
        }
        else
        {
            card = m_Idle.back();
            m_Idle.pop_back();
        }
        card->GetComponent<RecordCard>()->record = record;
        ++m_Held;
        return card;
    }

    void Return(engine::GameObject& card)
    {
        card.GetTransform().SetParent(&m_PoolParent->GetTransform(), false);
        m_Idle.push_back(&card);
        --m_Held;
    }

    engine::HeadlessBackend m_Backend;
    engine::World m_World;
    engine::MainLoop m_Loop;
    engine::ScrollView* m_Scroll = nullptr;
    engine::RectTransform* m_Content = nullptr;
    zentu::GUIPooledGrid* m_Grid = nullptr;
    engine::GameObject* m_PoolParent = nullptr;
    std::vector<engine::GameObject*> m_Idle;
    int m_Held = 0;
};

void PooledGridScrolledOneViewportPerFrame(benchmark::State& state)
{
    PooledScreen screen;
    // Warm: one whole sweep down the list and back to its top, so the pool has made every card a view needs and
    // every list has its room.
    for (int i = 0; i < 1000; ++i)
    {
        screen.ScrollOneView();
        screen.RunFrame();
    }
    const std::uint64_t allocationsBefore = bench::HeapAllocations();
    for (auto _ : state)
    {
        screen.ScrollOneView();
        screen.RunFrame();
    }
    const std::uint64_t allocations = bench::HeapAllocations() - allocationsBefore;
    state.counters["allocations/frame"] =
        benchmark::Counter(static_cast<double>(allocations) / static_cast<double>(state.iterations()));
    state.counters["cards held"] = static_cast<double>(screen.Held());
    state.counters["cards made"] = static_cast<double>(screen.Cards());
}

BENCHMARK(PooledGridScrolledOneViewportPerFrame)->Unit(benchmark::kMicrosecond);

} // namespace
