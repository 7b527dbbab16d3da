#pragma once

#include "engine/math/Rect.h"
#include "engine/platform/DeviceFacts.h"

#include <optional>

namespace engine
{

// Which way up the screen is held.
enum class ScreenRotation : std::uint8_t
{
    Landscape,
    LandscapeFlipped,
    Portrait,
    PortraitFlipped,
};

/// The screen as the backend knows it now: its size and DPI, the area free of cut-outs and rounded corners, and the
/// way it is turned. The main loop hands it to the device facts whenever the backend reports a change.
struct ScreenFacts
{
    DisplayInfo display;
    // Screen pixels with the origin at the bottom-left; none when the whole screen is safe.
    std::optional<Rect> safeArea;
    ScreenRotation rotation = ScreenRotation::Landscape;
};

} // namespace engine
