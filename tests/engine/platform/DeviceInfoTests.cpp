/*
 * Checks the device facts and the pause and quit events that the engine reports to a game. The
 * device tests feed screen sizes, densities, safe areas and proc-style text files into the system
 * implementation, the fake one or both, and compare what comes out, including the fallbacks for
 * missing or senseless input. One test uses default settings and so depends on the machine it runs
 * on. The event test counts listener calls to show that repeated notifications are dropped.
 */
#include "engine/platform/ApplicationEvents.h"
#include "engine/platform/FakeDeviceInfo.h"
#include "engine/platform/SystemDeviceInfo.h"

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{

using engine::Rect;
using engine::ScreenOrientation;

TEST(DeviceInfo, UnknownOrNonsenseDpiFallsBackTo160)
{
    struct Case
    {
        const char* name;
        float reported;
        float expected;
    };
    // NaN and infinity need cases of their own: NaN fails every ordered comparison, and infinity
    // passes a plain check for greater than zero. The last two rows show that a usable value comes
    // back unrounded, 401.5 staying 401.5.
    const Case cases[] = {
        {"Zero", 0.0f, 160.0f},
        {"Negative", -72.0f, 160.0f},
        {"NotANumber", std::numeric_limits<float>::quiet_NaN(), 160.0f},
        {"Infinite", std::numeric_limits<float>::infinity(), 160.0f},
        {"Desktop", 96.0f, 96.0f},
        {"Phone", 401.5f, 401.5f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The fake and the system implementation get the same reported value, so a test built on
        // the fake sees the same fallback as the running game.
        engine::FakeDeviceInfo fake;
        fake.display.dpi = c.reported;
        engine::SystemDeviceInfo system;
        engine::DisplayInfo display;
        display.dpi = c.reported;
        system.SetDisplay(display);

        EXPECT_EQ(fake.Dpi(), c.expected);
        EXPECT_EQ(system.Dpi(), c.expected);
    }
}

TEST(DeviceInfo, OrientationIsLandscapeUnlessTallerThanWide)
{
    struct Case
    {
        int width;
        int height;
        ScreenOrientation expected;
    };
    // A square screen such as 800x800 counts as landscape, because portrait needs a height
    // strictly greater than the width.
    for (const Case& c : {Case{1280, 720, ScreenOrientation::Landscape}, Case{720, 1280, ScreenOrientation::Portrait},
                          Case{800, 800, ScreenOrientation::Landscape}})
    {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        engine::FakeDeviceInfo device;
        device.display.width = c.width;
        device.display.height = c.height;
        EXPECT_EQ(device.Orientation(), c.expected);
    }
}

TEST(DeviceInfo, SafeAreaIsTheWholeScreenUnlessConfiguredAndNeverReachesPastIt)
{
    struct Case
    {
        const char* name;
        std::optional<Rect> configured;
        Rect expected;
    };
    // The expected values assume the default 1280x720 display. A configured area is cut to the
    // screen: x 100 with width 1500 would end at 1600, so the width becomes 1280 - 100 = 1180, and
    // y -10 with height 700 ends at 690, leaving y 0 and height 690. An area starting at x 2000
    // shares nothing with the screen, so the whole screen is used instead.
    const Case cases[] = {
        {"NotConfigured", std::nullopt, Rect{0, 0, 1280, 720}},
        {"Inside", Rect{44, 0, 1192, 700}, Rect{44, 0, 1192, 700}},
        {"PastTheRightEdge", Rect{100, -10, 1500, 700}, Rect{100, 0, 1180, 690}},
        {"OffTheScreen", Rect{2000, 0, 100, 100}, Rect{0, 0, 1280, 720}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        engine::SystemDeviceInfoSettings settings;
        settings.safeArea = c.configured;
        const engine::SystemDeviceInfo device(settings);
        const Rect area = device.SafeArea();
        EXPECT_EQ(area.x, c.expected.x);
        EXPECT_EQ(area.y, c.expected.y);
        EXPECT_EQ(area.width, c.expected.width);
        EXPECT_EQ(area.height, c.expected.height);
    }
}

TEST(DeviceInfo, SystemFactsAreReadFromTheProcFiles)
{
    tests::TempDir scratch;
    // The two processors carry different model names, so the test also fixes which one wins: the
    // first.
    scratch.WriteFile("cpuinfo", "processor\t: 0\nvendor_id\t: GenuineIntel\nmodel name\t: Test Core i7 @ 3.00GHz\n\n"
                                 "processor\t: 1\nmodel name\t: Another name\n");
    scratch.WriteFile("meminfo", "MemTotal:       16303936 kB\nMemFree:         1000000 kB\n");
    scratch.WriteFile("status", "Name:\tzentu\nVmPeak:\t  300000 kB\nVmSize:\t  250000 kB\nVmHWM:\t   90000 kB\n"
                                "VmRSS:\t   80000 kB\nVmData:\t   60000 kB\n");
    engine::SystemDeviceInfoSettings settings;
    settings.sdkLevel = 30;
    settings.cpuInfoFile = (scratch.Path() / "cpuinfo").string();
    settings.memoryInfoFile = (scratch.Path() / "meminfo").string();
    settings.processStatusFile = (scratch.Path() / "status").string();
    const engine::SystemDeviceInfo device(settings);

    EXPECT_EQ(device.ProcessorType(), "Test Core i7 @ 3.00GHz");
    // 16303936 kB / 1024 is 15921.8, and the fraction is dropped.
    EXPECT_EQ(device.SystemMemoryMegabytes(), 15921);
    EXPECT_GE(device.ProcessorCount(), 1);
    EXPECT_EQ(device.SdkLevel(), 30);
    const engine::ProcessMemory memory = device.ProcessMemoryFigures();
    // The file counts in kB and the figures are bytes, hence the factor 1024. VmPeak is the peak
    // of the virtual size and must not be mistaken for the resident peak, which comes from VmHWM.
    EXPECT_EQ(memory.residentBytes, 80000u * 1024u);
    EXPECT_EQ(memory.peakResidentBytes, 90000u * 1024u);
    EXPECT_EQ(memory.virtualBytes, 250000u * 1024u);
    EXPECT_EQ(memory.dataBytes, 60000u * 1024u);
}

TEST(DeviceInfo, MissingProcFilesGiveUnknownsNotFailures)
{
    engine::SystemDeviceInfoSettings settings;
    settings.cpuInfoFile = "/nonexistent/a";
    settings.memoryInfoFile = "/nonexistent/b";
    settings.processStatusFile = "/nonexistent/c";
    const engine::SystemDeviceInfo device(settings);

    EXPECT_EQ(device.ProcessorType(), "");
    EXPECT_EQ(device.SystemMemoryMegabytes(), 0);
    EXPECT_EQ(device.ProcessMemoryFigures().residentBytes, 0u);
    // The level does not come from a file; 28 is what settings give when nobody sets it.
    EXPECT_EQ(device.SdkLevel(), 28);
}

TEST(DeviceInfo, ThisMachineReportsMemoryAndProcessors)
{
    // Default settings make the figures those of the running machine, so just lower bounds can be
    // checked.
    const engine::SystemDeviceInfo device;

    EXPECT_GE(device.ProcessorCount(), 1);
    EXPECT_GT(device.SystemMemoryMegabytes(), 0);
    EXPECT_GT(device.ProcessMemoryFigures().residentBytes, 0u);
}

TEST(ApplicationEvents, PauseResumeAndQuitAreAnnouncedOncePerChange)
{
    engine::ApplicationEvents events;
    int paused = 0;
    int resumed = 0;
    int quitting = 0;
    events.OnPaused().Add([&] { ++paused; });
    events.OnResumed().Add([&] { ++resumed; });
    events.OnQuitting().Add([&] { ++quitting; });

    // Nothing is paused yet, so this resume is no change and must stay silent; the final count of
    // 1 comes from the later one.
    events.NotifyResumed();
    events.NotifyPaused();
    events.NotifyPaused();
    EXPECT_TRUE(events.IsPaused());
    events.NotifyResumed();
    events.NotifyQuitting();
    events.NotifyQuitting();

    EXPECT_EQ(paused, 1);
    EXPECT_EQ(resumed, 1);
    EXPECT_EQ(quitting, 1);
    EXPECT_FALSE(events.IsPaused());
    EXPECT_TRUE(events.IsQuitting());
}

} // namespace
