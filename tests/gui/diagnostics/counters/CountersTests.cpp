#include "gui/diagnostics/counters/DeviceCounter.h"
#include "gui/diagnostics/counters/FPSCounter.h"
#include "gui/diagnostics/counters/FPSModule.h"
#include "gui/diagnostics/counters/MemoryCounter.h"
#include "gui/diagnostics/counters/MemoryFigures.h"

#include "tests/core/CoreTestWorld.h"
#include "tests/core/SkeletonTestTypes.h"
#include "tests/support/CapturedLog.h"

#include "engine/base/Log.h"
#include "engine/di/Container.h"
#include "engine/object/GameObject.h"
#include "engine/platform/SystemDeviceInfo.h"
#include "engine/ui/RichText.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{

// Frames of 1/64 s: 32 of them fill the FPS counter's half-second interval exactly, whatever the rounding.
constexpr double Delta64 = 1.0 / 64.0;
constexpr double Delta32 = 1.0 / 32.0;

std::string FpsText(const char* fps, int value, const char* average, int averageValue, const char* minimum,
                    int minimumValue, const char* maximum, int maximumValue)
{
    return std::string("<color=#") + fps + "><b>FPS: " + std::to_string(value) + "</b></color> <color=#" + average +
           "><b>AVG: " + std::to_string(averageValue) + "</b></color>\n<color=#" + minimum +
           "><b>MIN: " + std::to_string(minimumValue) + "</b></color> <color=#" + maximum +
           "><b>MAX: " + std::to_string(maximumValue) + "</b></color>";
}

// The core scene with the counters module, its FPS counter enabled and a memory and a device counter as authored
// (memory figures from a fake the test sets), started with one frame of 1/64 s, so the module has run its Init.
class CountersTest : public ::testing::Test
{
protected:
    // Every frame of 1/64 s unless a step says otherwise, so the real clock holds whole multiples of it.
    CountersTest() { m_World->Test().Backend().SetFrameDelta(Delta64); }

    struct Authoring
    {
        bool fpsEnabled = true;
        bool memoryEnabled = false;
        bool deviceEnabled = false;
        int averageWindow = 100;
    };

    void Start() { Start(Authoring{}); }
    void Start(Authoring authoring)
    {
        m_World->Project().Bind<zentu::IMemoryFigures>().ToInstance(m_Memory);
        tests::LoadCoreScene(*m_World, [this, authoring](tests::CoreSceneParts& core) {
            auto& module = core.AddGameModule<zentu::FPSModule>("FPSModule");
            m_Fps = &module.Owner().CreateChild("FPSCounter").AddComponent<zentu::FPSCounter>();
            m_Fps->m_AverageFromSamples = authoring.averageWindow;
            m_MemoryCounter = &module.Owner().CreateChild("MemoryCounter").AddComponent<zentu::MemoryCounter>();
            m_Device = &module.Owner().CreateChild("DeviceCounter").AddComponent<zentu::DeviceCounter>();
            Add(module, *m_Fps, authoring.fpsEnabled);
            Add(module, *m_MemoryCounter, authoring.memoryEnabled);
            Add(module, *m_Device, authoring.deviceEnabled);
        });
        m_Module = m_World->TryResolveInCoreScene<zentu::FPSModule>();
        if (m_Module == nullptr)
            throw std::logic_error("the module manager did not bind the counters module");
        Step(1, Delta64);
        ASSERT_TRUE(m_Module->WasInitialized());
    }

    static void Add(zentu::FPSModule& module, zentu::BaseCounter& counter, bool enabled)
    {
        zentu::EditorCounterData entry;
        entry.counterEnabled = enabled;
        entry.counter = engine::Handle<zentu::BaseCounter>(counter);
        module.data.push_back(std::move(entry));
    }

    void Step(int frames, double delta) { m_World->Test().Step(frames, delta); }
    // One half-second interval of the FPS counter in frames of that delta.
    void Interval(double delta = Delta64) { Step(static_cast<int>(0.5 / delta), delta); }
    engine::Time& Time() { return m_World->Test().GetTime(); }

