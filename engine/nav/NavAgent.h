#pragma once

#include "engine/math/Math.h"
#include "engine/nav/NavPath.h"
#include "engine/object/Component.h"

#include <cstdint>

namespace engine
{

template <typename T>
class FieldTable;
class NavPath;
class NavigationSystem;

/// Walks its object over the navigation mesh of its world: enabled, it is placed on the mesh where its object
/// stands (not at all, with a warning, when the mesh is not near); from then on the crowd steers it to where it
/// is sent, around the other agents, and writes its position, and its heading while it moves, to the object every
/// frame. Disabled, it leaves the crowd and its orders are forgotten. Speeds in metres and degrees per second.
class NavAgent final : public Component
{
    ENGINE_TYPE(NavAgent)

public:
    static void DeclareFields(FieldTable<NavAgent>& fields);

    void OnEnabled() override;
    void OnDisabled() override;

    // Sends it towards the mesh point nearest to destination; false (and no new order) when the mesh has no point
    // near it or the agent is not on a mesh. While stopped it keeps the order and sets off when it is let go.
    bool MoveTo(const Vector3& destination);
    // Sends it along a path found before, towards its last corner, partial paths too; false for an invalid path
    // or one of no corners.
    bool FollowPath(const NavPath& path);
    // A stopped agent stands where it is and keeps its orders.
    void SetStopped(bool stopped);
    void SetSpeed(float metresPerSecond);
    void SetRadius(float metres);
    // Bit n lets it walk area n.
    void SetAreaMask(std::uint32_t areaMask);

    [[nodiscard]] bool IsStopped() const { return m_Stopped; }
    [[nodiscard]] float Speed() const { return m_Speed; }
    [[nodiscard]] float Radius() const { return m_Radius; }
    [[nodiscard]] float Height() const { return m_Height; }
    [[nodiscard]] float TurnSpeed() const { return m_TurnSpeed; }
    [[nodiscard]] float Acceleration() const { return m_Acceleration; }
    [[nodiscard]] float ArrivalDistance() const { return m_ArrivalDistance; }
    [[nodiscard]] std::uint32_t AreaMask() const { return m_AreaMask; }
    // Placed on a mesh and moving with the crowd.
    [[nodiscard]] bool IsOnMesh() const { return m_CrowdIndex >= 0; }
    [[nodiscard]] bool HasDestination() const { return m_HasDestination; }
    [[nodiscard]] const Vector3& Destination() const { return m_Destination; }
    [[nodiscard]] Vector3 Velocity() const;
    // Along the path to the destination; 0 once arrived, infinite while the way is not known yet or without an
    // order.
    [[nodiscard]] float RemainingDistance() const;

private:
    friend class NavigationSystem;

    [[nodiscard]] NavigationSystem* System() const;

    float m_Speed = 3.5f;
    float m_TurnSpeed = 120.0f;
    float m_Acceleration = 8.0f;
    float m_Radius = 0.5f;
    float m_Height = 2.0f;
    float m_ArrivalDistance = 0.0f; // it stops this far short of its destination
    std::uint32_t m_AreaMask = AllNavAreas;
    bool m_Stopped = false;

    // Kept by the navigation system.
    int m_CrowdIndex = -1;
    bool m_HasDestination = false;
    bool m_Arrived = false;
    Vector3 m_Destination{0.0f}; // on the mesh
    std::uint32_t m_DestinationPolygon = 0;
};

} // namespace engine
