#pragma once

#include "engine/math/Rect.h"
#include "engine/platform/DeviceFacts.h"

#include <optional>
#include <string>

namespace engine
{

/// Facts about the device the game runs on, for diagnostics, quality choices and input scaling. Injected; main
/// thread only. The implementations give the raw facts; the rules shared by all of them (the DPI fallback,
/// orientation, safe area) are applied here.
class IDeviceInfo
{
public:
    static constexpr float FallbackDpi = 160.0f;

    virtual ~IDeviceInfo() = default;

    [[nodiscard]] virtual DisplayInfo Display() const = 0;
    [[nodiscard]] virtual GraphicsInfo Graphics() const = 0;
    // The safe area that was configured, in screen pixels with the origin at the bottom-left; none for the whole
    // screen.
    [[nodiscard]] virtual std::optional<Rect> ConfiguredSafeArea() const = 0;
    [[nodiscard]] virtual int ProcessorCount() const = 0; // at least 1
    [[nodiscard]] virtual std::string ProcessorType() const = 0; // empty when the system does not say
    [[nodiscard]] virtual int SystemMemoryMegabytes() const = 0; // 0 when unknown
    [[nodiscard]] virtual ProcessMemory ProcessMemoryFigures() const = 0;
    // The operating-system level that quality rules compare against; a setting on desktop.
    [[nodiscard]] virtual int SdkLevel() const = 0;

    [[nodiscard]] int ScreenWidth() const { return Display().width; }
    [[nodiscard]] int ScreenHeight() const { return Display().height; }
    [[nodiscard]] int RefreshRateHz() const { return Display().refreshRateHz; }
    // The reported DPI, or FallbackDpi when it is 0 or less or not a number, so callers may divide by it.
    [[nodiscard]] float Dpi() const;
    [[nodiscard]] ScreenOrientation Orientation() const;
    // The configured safe area cut to the screen; the whole screen when none is configured or nothing of it is left.
    [[nodiscard]] Rect SafeArea() const;
};

} // namespace engine
