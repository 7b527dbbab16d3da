#pragma once

#include "engine/math/Color.h"

#include <gtest/gtest.h>

#include <optional>

namespace tests
{

// Whether a pixel read back from the screen shows the colour, each channel within tolerance (0..255), naming both
// when it does not.
inline ::testing::AssertionResult ShowsColor(const std::optional<engine::Color32>& pixel, const engine::Color& expected,
                                             int tolerance)
{
    if (!pixel)
        return ::testing::AssertionFailure() << "the pixel could not be read back";
    const engine::Color32 want = engine::ToColor32(expected);
    const auto close = [tolerance](int a, int b) { return a - b <= tolerance && b - a <= tolerance; };
    if (close(pixel->r, want.r) && close(pixel->g, want.g) && close(pixel->b, want.b))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the screen shows (" << int(pixel->r) << ", " << int(pixel->g) << ", "
                                         << int(pixel->b) << "), not (" << int(want.r) << ", " << int(want.g) << ", "
                                         << int(want.b) << ")";
}

} // namespace tests
