#pragma once

namespace engine::detail
{

// For a static_assert in the branch of an if constexpr that no valid use reaches.
template <typename>
inline constexpr bool AlwaysFalse = false;

} // namespace engine::detail
