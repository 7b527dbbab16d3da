#pragma once

#include "engine/math/Math.h"
#include "engine/math/Rect.h"

#include <cstdint>
#include <optional>

namespace engine
{

class IDeviceInfo;

/// The screen as the interface lays itself out on it: its size in pixels, its DPI and its safe area (the part free
/// of cut-outs and rounded corners), in screen pixels with the origin at the bottom-left. One per UI system. It
/// follows the device facts it was given (the window backend's screen, the desktop's configured safe area) whenever
/// they change, and can be set directly, as headless runs and tests do; the canvases take every change at the next
/// layout step, and the rects whose size changes hear their dimension callbacks. Main thread only.
class Screen final
{
public:
    static constexpr int DefaultWidth = 1280;
    static constexpr int DefaultHeight = 720;
    static constexpr float FallbackDpi = 160.0f;

    [[nodiscard]] int Width() const { return m_Width; }
    [[nodiscard]] int Height() const { return m_Height; }
    [[nodiscard]] Vector2 Size() const { return Vector2(static_cast<float>(m_Width), static_cast<float>(m_Height)); }
    // The reported DPI, or FallbackDpi where none is known (0 or less, or not a number), so callers may divide by it.
    [[nodiscard]] float Dpi() const;
    // The safe area cut to the screen; the whole screen when none is set or nothing of it is left on the screen.
    [[nodiscard]] Rect SafeArea() const;

    // Sizes below 1 pixel are taken as 1; a safe area of none means the whole screen.
    void Set(int width, int height, float dpi, std::optional<Rect> safeArea = std::nullopt);
    void SetSize(int width, int height);
    void SetSafeArea(std::optional<Rect> safeArea);
    void SetDpi(float dpi);
    // A quarter turn: width and height swap, and the safe area turns with the picture (what was at the left edge is
    // at the bottom edge afterwards).
    void Rotate();

    // Takes the device's facts when they differ from the ones it took last (so a value set directly stays until
    // the device reports a change). False when nothing changed.
    bool Follow(const IDeviceInfo& device);

    // Grows by one with every change; the canvases compare it with the one they laid out for.
    [[nodiscard]] std::uint64_t Version() const { return m_Version; }

private:
    struct DeviceReading
    {
        int width = 0;
        int height = 0;
        float dpi = 0.0f;
        std::optional<Rect> safeArea;
        [[nodiscard]] bool operator==(const DeviceReading& other) const;
    };

    int m_Width = DefaultWidth;
    int m_Height = DefaultHeight;
    float m_Dpi = 0.0f;
    std::optional<Rect> m_SafeArea;
    std::uint64_t m_Version = 1;
    std::optional<DeviceReading> m_LastDevice;
};

} // namespace engine
