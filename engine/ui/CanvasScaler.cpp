#include "engine/ui/CanvasScaler.h"

#include "engine/serial/FieldTable.h"

#include <algorithm>
#include <cmath>

namespace engine
{

void CanvasScaler::DeclareFields(FieldTable<CanvasScaler>& fields)
{
    fields.Add("scaleMode", &CanvasScaler::scaleMode);
    fields.Add("scaleFactor", &CanvasScaler::scaleFactor).AtLeast(0.0001f);
    fields.Add("referenceResolution", &CanvasScaler::referenceResolution);
    fields.Add("screenMatchMode", &CanvasScaler::screenMatchMode);
    fields.Add("matchWidthOrHeight", &CanvasScaler::matchWidthOrHeight).Range(0.0f, 1.0f);
}

float CanvasScaler::ScaleFor(const Vector2& screenSize) const
{
    if (scaleMode == CanvasScaleMode::ConstantPixelSize)
        return std::isfinite(scaleFactor) && scaleFactor > 0.0f ? scaleFactor : 1.0f;

    // A reference side of no size (or NaN) would divide by zero: it counts as one pixel.
    const auto side = [](float value) { return std::isfinite(value) && value >= 1.0f ? value : 1.0f; };
    const float widthRatio = side(screenSize.x) / side(referenceResolution.x);
    const float heightRatio = side(screenSize.y) / side(referenceResolution.y);
    switch (screenMatchMode)
    {
    case ScreenMatchMode::Expand:
        return std::min(widthRatio, heightRatio);
    case ScreenMatchMode::Shrink:
        return std::max(widthRatio, heightRatio);
    case ScreenMatchMode::MatchWidthOrHeight:
        break;
    }
    // Geometric, so a screen twice as wide and half as high as the reference scales by 1 at a match of 0.5.
    const float match = Clamp01(matchWidthOrHeight);
    return std::exp2(LerpUnclamped(std::log2(widthRatio), std::log2(heightRatio), match));
}

} // namespace engine
