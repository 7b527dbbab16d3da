#pragma once

#include "engine/math/Math.h"
#include "engine/object/Component.h"
#include "engine/serial/EnumNames.h"

#include <cstdint>

namespace engine
{

template <typename T>
class FieldTable;

enum class CanvasScaleMode : std::uint8_t
{
    ConstantPixelSize, // the authored scaleFactor, whatever the screen
    ScaleWithScreenSize, // the screen against the reference resolution, by the match mode
};

enum class ScreenMatchMode : std::uint8_t
{
    // Between the width's ratio (matchWidthOrHeight 0) and the height's (1), geometrically.
    MatchWidthOrHeight,
    // The smaller ratio: the whole reference area fits on the screen.
    Expand,
    // The larger ratio: the reference area covers the screen.
    Shrink,
};

template <>
struct EnumNames<CanvasScaleMode>
{
    static constexpr EnumName<CanvasScaleMode> entries[] = {
        {CanvasScaleMode::ConstantPixelSize, "ConstantPixelSize"},
        {CanvasScaleMode::ScaleWithScreenSize, "ScaleWithScreenSize"}};
};

template <>
struct EnumNames<ScreenMatchMode>
{
    static constexpr EnumName<ScreenMatchMode> entries[] = {{ScreenMatchMode::MatchWidthOrHeight, "MatchWidthOrHeight"},
                                                            {ScreenMatchMode::Expand, "Expand"},
                                                            {ScreenMatchMode::Shrink, "Shrink"}};
};

/// Sets the scale factor of the canvas on its object, so that a layout authored for one screen size fits others.
/// Applied by the UI system at every layout step (a root canvas then refits when the factor changed). Code that
/// needs the reference resolution of what it lives in looks for the nearest one above it:
/// object.GetComponentInParent<CanvasScaler>(true).
class CanvasScaler final : public Component
{
    ENGINE_TYPE(CanvasScaler)

public:
    CanvasScaleMode scaleMode = CanvasScaleMode::ConstantPixelSize;
    float scaleFactor = 1.0f; // above 0; ConstantPixelSize
    Vector2 referenceResolution{800.0f, 600.0f}; // pixels, each above 0; ScaleWithScreenSize
    ScreenMatchMode screenMatchMode = ScreenMatchMode::MatchWidthOrHeight;
    float matchWidthOrHeight = 0.0f; // 0..1

    static void DeclareFields(FieldTable<CanvasScaler>& fields);

    // The factor for a screen of this size in pixels (sizes below 1 count as 1).
    [[nodiscard]] float ScaleFor(const Vector2& screenSize) const;
};

} // namespace engine
