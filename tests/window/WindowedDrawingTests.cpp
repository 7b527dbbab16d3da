// The window backend on a display (a virtual one under xvfb-run in ./test): what the render step draws survives to
// the screen.

#include "engine/loop/Runtime.h"
#include "engine/loop/SdlBackend.h"
#include "engine/object/World.h"
#include "engine/object/WorldSystem.h"
#include "engine/platform/IRenderDevice.h"
#include "engine/render/SolidQuad.h"

#include "tests/support/CapturedLog.h"
#include "tests/window/PixelProbe.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace
{

// Checks the order of a frame: clear, render step, present. A small world system draws a quad in
// the render step, and after each of three frames the test reads the middle of the screen for the
// quad and a corner for the clear colour. The device belongs to the backend, which outlives the
// runtime holding the painter.
constexpr engine::Color QuadColor{0.9f, 0.2f, 0.1f, 1.0f};
constexpr engine::Color Background{0.0f, 0.0f, 1.0f, 1.0f};

// A render system that draws one quad over the middle of the drawable.
class QuadPainter final : public engine::WorldSystem
{
public:
    static constexpr engine::SystemSlot Slot = engine::SystemSlot::Render;

    explicit QuadPainter(engine::IRenderDevice& device)
        : m_Device(&device)
    {
    }
    // Asks for the render step alone, which is why RunStep can ignore which step it is given.
    [[nodiscard]] engine::SystemSteps Steps() const override { return engine::StepBit(engine::SystemStep::Render); }
    void RunStep(engine::SystemStep, engine::World&) override
    {
        // Created at the first draw, when the device has its context, and kept for later frames.
        if (!m_Quad)
            m_Quad = std::make_unique<engine::SolidQuad>();
        const glm::ivec2 size = m_Device->DrawableSize();
        // The middle half each way: at 320 x 240 it covers 80..240 by 60..180, leaving (2, 2) to
        // the clear colour.
        const engine::Rect middle{size.x * 0.25f, size.y * 0.25f, size.x * 0.5f, size.y * 0.5f};
        m_Quad->Draw(middle, QuadColor, size);
        ++draws;
    }

    int draws = 0;

private:
    engine::IRenderDevice* m_Device;
    std::unique_ptr<engine::SolidQuad> m_Quad;
};

::testing::AssertionResult Near(const std::optional<engine::Color32>& pixel, const engine::Color& expected)
{
    return tests::ShowsColor(pixel, expected, 2);
}

TEST(WindowedDrawing, AQuadDrawnInTheRenderStepIsOnTheScreenAfterThePresent)
{
    if (!engine::SdlBackend::DisplayAvailable())
        GTEST_SKIP() << "no display";
    // Declared before the backend, so messages from opening the window are captured too.
    tests::CapturedLog log;
    engine::SdlBackend backend({.title = "Zentu drawing test", .width = 320, .height = 240});
    ASSERT_TRUE(backend.IsOpen());
    engine::IRenderDevice& device = backend.RenderDevice();
    ASSERT_TRUE(device.HasContext());
    device.SetClearColor(Background);
    engine::Runtime runtime(backend);
    auto* painter = runtime.GetWorld().SetSystem(std::make_unique<QuadPainter>(device));

    for (int frame = 0; frame < 3; ++frame)
    {
        runtime.Loop().RunFrame();
        const glm::ivec2 size = device.DrawableSize();
        ASSERT_GT(size.x, 0);
        EXPECT_TRUE(Near(device.ReadPresentedPixel(size.x / 2, size.y / 2), QuadColor))
            << "frame " << frame << ": the quad was wiped before it reached the screen";
        EXPECT_TRUE(Near(device.ReadPresentedPixel(2, 2), Background))
            << "frame " << frame << ": the drawable was not cleared before the render step";
    }
    EXPECT_EQ(painter->draws, 3);
    // One present for each frame run, matching the one draw counted above.
    EXPECT_EQ(device.PresentedFrames(), 3);
    EXPECT_FALSE(log.Contains(engine::LogLevel::Error, "solid quad"));
}

} // namespace
