/*
 * Runs the immediate-mode facade inside a live scene. A viewer component registers itself as a
 * drawer when enabled, and each scene step then has it issue its calls again. The tests read the
 * recorded calls for layout and look, and the viewer's own fields for what the controls answered.
 * Pointer input is given between steps and answered in the next step's pass. The facade hands
 * toggle and scroll values back to the viewer, which must store them to keep them.
 */
#include "engine/ui/ImmediateGui.h"

#include "engine/content/Texture.h"
#include "engine/object/Component.h"
#include "engine/ui/UISystem.h"

#include "tests/engine/ui/UiTestScene.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

using engine::GuiCallKind;
using engine::Vector2;

// A log viewer drawn with the facade: a background, a send button, a row of two filter toggles and a scrolled list.
struct Viewer final : engine::Component, engine::IImmediateGuiDrawer
{
    // The first test expects exactly this many label calls and works out the content's height from
    // it.
    int lines = 100;
    int sends = 0;
    bool errors = true;
    bool warnings = true;
    // Far beyond any content here, so the test can see the position kept on the first pass and
    // clamped on the second.
    Vector2 scroll{0.0f, 45464645632.0f};
    std::shared_ptr<engine::Texture> background = engine::ImmediateGui::SolidTexture(engine::Color{0.3f, 0.3f, 0.3f, 1});

    void OnEnabled() override
    {
        if (auto* ui = engine::UISystem::Of(*this))
            ui->AddImmediateDrawer(*this);
    }
    void OnDisabled() override
    {
        // Mirrors OnEnabled, so a disabled viewer is no longer asked to draw. Both look the UI
        // system up anew and do nothing if there is none.
        if (auto* ui = engine::UISystem::Of(*this))
            ui->RemoveImmediateDrawer(*this);
    }

    // The order of calls is the order of layout, top to bottom, and the tests index the recorded
    // calls by it. Adding or moving a call here shifts those indices.
    void OnImmediateGui(engine::ImmediateGui& gui) override
    {
        // The styles are copies, so the changes below leave the skin as it is for other drawers.
        engine::GuiStyle button = gui.Skin().button;
        button.fontSize = 33;
        engine::GuiStyle toggle = gui.Skin().toggle;
        // Without stretching, a toggle is as wide as its text, so the second stands right after
        // the first.
        toggle.stretchWidth = false;
        engine::GuiStyle label = gui.Skin().label;
        label.wordWrap = true;

        gui.Box(engine::Rect{0, 0, 1280, 720}, background);
        gui.BeginArea(engine::Rect{0, 0, 1280, 720}, engine::GuiStyle{});
        // True only in the pass that sees the click, so each click is counted once.
        if (gui.Button("Send logs to database", button, {0.0f, 60.0f}))
            ++sends;
        gui.BeginHorizontal(engine::GuiStyle{}, {0.0f, 35.0f});
        errors = gui.Toggle(errors, "Errors", toggle);
        warnings = gui.Toggle(warnings, "Warnings", toggle);
        gui.EndHorizontal();
        // The returned position has to be stored, as the clamped value reaches the viewer only
        // this way.
        scroll = gui.BeginScrollView(scroll);
        gui.contentColor = engine::Color{1.0f, 0.0f, 0.0f, 1.0f};
        for (int i = 0; i < lines; ++i)
            gui.Label("line", label);
        // The colour stays in force for later calls, so it is put back once the lines are drawn.
        gui.contentColor = engine::Color::White();
        gui.EndScrollView();
        gui.EndArea();
    }
};

