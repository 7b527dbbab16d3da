#pragma once

#include "engine/math/Math.h"

#include <cstdint>
#include <vector>

namespace engine
{

// Area numbers of the navigation mesh and the masks that pick them: bit n of a mask lets an agent or a query
// use area n.
inline constexpr int WalkableNavArea = 0;
inline constexpr int NotWalkableNavArea = 1; // baked as solid ground: no polygon carries it
inline constexpr int MaxNavArea = 15;
inline constexpr std::uint32_t AllNavAreas = 0xFFFFFFFFu;

enum class NavPathStatus : std::uint8_t
{
    Complete, // reaches the point asked for
    Partial, // the point cannot be reached: the path ends where the mesh comes nearest to it
    Invalid, // no path: an end is off the mesh, or there is no mesh
};

/// A path over the navigation mesh from one point to another, as NavigationSystem::FindPath finds it: its status
/// and its corners, from the start to the end, both included. A value; an agent can follow it (NavAgent::FollowPath)
/// while the mesh it was found on is the one in use.
class NavPath final
{
public:
    [[nodiscard]] NavPathStatus Status() const { return m_Status; }
    // Empty for an invalid path.
    [[nodiscard]] const std::vector<Vector3>& Corners() const { return m_Corners; }

private:
    friend class NavigationSystem;

    NavPathStatus m_Status = NavPathStatus::Invalid;
    std::vector<Vector3> m_Corners;
    std::vector<std::uint32_t> m_Polygons; // the mesh's polygons it crosses, first to last
    std::uint64_t m_MeshSerial = 0; // which mesh the polygons belong to
};

} // namespace engine
