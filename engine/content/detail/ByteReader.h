#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <string>

namespace engine::detail
{

// Reads little-endian values from a file's bytes, never past their end: a read that would is refused (none), so
// a reader of a binary format can say where its file ran out instead of reading what is not there.
class ByteReader final
{
public:
    explicit ByteReader(std::span<const std::uint8_t> bytes)
        : m_Bytes(bytes)
    {
    }

    [[nodiscard]] std::size_t Position() const { return m_Position; }
    [[nodiscard]] std::size_t Remaining() const { return m_Bytes.size() - m_Position; }
    [[nodiscard]] std::size_t Size() const { return m_Bytes.size(); }

    [[nodiscard]] std::optional<std::uint16_t> U16() { return Read<std::uint16_t>(); }
    [[nodiscard]] std::optional<std::uint32_t> U32() { return Read<std::uint32_t>(); }
    [[nodiscard]] std::optional<std::uint64_t> U64() { return Read<std::uint64_t>(); }
    [[nodiscard]] std::optional<std::int32_t> I32()
    {
        const auto bits = Read<std::uint32_t>();
        if (!bits)
            return std::nullopt;
        std::int32_t value = 0;
        std::memcpy(&value, &*bits, sizeof value);
        return value;
    }
    [[nodiscard]] std::optional<float> F32()
    {
        const auto bits = Read<std::uint32_t>();
        if (!bits)
            return std::nullopt;
        float value = 0.0f;
        std::memcpy(&value, &*bits, sizeof value);
        return value;
    }
    // The next count bytes, or none when fewer are left.
    [[nodiscard]] std::optional<std::span<const std::uint8_t>> Bytes(std::size_t count)
    {
        if (count > Remaining())
            return std::nullopt;
        const auto taken = m_Bytes.subspan(m_Position, count);
        m_Position += count;
        return taken;
    }
    // Whether the next bytes spell tag ("RIFF"); they are taken when they do.
    [[nodiscard]] bool Tag(const char (&tag)[5])
    {
        if (Remaining() < 4 || std::memcmp(m_Bytes.data() + m_Position, tag, 4) != 0)
            return false;
        m_Position += 4;
        return true;
    }

private:
    template <typename T>
    [[nodiscard]] std::optional<T> Read()
    {
        if (sizeof(T) > Remaining())
            return std::nullopt;
        std::uint64_t value = 0;
        for (std::size_t i = 0; i < sizeof(T); ++i)
            value |= static_cast<std::uint64_t>(m_Bytes[m_Position + i]) << (8 * i);
        m_Position += sizeof(T);
        return static_cast<T>(value);
    }

    std::span<const std::uint8_t> m_Bytes;
    std::size_t m_Position = 0;
};

} // namespace engine::detail
