/*
 * Derives DPI, orientation and safe area from the raw facts, asking the implementation afresh on
 * each call and keeping nothing.
 */
#include "engine/platform/IDeviceInfo.h"

#include <algorithm>
#include <cmath>

namespace engine
{

float IDeviceInfo::Dpi() const
{
    const float reported = Display().dpi;
    return std::isfinite(reported) && reported > 0.0f ? reported : FallbackDpi;
}

ScreenOrientation IDeviceInfo::Orientation() const
{
    const DisplayInfo display = Display();
    // A square display counts as landscape.
    return display.width >= display.height ? ScreenOrientation::Landscape : ScreenOrientation::Portrait;
}

Rect IDeviceInfo::SafeArea() const
{
    const DisplayInfo display = Display();
    const Rect screen{0.0f, 0.0f, static_cast<float>(display.width), static_cast<float>(display.height)};
    const auto configured = ConfiguredSafeArea();
    if (!configured)
        return screen;
    // On a screen 1000 wide, a configured x range of -20 to 1100 becomes 0 to 1000.
    const float xMin = std::max(configured->XMin(), screen.XMin());
    const float yMin = std::max(configured->YMin(), screen.YMin());
    const float xMax = std::min(configured->XMax(), screen.XMax());
    const float yMax = std::min(configured->YMax(), screen.YMax());
    // The negated form also sends a NaN edge to the whole screen, since comparisons with NaN are
    // false.
    if (!(xMax > xMin && yMax > yMin))
        return screen;
    return Rect{xMin, yMin, xMax - xMin, yMax - yMin};
}

} // namespace engine
