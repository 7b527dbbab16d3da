#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace engine::detail
{

// What a navigation tile's bytes say about themselves, read while they are checked.
struct DetourTileFacts
{
    int polygonCount = 0;
    // The box its polygons lie in.
    float boundsMin[3] = {0.0f, 0.0f, 0.0f};
    float boundsMax[3] = {0.0f, 0.0f, 0.0f};
};

// Checks the bytes of one navigation tile before the navigation library may use them: it reads them in place,
// trusting every count and index it finds, so a tile that lies about itself would make it read or write out of
// bounds. data is 4-byte aligned. The tile must sit at (x, y, layer) of the grid its file gives. Empty when the
// tile is sound (facts filled); else the first fault, worded for a message ("polygon 7 names vertex 40 of 12").
[[nodiscard]] std::string CheckDetourTile(const std::uint8_t* data, std::size_t size, std::int32_t x, std::int32_t y,
                                          std::int32_t layer, DetourTileFacts& facts);

} // namespace engine::detail
