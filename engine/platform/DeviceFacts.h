#pragma once

#include <cstdint>
#include <string>

namespace engine
{

enum class ScreenOrientation
{
    Portrait,
    Landscape, // also a square screen
};

// The screen as the window backend reports it; the headless backend keeps these defaults.
struct DisplayInfo
{
    int width = 1280; // pixels of the game's screen: on the desktop its window's drawable, which a resize changes
    int height = 720; // pixels
    int windowWidth = 1280; // the window's size in the desktop's units (fewer than its pixels on a high-DPI display)
    int windowHeight = 720;
    int refreshRateHz = 60;
    float dpi = 0.0f; // as reported; 0 or less when unknown (IDeviceInfo::Dpi falls back)
};

// The graphics device, known once a window with a GL context exists; empty and 0 before (and headless).
struct GraphicsInfo
{
    std::string gpuName;
    std::string glVersion;
    int shaderLevel = 0; // shader model x 10, e.g. 50; 0 when unknown
    int videoMemoryMegabytes = 0; // 0 when unknown
};

// This process's memory, in bytes; 0 for a figure the system does not give.
struct ProcessMemory
{
    std::uint64_t residentBytes = 0; // VmRSS: in RAM now
    std::uint64_t peakResidentBytes = 0; // VmHWM
    std::uint64_t virtualBytes = 0; // VmSize: address space reserved
    std::uint64_t dataBytes = 0; // VmData: heap and other private data
};

} // namespace engine
