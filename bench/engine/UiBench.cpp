// What the interface costs a frame: a screen of 2,000 widgets laid out and hit by one pointer. Layout is kept, so a
// frame in which nothing moved must cost almost nothing; a rotate, or a change of scale, lays out every rect again.

#include "engine/object/GameObject.h"
#include "engine/object/RectTransform.h"
#include "engine/object/Scene.h"
#include "engine/object/SceneManager.h"
#include "engine/object/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/UISystem.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace
{

constexpr int Panels = 100;
constexpr int WidgetsPerPanel = 20;

using engine::Vector2;

// A canvas scaled from 1920 x 1080 holding a hundred rows, each stretched across the screen and holding twenty
// widgets stretched along it: images, and every fifth a button with a label. Every rect follows the screen's width.
class WidgetScreen
{
public:
    WidgetScreen()
    {
        m_Ui = m_World.SetSystem(std::make_unique<engine::UISystem>());
        engine::Scene& scene = m_World.Scenes().CreateScene("Bench");
        engine::GameObject& root = scene.CreateObject("Canvas");
        root.AddComponent<engine::RectTransform>();
        auto& scaler = root.AddComponent<engine::CanvasScaler>();
        scaler.scaleMode = engine::CanvasScaleMode::ScaleWithScreenSize;
        scaler.referenceResolution = Vector2(1920.0f, 1080.0f);
        scaler.matchWidthOrHeight = 0.5f;
        root.AddComponent<engine::Canvas>();

        const float rowHeight = 1080.0f / Panels;
        for (int panel = 0; panel < Panels; ++panel)
        {
            engine::GameObject& row = root.CreateChild("Row" + std::to_string(panel));
            auto& rowRect = row.AddComponent<engine::RectTransform>();
            rowRect.SetAnchors(Vector2(0.0f, 1.0f), Vector2(1.0f, 1.0f));
            rowRect.SetPivot(Vector2(0.5f, 1.0f));
            rowRect.SetSizeDelta(Vector2(-20.0f, rowHeight));
            rowRect.SetAnchoredPosition(Vector2(0.0f, -rowHeight * static_cast<float>(panel)));
            for (int widget = 0; widget < WidgetsPerPanel; ++widget)
            {
                engine::GameObject& item = row.CreateChild("Widget");
                auto& rect = item.AddComponent<engine::RectTransform>();
                const float from = static_cast<float>(widget) / WidgetsPerPanel;
                rect.SetAnchors(Vector2(from, 0.0f), Vector2(from + 1.0f / WidgetsPerPanel, 1.0f));
                rect.SetSizeDelta(Vector2(-4.0f, -2.0f));
                item.AddComponent<engine::Image>();
                if (widget % 5 == 0)
                {
                    item.AddComponent<engine::Button>();
                    engine::GameObject& text = item.CreateChild("Label");
                    auto& textRect = text.AddComponent<engine::RectTransform>();
                    textRect.SetAnchors(Vector2(0.0f), Vector2(1.0f));
                    textRect.SetSizeDelta(Vector2(0.0f));
                    auto& label = text.AddComponent<engine::Label>();
                    label.raycastTarget = false;
                    label.SetText("Play");
                }
            }
        }
        m_Ui->LayOutCanvases();
    }

    [[nodiscard]] engine::UISystem& Ui() { return *m_Ui; }

private:
    engine::World m_World;
    engine::UISystem* m_Ui = nullptr;
};

// The last row's last widget: every tree is walked and the topmost hit is the last graphic drawn there.
const Vector2 PointerAt{1270.0f, 4.0f};

void UiLayoutAndRaycastWithNothingMoved(benchmark::State& state)
{
    WidgetScreen screen;
    for (auto _ : state)
    {
        screen.Ui().LayOutCanvases();
        benchmark::DoNotOptimize(screen.Ui().Raycast(PointerAt));
    }
    state.SetItemsProcessed(state.iterations() * Panels * WidgetsPerPanel);
}

void UiLayoutAndRaycastWithEveryRectDirty(benchmark::State& state)
{
    WidgetScreen screen;
    bool wide = false;
    for (auto _ : state)
    {
        // A pixel more or less of width changes the scale and so every rect's size.
        wide = !wide;
        screen.Ui().GetScreen().SetSize(wide ? 1281 : 1280, 720);
        screen.Ui().LayOutCanvases();
        benchmark::DoNotOptimize(screen.Ui().Raycast(PointerAt));
    }
    state.SetItemsProcessed(state.iterations() * Panels * WidgetsPerPanel);
}

BENCHMARK(UiLayoutAndRaycastWithNothingMoved)->Unit(benchmark::kMicrosecond);
BENCHMARK(UiLayoutAndRaycastWithEveryRectDirty)->Unit(benchmark::kMicrosecond);

} // namespace
