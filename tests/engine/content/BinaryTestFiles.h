#pragma once

#include <png.h>

#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

namespace tests
{

// The bytes of binary content files as the content tools write them, built in memory for the tests, with the
// helpers to spoil them.

inline void PutU16(std::string& out, std::uint16_t value)
{
    out.push_back(static_cast<char>(value & 0xFF));
    out.push_back(static_cast<char>(value >> 8));
}

inline void PutU32(std::string& out, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

inline void PutF32(std::string& out, float value)
{
    std::uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    PutU32(out, bits);
}

inline void SetU32(std::string& bytes, std::size_t at, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + static_cast<std::size_t>(i)] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

// An RGBA PNG of width x height pixels, rows top to bottom as PNG stores them.
inline std::string PngBytes(std::uint32_t width, std::uint32_t height, const std::vector<std::uint8_t>& topDownRgba)
{
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = width;
    image.height = height;
    image.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    if (png_image_write_to_memory(&image, nullptr, &size, 0, topDownRgba.data(), 0, nullptr) == 0)
        throw std::runtime_error(image.message);
    std::string bytes(size, '\0');
    if (png_image_write_to_memory(&image, bytes.data(), &size, 0, topDownRgba.data(), 0, nullptr) == 0)
        throw std::runtime_error(image.message);
    bytes.resize(size);
    return bytes;
}

// The same PNG with a header that claims another size; its checksum is made right, so only the size lies.
inline std::string WithPngSize(std::string png, std::uint32_t width, std::uint32_t height)
{
    // Signature (8), then the IHDR chunk: length (4), "IHDR" (4), width and height big-endian, ..., CRC after 13.
    const auto putBig = [&png](std::size_t at, std::uint32_t value) {
        for (int i = 0; i < 4; ++i)
            png[at + static_cast<std::size_t>(i)] = static_cast<char>((value >> (24 - 8 * i)) & 0xFF);
    };
    putBig(16, width);
    putBig(20, height);
    std::uint32_t crc = 0xFFFFFFFFu;
    for (std::size_t i = 12; i < 12 + 4 + 13; ++i)
    {
        crc ^= static_cast<std::uint8_t>(png[i]);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    putBig(29, crc ^ 0xFFFFFFFFu);
    return png;
}

// A PCM WAV file; samples are the raw sample bytes.
inline std::string WavBytes(std::uint16_t channels, std::uint32_t sampleRate, std::uint16_t bits,
                            const std::string& samples)
{
    std::string fmt;
    PutU16(fmt, 1);
    PutU16(fmt, channels);
    PutU32(fmt, sampleRate);
    PutU32(fmt, sampleRate * channels * (bits / 8u));
    PutU16(fmt, static_cast<std::uint16_t>(channels * (bits / 8u)));
    PutU16(fmt, bits);
    std::string body = "WAVE";
    body += "fmt ";
    PutU32(body, static_cast<std::uint32_t>(fmt.size()));
    body += fmt;
    body += "LIST";
    PutU32(body, 3);
    body += "abc";
    body.push_back('\0'); // the pad byte of an odd chunk
    body += "data";
    PutU32(body, static_cast<std::uint32_t>(samples.size()));
    body += samples;
    std::string file = "RIFF";
    PutU32(file, static_cast<std::uint32_t>(body.size()));
    return file + body;
}

// Offset of the "data" chunk's size in WavBytes' output.
constexpr std::size_t WavDataSizeAt = 4 + 4 + 4 + 8 + 16 + 8 + 4 + 4;

inline std::string Samples16(const std::vector<std::int16_t>& samples)
{
    std::string out;
    for (const std::int16_t sample : samples)
        PutU16(out, static_cast<std::uint16_t>(sample));
    return out;
}

// A mesh file of one triangle with normals and texture coordinates.
inline std::string TriangleMeshBytes(std::uint32_t vertexCountInHeader = 3, std::uint32_t lastIndex = 2)
{
    std::string out = "ZMSH";
    PutU16(out, 1);
    PutU16(out, 1 | 2);
    PutU32(out, vertexCountInHeader);
    PutU32(out, 3);
    const float positions[] = {0, 0, 0, 1, 0, 0, 0, 2, -1};
    for (const float value : positions)
        PutF32(out, value);
    for (int i = 0; i < 3; ++i)
    {
        PutF32(out, 0);
        PutF32(out, 0);
        PutF32(out, -1);
    }
    const float uvs[] = {0, 0, 1, 0, 0, 1};
    for (const float value : uvs)
        PutF32(out, value);
    PutU32(out, 0);
    PutU32(out, 1);
    PutU32(out, lastIndex);
    return out;
}

struct NavTileBytes
{
    std::int32_t x;
    std::int32_t y;
    std::string data;
};

inline std::string NavMeshBytes(const std::vector<NavTileBytes>& tiles, std::uint32_t tileCountInHeader)
{
    std::string out = "ZNAV";
    PutU16(out, 1);
    PutU16(out, 0);
    PutF32(out, -10.0f);
    PutF32(out, 0.0f);
    PutF32(out, -20.0f);
    PutF32(out, 32.0f);
    PutF32(out, 32.0f);
    PutU32(out, tileCountInHeader);
    for (const NavTileBytes& tile : tiles)
    {
        PutU32(out, static_cast<std::uint32_t>(tile.x));
        PutU32(out, static_cast<std::uint32_t>(tile.y));
        PutU32(out, 0);
        PutU32(out, static_cast<std::uint32_t>(tile.data.size()));
        out += tile.data;
    }
    return out;
}

} // namespace tests
