#pragma once

#include "engine/math/Color.h"

#include <ostream>

// Failure messages show a byte colour as its hex text.
namespace engine
{
inline void PrintTo(const Color32& color, std::ostream* out)
{
    *out << ToHexRGBA(color);
}
} // namespace engine
