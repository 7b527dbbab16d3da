#pragma once

#include "engine/content/BinaryRead.h"
#include "engine/content/DeviceAsset.h"
#include "engine/math/Color.h"

#include <cstdint>
#include <vector>

namespace engine
{

/// An image of RGBA bytes, loaded from a PNG file (sprite atlases, effect and world textures) or made in code.
/// Rows run bottom to top (row 0 is the bottom one), as screen and texture coordinates do in the engine, so pixel
/// (x, y) has its origin at the bottom-left corner. Shared through Resources and immutable once loaded; the
/// render device keeps its GPU copy through DeviceUploads.
class Texture final : public DeviceAsset
{
    ENGINE_TYPE(Texture)

public:
    // The largest edge a texture may have, in pixels; a file claiming more is refused before anything is
    // allocated for it.
    static constexpr std::uint32_t MaxEdge = 8192;

    // pixels holds width x height RGBA quadruples, bottom row first; a texture with the wrong count of bytes is
    // made empty (0 x 0).
    Texture(std::uint32_t width, std::uint32_t height, std::vector<std::uint8_t> pixels);

    [[nodiscard]] std::uint32_t Width() const { return m_Width; }
    [[nodiscard]] std::uint32_t Height() const { return m_Height; }
    [[nodiscard]] const std::vector<std::uint8_t>& Pixels() const { return m_Pixels; }
    // x and y from the bottom-left corner; outside the image, transparent black.
    [[nodiscard]] Color32 Pixel(std::uint32_t x, std::uint32_t y) const;

private:
    std::uint32_t m_Width;
    std::uint32_t m_Height;
    std::vector<std::uint8_t> m_Pixels;
};

// Reads a PNG file of any colour type and bit depth into 8-bit RGBA; a file that is not PNG, is truncated, fails a
// checksum or claims more than MaxEdge pixels on a side gives the reason instead.
[[nodiscard]] BinaryRead<Texture> ReadPngTexture(FileBytes bytes);

// The texture as a PNG file's bytes (8-bit RGBA); empty when libpng cannot write it.
[[nodiscard]] std::vector<std::uint8_t> EncodePng(const Texture& texture);

} // namespace engine
