#pragma once

namespace engine
{

template <typename T>
class FieldTable;

/// How a level's navigation mesh is baked: the agent it is made for and the size of the voxels it is made from.
/// Authored on the level's LevelNavMesh; read by the bake tool, not by the game. Lengths in metres, angles in
/// degrees.
struct NavBakeSettings
{
    float agentRadius = 0.5f;
    float agentHeight = 2.0f;
    float agentClimb = 0.4f; // the highest step an agent walks up
    float agentMaxSlope = 45.0f;
    float cellSize = 0.15f; // on the ground
    float cellHeight = 0.1f;
    int tileCells = 128; // cells along a tile's side

    static void DeclareFields(FieldTable<NavBakeSettings>& fields);
};

} // namespace engine
