#pragma once

#include <cstdint>
#include <string_view>

namespace engine::detail
{

/// Builds a GLSL 3.30 core program from its two stages: each stage is "#version 330 core", then shared (functions
/// both stages may call; empty for none), then its own body. The name is what the log calls the program when a stage
/// does not compile or the program does not link (with the driver's message); 0 then. Only while a GL context is
/// current; the caller deletes the program.
[[nodiscard]] std::uint32_t BuildGlProgram(std::string_view vertexBody, std::string_view fragmentBody,
                                           std::string_view shared, std::string_view name);

} // namespace engine::detail
