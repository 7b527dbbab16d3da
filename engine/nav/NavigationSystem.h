#pragma once

#include "engine/math/Math.h"
#include "engine/nav/NavPath.h"
#include "engine/object/WorldSystem.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine
{

class NavAgent;
class NavMeshData;

// A point of the navigation mesh found near another point.
struct NavMeshPoint
{
    Vector3 position{0.0f};
    float distance = 0.0f; // from the point asked about
    int area = WalkableNavArea;
};

// The navigation mesh as triangles, for drawing its borders: three indices per triangle, one area per triangle.
struct NavTriangulation
{
    std::vector<Vector3> vertices;
    std::vector<int> indices;
    std::vector<int> areas;
};

/// The navigation of one world: the baked navigation mesh of the level that is in play, the queries on it, and the
/// agents that walk it (a crowd that steers them around each other). The level's NavigationMesh component hands it
/// the mesh; agents join while they are enabled. Every query runs on the main thread and answers "nothing" rather
/// than failing: no mesh, a point that is not finite or far from the mesh gives no point and an invalid path.
class NavigationSystem final : public WorldSystem
{
public:
    static constexpr SystemSlot Slot = SystemSlot::Navigation;
    // How far from the mesh, across and up or down, the ends of a path or an agent's place may lie.
    static constexpr float EndSearchAcross = 1.0f;
    static constexpr float EndSearchUpDown = 2.0f;
    static constexpr int MaxAgents = 128;

    NavigationSystem();
    ~NavigationSystem() override;
    NavigationSystem(const NavigationSystem&) = delete;
    NavigationSystem& operator=(const NavigationSystem&) = delete;

    // Puts the mesh in play in place of the one there; the agents move over to it. A mesh whose tiles the
    // navigation library cannot use is refused (false, an error naming the asset's file and the tile), and the
    // one in play stays.
    bool SetMesh(std::shared_ptr<const NavMeshData> mesh);
    // Takes the mesh out of play if it is the one in play; agents stay where they are, off any mesh.
    void ClearMesh(const NavMeshData& mesh);
    [[nodiscard]] const NavMeshData* Mesh() const { return m_Mesh.get(); }

    // The point of the mesh nearest to point, on an area of the mask, no farther than maxDistance from it.
    [[nodiscard]] std::optional<NavMeshPoint> NearestPoint(const Vector3& point, float maxDistance,
                                                           std::uint32_t areaMask = AllNavAreas) const;
    // The shortest path over the areas of the mask. Invalid when either end lies farther from the mesh than the
    // end search reaches; partial, ending where the mesh comes nearest to `to`, when `to` cannot be reached.
    [[nodiscard]] NavPath FindPath(const Vector3& from, const Vector3& to, std::uint32_t areaMask = AllNavAreas) const;
    // Every polygon of the mesh, fanned into triangles; empty without a mesh.
    [[nodiscard]] NavTriangulation Triangulate() const;

    // Moves the agents one frame of deltaSeconds (nothing at 0 or less) and writes their poses to their objects.
    void Update(float deltaSeconds);

    // The world's Navigation step: Update by the frame's scaled delta.
    [[nodiscard]] SystemSteps Steps() const override { return StepBit(SystemStep::Navigation); }
    void RunStep(SystemStep step, World& world) override;

private:
    friend class NavAgent;
    struct Impl;

    // Called by agents as they are enabled and disabled, and as their settings or orders change.
    void AddAgent(NavAgent& agent);
    void RemoveAgent(NavAgent& agent);
    void RefreshAgent(NavAgent& agent);
    [[nodiscard]] bool MoveAgent(NavAgent& agent, const Vector3& destination);
    [[nodiscard]] bool MoveAgentAlong(NavAgent& agent, const NavPath& path);
    void StopAgent(NavAgent& agent);
    [[nodiscard]] Vector3 AgentVelocity(const NavAgent& agent) const;
    [[nodiscard]] float AgentRemainingDistance(const NavAgent& agent) const;
    // Puts the agent in the crowd at its object's position when the mesh is near enough.
    void PlaceAgent(NavAgent& agent);

    std::shared_ptr<const NavMeshData> m_Mesh;
    std::uint64_t m_MeshSerial = 0;
    std::vector<NavAgent*> m_Agents; // every enabled agent, placed or not, in the order they were enabled
    std::unique_ptr<Impl> m_Impl;
};

} // namespace engine
