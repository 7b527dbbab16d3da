#pragma once

#include "engine/math/Color.h"

namespace zentu
{

// Copies of a float colour with one channel set, mostly the alpha of interface fades and dimmed states. val is the
// channel's new value, nominally 0..1, taken as it is.
struct ColorEx final
{
    ColorEx() = delete;

    [[nodiscard]] static constexpr engine::Color ReplaceR(const engine::Color& lhs, float val)
    {
        return {val, lhs.g, lhs.b, lhs.a};
    }
    [[nodiscard]] static constexpr engine::Color ReplaceG(const engine::Color& lhs, float val)
    {
        return {lhs.r, val, lhs.b, lhs.a};
    }
    [[nodiscard]] static constexpr engine::Color ReplaceB(const engine::Color& lhs, float val)
    {
        return {lhs.r, lhs.g, val, lhs.a};
    }
    [[nodiscard]] static constexpr engine::Color ReplaceA(const engine::Color& lhs, float val)
    {
        return {lhs.r, lhs.g, lhs.b, val};
    }
};

} // namespace zentu
