/*
 * Converts between PNG bytes and RGBA pixels stored bottom row first, using libpng's simplified
 * interface. ReadPngTexture decodes into a buffer and hands it to the Texture constructor, which
 * enforces the rule that Pixel and EncodePng rely on: the buffer holds exactly width x height x 4
 * bytes. Both directions flip the rows with a negative stride.
 */
#include "engine/content/Texture.h"

#include "engine/base/Log.h"

#include <png.h>

#include <cstring>
#include <utility>

namespace engine
{

Texture::Texture(std::uint32_t width, std::uint32_t height, std::vector<std::uint8_t> pixels)
    : m_Width(width)
    , m_Height(height)
    , m_Pixels(std::move(pixels))
{
    // Widened before multiplying, since 65536 x 65536 would wrap to 0 in 32 bits. A 2 x 2 texture
    // needs 16 bytes.
    if (m_Pixels.size() != static_cast<std::size_t>(m_Width) * m_Height * 4u)
    {
        ENGINE_LOG_ERROR("A texture of ", width, " x ", height, " pixels was given ", m_Pixels.size(),
                         " bytes; it is left empty");
        m_Width = 0;
        m_Height = 0;
        m_Pixels.clear();
    }
}

Color32 Texture::Pixel(std::uint32_t x, std::uint32_t y) const
{
    if (x >= m_Width || y >= m_Height)
        return Color32{0, 0, 0, 0};
    // In a texture 4 pixels wide, pixel (1, 2) starts at byte (2 * 4 + 1) * 4 = 36.
    const std::size_t at = (static_cast<std::size_t>(y) * m_Width + x) * 4u;
    return Color32{m_Pixels[at], m_Pixels[at + 1], m_Pixels[at + 2], m_Pixels[at + 3]};
}

BinaryRead<Texture> ReadPngTexture(FileBytes bytes)
{
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    // libpng's simplified reader keeps its error handling inside: a bad file makes the call fail with a message.
    if (png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()) == 0)
    {
        std::string reason = Concat("not a readable PNG file: ", image.message);
        png_image_free(&image);
        return {nullptr, std::move(reason)};
    }
    // Only the header has been read so far, so the limit holds before the pixel buffer is
    // allocated: at most 8192 * 8192 * 4 bytes, or 256 MiB.
    if (image.width == 0 || image.height == 0 || image.width > Texture::MaxEdge || image.height > Texture::MaxEdge)
    {
        std::string reason = Concat("its header claims ", image.width, " x ", image.height,
                                    " pixels; a texture has 1 to ", Texture::MaxEdge, " on each side");
        png_image_free(&image);
        return {nullptr, std::move(reason)};
    }
    // Beginning the read set format to the file's own; changing it makes libpng convert to RGBA.
    // It must be set before the size and stride macros, which compute from it.
    image.format = PNG_FORMAT_RGBA;
    const std::uint32_t width = image.width;
    const std::uint32_t height = image.height;
    std::vector<std::uint8_t> pixels(PNG_IMAGE_SIZE(image));
    // A negative stride has libpng write the bottom row first.
    const auto stride = -static_cast<png_int_32>(PNG_IMAGE_ROW_STRIDE(image));
    if (png_image_finish_read(&image, nullptr, pixels.data(), stride, nullptr) == 0)
    {
        std::string reason = Concat("its image data cannot be read (", width, " x ", height, "): ", image.message);
        png_image_free(&image);
        return {nullptr, std::move(reason)};
    }
    return {std::make_shared<Texture>(width, height, std::move(pixels)), {}};
}

} // namespace engine

namespace engine
{

std::vector<std::uint8_t> EncodePng(const Texture& texture)
{
    if (texture.Width() == 0 || texture.Height() == 0)
        return {};
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = texture.Width();
    image.height = texture.Height();
    image.format = PNG_FORMAT_RGBA;
    // The texture's rows run from the bottom; a negative stride has libpng take the top row first.
    const auto stride = -static_cast<png_int_32>(PNG_IMAGE_ROW_STRIDE(image));
    png_alloc_size_t size = 0;
    // With no buffer given, this call only measures the encoded size, so the image is encoded
    // twice in all.
    if (png_image_write_get_memory_size(image, size, 0, texture.Pixels().data(), stride, nullptr) == 0)
    {
        png_image_free(&image);
        return {};
    }
    std::vector<std::uint8_t> bytes(size);
    if (png_image_write_to_memory(&image, bytes.data(), &size, 0, texture.Pixels().data(), stride, nullptr) == 0)
    {
        png_image_free(&image);
        return {};
    }
    // The write sets size to the bytes actually written, so any excess is trimmed.
    bytes.resize(size);
    return bytes;
}

} // namespace engine