// Checks the order, rects and look of the first pass, then steps again to see the scroll position
// corrected.
TEST(ImmediateGui, APassRecordsEveryCallWhereItWentAndWithWhatLook)
{
    tests::UiTestScene ui;
    auto& viewer = ui.Scene().Spawn("Viewer").AddComponent<Viewer>();
    ui.Scene().Step();

    const auto calls = ui.Ui().Immediate().Calls();
    std::vector<GuiCallKind> kinds;
    for (const engine::GuiCall& call : calls)
        kinds.push_back(call.kind);
    std::vector<GuiCallKind> expected{GuiCallKind::Box, GuiCallKind::BeginArea, GuiCallKind::Button,
                                      GuiCallKind::BeginHorizontal, GuiCallKind::Toggle, GuiCallKind::Toggle,
                                      GuiCallKind::EndHorizontal, GuiCallKind::BeginScrollView};
    // The labels take indices 8 to 107, after the eight calls above.
    expected.insert(expected.end(), 100, GuiCallKind::Label);
    expected.insert(expected.end(), {GuiCallKind::EndScrollView, GuiCallKind::EndArea});
    EXPECT_EQ(kinds, expected);

    const engine::GuiCall& background = calls[0];
    ASSERT_TRUE(background.texture);
    EXPECT_EQ(background.texture->Width(), 1u);
    // 0.3 x 255 is 76.5, rounded up to 77.
    EXPECT_EQ(background.texture->Pixel(0, 0), (engine::Color32{77, 77, 77, 255}));

    const engine::GuiCall& send = calls[2];
    EXPECT_EQ(send.text, "Send logs to database");
    EXPECT_EQ(send.style.fontSize, 33);
    // The area's top is 720, less the button's height of 60.
    EXPECT_FLOAT_EQ(send.rect.y, 660.0f) << "the first element stands at the area's top";
    EXPECT_FLOAT_EQ(send.rect.height, 60.0f);
    EXPECT_FLOAT_EQ(send.rect.width, 1280.0f) << "a stretching style takes the whole width";

    const engine::GuiCall& errors = calls[4];
    const engine::GuiCall& warnings = calls[5];
    EXPECT_FLOAT_EQ(errors.rect.x, 0.0f);
    EXPECT_FLOAT_EQ(errors.rect.width, 48.0f) << "six characters at the skin's 16 units";
    EXPECT_FLOAT_EQ(warnings.rect.x, 48.0f) << "side by side in the row";
    EXPECT_FLOAT_EQ(warnings.rect.height, 35.0f) << "as high as the row";
    EXPECT_TRUE(errors.value);

    const engine::GuiCall& view = calls[7];
    // What is left of 720 after the button's 60 and the row's 35.
    EXPECT_FLOAT_EQ(view.rect.height, 625.0f) << "the rest of the area";
    EXPECT_EQ(calls[8].contentColor, (engine::Color{1.0f, 0.0f, 0.0f, 1.0f}));
    EXPECT_EQ(viewer.scroll.y, 45464645632.0f) << "a view met for the first time takes the position as given";

    ui.Scene().Step();
    // A headless line is 1.2 times its font size, so 100 lines take 1920 and the furthest scroll
    // is 1920 - 625 = 1295.
    const float contentHeight = 100.0f * 16.0f * 1.2f;
    EXPECT_NEAR(viewer.scroll.y, contentHeight - 625.0f, 1e-2f) << "clamped to the bottom of last frame's content";
    // Calls are fetched again, as the references taken above belong to the pass before.
    const engine::GuiCall& lastLine = ui.Ui().Immediate().Calls()[8 + 99];
    EXPECT_NEAR(lastLine.rect.y, 0.0f, 1e-2f) << "scrolled to the bottom, the last line sits on the view's floor";
}

// The button covers y 660 to 720 over the full width. The row of toggles lies below it from 625 to
// 660, with "Errors" at x 0 to 48, and the pointer positions are chosen from these rects.
TEST(ImmediateGui, AButtonOrToggleAnswersAPointerThatWentDownAndCameUpOnIt)
{
    tests::UiTestScene ui;
    auto& viewer = ui.Scene().Spawn("Viewer").AddComponent<Viewer>();
    ui.Scene().Step();

    ui.Tap({640.0f, 690.0f});
    ui.Scene().Step();
    EXPECT_EQ(viewer.sends, 1);
    // A step without new input, to show that the earlier release is not answered twice.
    ui.Scene().Step();
    EXPECT_EQ(viewer.sends, 1) << "one release, one click";

    ui.Press({640.0f, 690.0f});
    // y 500 lies in the scroll view, well below the button's lower edge at 660.
    ui.Release({640.0f, 500.0f});
    ui.Scene().Step();
    EXPECT_EQ(viewer.sends, 1) << "released off the button";

    // Inside "Errors" only, so the other toggle must keep its value.
    ui.Tap({20.0f, 640.0f});
    ui.Scene().Step();
    EXPECT_FALSE(viewer.errors);
    EXPECT_TRUE(viewer.warnings);

    viewer.SetEnabled(false);
    ui.Scene().Step();
    EXPECT_TRUE(ui.Ui().Immediate().Calls().empty()) << "a disabled drawer draws nothing";
}

} // namespace
