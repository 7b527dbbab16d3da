#pragma once

#include "engine/platform/IDeviceInfo.h"

#include <optional>
#include <string>

namespace engine
{

/// Device facts a test sets as it likes; the shared rules of IDeviceInfo (DPI fallback, orientation, safe area)
/// still apply to them.
class FakeDeviceInfo final : public IDeviceInfo
{
public:
    DisplayInfo display;
    GraphicsInfo graphics;
    std::optional<Rect> safeArea;
    int processorCount = 4;
    std::string processorType = "Test CPU";
    int systemMemoryMegabytes = 4096;
    ProcessMemory processMemory;
    int sdkLevel = 28;

    [[nodiscard]] DisplayInfo Display() const override { return display; }
    [[nodiscard]] GraphicsInfo Graphics() const override { return graphics; }
    [[nodiscard]] std::optional<Rect> ConfiguredSafeArea() const override { return safeArea; }
    [[nodiscard]] int ProcessorCount() const override { return processorCount; }
    [[nodiscard]] std::string ProcessorType() const override { return processorType; }
    [[nodiscard]] int SystemMemoryMegabytes() const override { return systemMemoryMegabytes; }
    [[nodiscard]] ProcessMemory ProcessMemoryFigures() const override { return processMemory; }
    [[nodiscard]] int SdkLevel() const override { return sdkLevel; }
};

} // namespace engine
