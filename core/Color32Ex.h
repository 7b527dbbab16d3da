#pragma once

#include "engine/math/Color.h"

#include <cstdint>

namespace zentu
{

// Copies of a byte colour with one channel set (0..255), as ColorEx does for float colours.
struct Color32Ex final
{
    Color32Ex() = delete;

    [[nodiscard]] static constexpr engine::Color32 ReplaceR(const engine::Color32& lhs, std::uint8_t val)
    {
        return {val, lhs.g, lhs.b, lhs.a};
    }
    [[nodiscard]] static constexpr engine::Color32 ReplaceG(const engine::Color32& lhs, std::uint8_t val)
    {
        return {lhs.r, val, lhs.b, lhs.a};
    }
    [[nodiscard]] static constexpr engine::Color32 ReplaceB(const engine::Color32& lhs, std::uint8_t val)
    {
        return {lhs.r, lhs.g, val, lhs.a};
    }
    [[nodiscard]] static constexpr engine::Color32 ReplaceA(const engine::Color32& lhs, std::uint8_t val)
    {
        return {lhs.r, lhs.g, lhs.b, val};
    }
};

} // namespace zentu