    tests::CapturedLog m_Log;
    zentu::FakeMemoryFigures m_Memory;
    std::unique_ptr<tests::CoreTestWorld> m_World = std::make_unique<tests::CoreTestWorld>();
    zentu::FPSModule* m_Module = nullptr;
    zentu::FPSCounter* m_Fps = nullptr;
    zentu::MemoryCounter* m_MemoryCounter = nullptr;
    zentu::DeviceCounter* m_Device = nullptr;
};

// How the frames of one interval went, and the figure the counter takes from them.
struct SampleCase
{
    const char* name;
    // Frames before and after a change of time scale or a long frame, all in the one half second (or more).
    int framesBefore;
    float scaleAfter;
    int framesAfter;
    double spikeSeconds; // a last frame this long, 0 for none
    int expected;
};

class FpsSampleTest : public CountersTest, public ::testing::WithParamInterface<SampleCase>
{
};

TEST_P(FpsSampleTest, FramesOverTheRealTimeTheyTook)
{
    const SampleCase& sample = GetParam();
    Start();
    Step(sample.framesBefore, Delta64);
    Time().SetTimeScale(sample.scaleAfter);
    Step(sample.framesAfter, Delta64);
    if (sample.spikeSeconds > 0.0)
        Step(1, sample.spikeSeconds);
    EXPECT_EQ(m_Fps->lastFPS(), sample.expected);
    EXPECT_EQ(m_Fps->averageFPS(), sample.expected);
    EXPECT_EQ(m_Fps->minimumFPS(), sample.expected);
    EXPECT_EQ(m_Fps->maximumFPS(), sample.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Counters, FpsSampleTest,
    ::testing::Values(SampleCase{"ThirtyTwoFramesInHalfASecond", 16, 1.0f, 16, 0.0, 64},
                      // The game time advances 0.25 s in the same half second: the figure is the same.
                      SampleCase{"HalfSpeedThroughout", 0, 0.5f, 32, 0.0, 64},
                      // Slow motion set half-way: real frames per real second, not a quarter of them.
                      SampleCase{"SlowMotionHalfWay", 16, 0.25f, 16, 0.0, 64},
                      // 16 frames, then one of a whole second (counted in full, not clamped): 17 in 1.25 s.
                      SampleCase{"ALongFrame", 16, 1.0f, 0, 1.0, 13}),
    [](const ::testing::TestParamInfo<SampleCase>& tested) { return std::string(tested.param.name); });

TEST_F(CountersTest, NoSampleWhilePausedAndTheNextIntervalStartsAfresh)
{
    Start();
    Time().SetTimeScale(0.0f);
    Interval();
    Interval();
    EXPECT_EQ(m_Fps->lastFPS(), 0);
    EXPECT_EQ(m_Fps->minimumFPS(), -1);
    EXPECT_EQ(m_Fps->maximumFPS(), -1);
    EXPECT_TRUE(m_Fps->averageSamples().empty());

    // The intervals paused leave nothing behind: the first one after the resume is the first sample.
    Time().SetTimeScale(1.0f);
    Interval(Delta32);
    EXPECT_EQ(m_Fps->lastFPS(), 32);
    EXPECT_EQ(m_Fps->averageSamples(), std::vector<int>{32});
    EXPECT_EQ(m_Fps->minimumFPS(), 32);
}

struct AverageCase
{
    const char* name;
    int window;
    std::vector<double> intervalDeltas; // one interval of frames of each delta, in order
    std::vector<int> ring;
    int average;
    float raw;
};

class FpsAverageTest : public CountersTest, public ::testing::WithParamInterface<AverageCase>
{
};

TEST_P(FpsAverageTest, AverageOverTheWindow)
{
    const AverageCase& sample = GetParam();
    Start({.averageWindow = sample.window});
    for (const double delta : sample.intervalDeltas)
        Interval(delta);
    EXPECT_EQ(m_Fps->averageSamples(), sample.ring);
    EXPECT_EQ(m_Fps->averageFPS(), sample.average);
    EXPECT_FLOAT_EQ(m_Fps->currentAverageRaw(), sample.raw);
    EXPECT_EQ(m_Fps->minimumFPS(), 32);
    EXPECT_EQ(m_Fps->maximumFPS(), 64);
}

INSTANTIATE_TEST_SUITE_P(
    Counters, FpsAverageTest,
    ::testing::Values(
        // The fourth sample overwrites slot 0 of a ring of three: the mean of 64, 32, 32.
        AverageCase{
            "RingOverwritesTheOldest", 3, {Delta32, Delta32, Delta32, Delta64}, {64, 32, 32}, 43, 128.0f / 3.0f},
        AverageCase{"RingNotFullYet", 100, {Delta32, Delta64}, {32, 64}, 48, 48.0f},
        // Without a window: the running mean of every sample since the reset.
        AverageCase{"RunningMeanWithoutAWindow", 0, {Delta32, Delta64, Delta64}, {}, 53, 160.0f / 3.0f}),
    [](const ::testing::TestParamInfo<AverageCase>& tested) { return std::string(tested.param.name); });

TEST_F(CountersTest, AHundredSampleWindowKeepsTheLastHundred)
{
    Start();
    for (int i = 0; i < 100; ++i)
        Interval(Delta32);
    for (int i = 0; i < 50; ++i)
        Interval(Delta64);
    ASSERT_EQ(m_Fps->averageSamples().size(), 100U);
    // The 150th sample went into slot 49.
    EXPECT_EQ(m_Fps->averageSamples()[49], 64);
    EXPECT_EQ(m_Fps->averageSamples()[50], 32);
    EXPECT_EQ(m_Fps->averageFPS(), 48);
}

TEST_F(CountersTest, FpsTextColoursEachFigureByItsLevel)
{
    Start();
    // Right after the counter is switched on: the critical prefix and 0.
    EXPECT_EQ(m_Fps->text(), "<color=#f95b5b><b>FPS: 0</b></color>");
    EXPECT_TRUE(m_Fps->shouldUpdate);

    struct Levels
    {
        int warning;
        int critical;
        const char* colour;
    };
    // 32 frames a second against the levels: at the warning level normal, one below it warning, at the critical
    // level critical.
    for (const Levels& levels : {Levels{32, 10, "55da66"}, Levels{33, 31, "ece058"}, Levels{40, 32, "f95b5b"}})
    {
        SCOPED_TRACE(levels.colour);
        m_Fps->m_WarningLevelValue = levels.warning;
        m_Fps->m_CriticalLevelValue = levels.critical;
        m_Fps->SetActive(true);
        Interval(Delta32);
        EXPECT_EQ(m_Fps->getUpdatedText(),
                  FpsText(levels.colour, 32, levels.colour, 32, levels.colour, 32, levels.colour, 32));
        EXPECT_FALSE(m_Fps->shouldUpdate);
    }

    // A figure that stays the same makes no new text.
    Interval(Delta32);
    EXPECT_FALSE(m_Fps->shouldUpdate);
    // A faster interval raises the last value, the average (of 32, 32 and 64) and the maximum, each coloured by its
    // own value.
    m_Fps->m_WarningLevelValue = 40;
    m_Fps->m_CriticalLevelValue = 10;
    Interval(Delta64);
    EXPECT_TRUE(m_Fps->shouldUpdate);
    EXPECT_EQ(m_Fps->text(), FpsText("55da66", 64, "55da66", 43, "ece058", 32, "55da66", 64));
}

TEST_F(CountersTest, SwitchingOnRestartsTheFigures)
{
    Start();
    Interval(Delta32);
    Interval(Delta64);
    ASSERT_EQ(m_Fps->maximumFPS(), 64);
    m_Fps->SetActive(true);
    EXPECT_EQ(m_Fps->averageFPS(), 0);
    EXPECT_EQ(m_Fps->minimumFPS(), -1);
    EXPECT_EQ(m_Fps->maximumFPS(), -1);
    EXPECT_TRUE(m_Fps->averageSamples().empty());
    Interval(Delta32);
    EXPECT_EQ(m_Fps->averageFPS(), 32);
    EXPECT_EQ(m_Fps->maximumFPS(), 32);
}

TEST_F(CountersTest, TheModuleStartsEnabledEntriesAndHandsThemOut)
{
    Start({.fpsEnabled = true, .memoryEnabled = false, .deviceEnabled = true});
    EXPECT_EQ(m_Module->activeCounters(), (std::vector<zentu::BaseCounter*>{m_Fps, m_Device}));
    EXPECT_TRUE(m_Module->data[0].updating());
    EXPECT_FALSE(m_Module->data[1].updating());
    EXPECT_TRUE(m_Module->data[1].initialized());
    // A disabled counter measures nothing and keeps an empty text.
    EXPECT_FALSE(m_MemoryCounter->counterEnabled());
    EXPECT_TRUE(m_MemoryCounter->text().empty());
    m_Memory.totalReserved = 100 * 1048576ULL;
    Step(70, Delta64);
    EXPECT_EQ(m_MemoryCounter->lastTotalValue(), 0);

    EXPECT_TRUE(m_Module->anythingToUpdate());
    for (zentu::BaseCounter* counter :
         {static_cast<zentu::BaseCounter*>(m_Fps), static_cast<zentu::BaseCounter*>(m_MemoryCounter),
          static_cast<zentu::BaseCounter*>(m_Device)})
        (void)counter->getUpdatedText();
    EXPECT_FALSE(m_Module->anythingToUpdate());
}

TEST_F(CountersTest, AStoppedLoopIsLoggedAndSamplesNoMore)
{
    Start();
    Interval(Delta32);
    ASSERT_EQ(m_Fps->lastFPS(), 32);
    m_Module->data[0].StopUpdate();
    Step(1, Delta64);
    EXPECT_TRUE(m_Log.Contains(engine::LogLevel::Log, "Counter FPSCounter updating cancelled"));
    Interval(Delta64);
    EXPECT_EQ(m_Fps->lastFPS(), 32);

    // Started again, it samples again.
    m_Module->data[0].StartUpdate(*m_Module);
    Interval(Delta64);
    EXPECT_EQ(m_Fps->lastFPS(), 64);
}

TEST_F(CountersTest, AnEntryWithoutACounterIsSkipped)
{
    m_World->Project().Bind<zentu::IMemoryFigures>().ToInstance(m_Memory);
    tests::LoadCoreScene(*m_World, [this](tests::CoreSceneParts& core) {
        auto& module = core.AddGameModule<zentu::FPSModule>("FPSModule");
        module.data.emplace_back();
        m_Fps = &module.Owner().CreateChild("FPSCounter").AddComponent<zentu::FPSCounter>();
        Add(module, *m_Fps, true);
    });
    Step(1, Delta64);
    EXPECT_TRUE(m_Log.ContainsWarning("a counter entry has no counter"));
    Interval(Delta64);
    EXPECT_EQ(m_Fps->lastFPS(), 64);
}

TEST_F(CountersTest, MemoryCounterShowsTheFiguresInMegabytes)
{
    m_Memory.totalReserved = 300 * 1048576ULL + 5;
    m_Memory.allocated = 120 * 1048576ULL - 1; // truncated to 119
    m_Memory.managedHeap = 0;
    Start({.fpsEnabled = false, .memoryEnabled = true});
    EXPECT_EQ(m_MemoryCounter->text(), "<color=#eaee65><b>MEM (total): 300 MB\nMEM (alloc): 119 MB\nMEM (mono): 0 MB\n"
                                       "</b></color>");

    // Read again after the interval of one real second: only a change makes a new text.
    (void)m_MemoryCounter->getUpdatedText();
    Step(64, Delta64);
    EXPECT_FALSE(m_MemoryCounter->shouldUpdate);
    m_Memory.allocated = 121 * 1048576ULL;
    Step(64, Delta64);
    EXPECT_TRUE(m_MemoryCounter->shouldUpdate);
    EXPECT_EQ(m_MemoryCounter->lastAllocatedValue(), 121);

    // Precise: bytes kept, shown to two decimals; hidden figures are neither read nor shown.
    m_MemoryCounter->m_ShowPreciseValues = true;
    m_MemoryCounter->m_ShowTotalReserved = false;
    m_MemoryCounter->m_ShowMonoUsage = false;
    m_Memory.allocated = 1572864; // 1.5 MB
    m_MemoryCounter->SetActive(true);
    EXPECT_EQ(m_MemoryCounter->lastAllocatedValue(), 1572864);
    EXPECT_EQ(m_MemoryCounter->lastTotalValue(), 0);
    EXPECT_EQ(m_MemoryCounter->text(), "<color=#eaee65><b>MEM (alloc): 1.50 MB\n</b></color>");
}

// The real figures of this process: a block of 64 MB written through shows in what the process holds and in what
// its allocator has handed out.
TEST(ProcessMemoryFiguresTest, AKnownAllocationShows)
{
    const engine::SystemDeviceInfo device;
    const zentu::ProcessMemoryFigures figures(device);
    constexpr std::size_t Size = 64U * 1048576U;
    const std::uint64_t residentBefore = figures.TotalReservedBytes();
    const std::uint64_t allocatedBefore = figures.AllocatedBytes();
    ASSERT_GT(residentBefore, 0U);
    auto block = std::make_unique<char[]>(Size);
    std::memset(block.get(), 1, Size);
    const std::uint64_t residentDuring = figures.TotalReservedBytes();
    const std::uint64_t allocatedDuring = figures.AllocatedBytes();
    EXPECT_GE(residentDuring, residentBefore + Size * 9 / 10);
    EXPECT_GE(allocatedDuring, allocatedBefore + Size);
    EXPECT_EQ(figures.ManagedHeapBytes(), 0U);
    block.reset();
    EXPECT_LE(figures.AllocatedBytes(), allocatedDuring - Size);
}

struct DeviceCase
{
    const char* name;
    int shaderLevel;
    float dpi;
    const char* gpuLine;
    const char* screenLine;
};

class DeviceCounterTest : public CountersTest, public ::testing::WithParamInterface<DeviceCase>
{
};

// The device facts of the run (the real ones, as the window backend would set the screen and graphics device).
TEST_P(DeviceCounterTest, FactsReadWhenSwitchedOn)
{
    const DeviceCase& sample = GetParam();
    engine::SystemDeviceInfo& device = m_World->Test().GetRuntime().Device();
    device.SetGraphics({"Test <b>GPU</b>", "3.3", sample.shaderLevel, 2048});
    device.SetDisplay({1920, 1080, 1280, 720, 60, sample.dpi});
    Start({.fpsEnabled = false, .deviceEnabled = true});
    const std::string expected =
        std::string("<color=#acacac><b>CPU: ") + engine::EscapeRichText(device.ProcessorType()) + " (" +
        std::to_string(device.ProcessorCount()) + " threads)\n" + sample.gpuLine +
        "\nRAM: " + std::to_string(device.SystemMemoryMegabytes()) + " MB\n" + sample.screenLine + "\n</b></color>";
    EXPECT_EQ(m_Device->text(), expected);
    EXPECT_TRUE(m_Device->shouldUpdate);

    // Read once: a change of window shows only when the counter is switched on again.
    device.SetDisplay({1920, 1080, 800, 600, 60, sample.dpi});
    Step(70, Delta64);
    EXPECT_EQ(m_Device->text(), expected);
    m_Device->SetActive(true);
    EXPECT_NE(m_Device->text().find("window size: 800x600"), std::string::npos);
    m_Device->SetActive(false);
    EXPECT_TRUE(m_Device->text().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Counters, DeviceCounterTest,
    ::testing::Values(DeviceCase{"ShaderModelAndDpi", 41, 96.5f,
                                 "GPU: Test <noparse><</noparse>b>GPU<noparse><</noparse>/b> (SM: 4.1, VRAM: 2048 MB)",
                                 "Screen: 1920x1080@60Hz(window size: 1280x720, DPI: 96.5)"},
                      // 45 is no shader model it names, and a DPI of 0 is not known.
                      DeviceCase{"UnnamedLevelNoDpi", 45, 0.0f,
                                 "GPU: Test <noparse><</noparse>b>GPU<noparse><</noparse>/b> (VRAM: 2048 MB)",
                                 "Screen: 1920x1080@60Hz(window size: 1280x720)"}),
    [](const ::testing::TestParamInfo<DeviceCase>& tested) { return std::string(tested.param.name); });

TEST(BaseCounterTest, ColourHexIsLowercaseWithoutAlpha)
{
    EXPECT_EQ(zentu::BaseCounter::Color32ToHex({85, 218, 102, 255}), "55da66");
    EXPECT_EQ(zentu::BaseCounter::Color32ToHex({0, 15, 255, 7}), "000fff");
}

} // namespace
