#pragma once

#include <cstdint>

namespace zentu
{

// The four nanobot kinds; their ids in the data, the table and on the wire are "nanobot1" to "nanobot4".
enum class Nanobot : std::int32_t
{
    Id1 = 0,
    Id2 = 1,
    Id3 = 2,
    Id4 = 3,
};

} // namespace zentu
