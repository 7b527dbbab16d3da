#pragma once

#include "engine/platform/IDeviceInfo.h"

#include <optional>
#include <string>
#include <utility>

namespace engine
{

struct SystemDeviceInfoSettings
{
    int sdkLevel = 28;
    std::optional<Rect> safeArea; // screen pixels, origin bottom-left; none for the whole screen
    // Where the system's facts are read; tests point these at files of their own.
    std::string cpuInfoFile = "/proc/cpuinfo";
    std::string memoryInfoFile = "/proc/meminfo";
    std::string processStatusFile = "/proc/self/status";
};

/// The real device facts: processor and system memory read from the system once when made, process memory read
/// on every ask, screen and graphics as the window backend sets them (the headless defaults until then). Made once
/// at start-up; the backend keeps a reference to call the setters.
class SystemDeviceInfo final : public IDeviceInfo
{
public:
    explicit SystemDeviceInfo(SystemDeviceInfoSettings settings = {});

    // For the window backend, when its window opens and whenever the screen or window changes.
    void SetDisplay(const DisplayInfo& display) { m_Display = display; }
    // For the window backend, once its GL context exists.
    void SetGraphics(GraphicsInfo graphics) { m_Graphics = std::move(graphics); }
    void SetSafeArea(std::optional<Rect> safeArea) { m_Settings.safeArea = safeArea; }

    [[nodiscard]] DisplayInfo Display() const override { return m_Display; }
    [[nodiscard]] GraphicsInfo Graphics() const override { return m_Graphics; }
    [[nodiscard]] std::optional<Rect> ConfiguredSafeArea() const override { return m_Settings.safeArea; }
    [[nodiscard]] int ProcessorCount() const override { return m_ProcessorCount; }
    [[nodiscard]] std::string ProcessorType() const override { return m_ProcessorType; }
    [[nodiscard]] int SystemMemoryMegabytes() const override { return m_SystemMemoryMegabytes; }
    [[nodiscard]] ProcessMemory ProcessMemoryFigures() const override;
    [[nodiscard]] int SdkLevel() const override { return m_Settings.sdkLevel; }

private:
    SystemDeviceInfoSettings m_Settings;
    DisplayInfo m_Display;
    GraphicsInfo m_Graphics;
    int m_ProcessorCount = 1;
    std::string m_ProcessorType;
    int m_SystemMemoryMegabytes = 0;
};

} // namespace engine
