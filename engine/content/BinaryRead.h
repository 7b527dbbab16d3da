#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace engine
{

/// What a reader of a binary file gives: the asset, or why the bytes make none ("truncated: ..."), never both.
template <typename T>
struct BinaryRead
{
    std::shared_ptr<T> asset;
    std::string error;
};

// The bytes of a binary content file, as handed to its reader.
using FileBytes = std::span<const std::uint8_t>;

} // namespace engine
