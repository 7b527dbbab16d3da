/*
 * Keeps the screen's size, DPI and safe area as they were given and corrects the DPI and safe area
 * when they are read. All changes go through Set, which also raises the version that tells readers
 * to lay out again. Follow copies the device's facts into the same fields, but only when they
 * differ from its previous reading.
 */
#include "engine/ui/Screen.h"

#include "engine/platform/IDeviceInfo.h"

#include <algorithm>
#include <cmath>

namespace engine
{

bool Screen::DeviceReading::operator==(const DeviceReading& other) const
{
    const auto sameRect = [](const std::optional<Rect>& a, const std::optional<Rect>& b) {
        if (a.has_value() != b.has_value())
            return false;
        // Both are set or both are empty by now, so one test covers the empty case.
        return !a || (a->x == b->x && a->y == b->y && a->width == b->width && a->height == b->height);
    };
    return width == other.width && height == other.height && dpi == other.dpi && sameRect(safeArea, other.safeArea);
}

float Screen::Dpi() const
{
    return std::isfinite(m_Dpi) && m_Dpi > 0.0f ? m_Dpi : FallbackDpi;
}

Rect Screen::SafeArea() const
{
    const Rect whole{0.0f, 0.0f, static_cast<float>(m_Width), static_cast<float>(m_Height)};
    if (!m_SafeArea)
        return whole;
    const float x0 = std::max(m_SafeArea->XMin(), 0.0f);
    const float y0 = std::max(m_SafeArea->YMin(), 0.0f);
    const float x1 = std::min(m_SafeArea->XMax(), whole.width);
    const float y1 = std::min(m_SafeArea->YMax(), whole.height);
    // NaN fails both tests as well, and then the whole screen is the safe area.
    if (!(x1 > x0) || !(y1 > y0))
        return whole;
    return Rect{x0, y0, x1 - x0, y1 - y0};
}

void Screen::Set(int width, int height, float dpi, std::optional<Rect> safeArea)
{
    m_Width = std::max(width, 1);
    m_Height = std::max(height, 1);
    m_Dpi = dpi;
    // Stored uncut: SafeArea() cuts it to the size in force at the time, so a later resize starts
    // from the full rect.
    m_SafeArea = safeArea;
    ++m_Version;
}

void Screen::SetSize(int width, int height)
{
    Set(width, height, m_Dpi, m_SafeArea);
}

void Screen::SetSafeArea(std::optional<Rect> safeArea)
{
    Set(m_Width, m_Height, m_Dpi, safeArea);
}

void Screen::SetDpi(float dpi)
{
    Set(m_Width, m_Height, dpi, m_SafeArea);
}

void Screen::Rotate()
{
    // A point (x, y) of the old screen lands at (oldHeight - y, x): the left edge becomes the bottom edge.
    const float oldHeight = static_cast<float>(m_Height);
    // On a 1280x720 screen, the safe area (100, 0, 1180, 720) becomes (0, 100, 720, 1180) on
    // 720x1280: the gap of 100 at the left is now at the bottom.
    std::optional<Rect> turned;
    if (m_SafeArea)
        turned = Rect{oldHeight - m_SafeArea->YMax(), m_SafeArea->XMin(), m_SafeArea->height, m_SafeArea->width};
    Set(m_Height, m_Width, m_Dpi, turned);
}

bool Screen::Follow(const IDeviceInfo& device)
{
    const DisplayInfo display = device.Display();
    DeviceReading reading{display.width, display.height, display.dpi, device.ConfiguredSafeArea()};
    // The comparison is with the last reading, not with the current fields, which may have been
    // set directly since. The first call has no reading and takes the facts.
    if (m_LastDevice && *m_LastDevice == reading)
        return false;
    m_LastDevice = reading;
    Set(reading.width, reading.height, reading.dpi, reading.safeArea);
    return true;
}

} // namespace engine
