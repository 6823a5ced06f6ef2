#pragma once
// How a world's navigation mesh is baked and how many agents its crowd holds. The agent sizes
// here shape the mesh (it keeps `agentRadius` from every wall); an agent's own radius only
// steers its avoidance of the others.

#include <string>

namespace corvel {

struct NavMeshSettings {
  float agentRadius = 0.5f;
  float agentHeight = 2.0f;
  // The highest step an agent walks up.
  float agentClimb = 0.4f;
  // Degrees; steeper ground is not walkable.
  float agentMaxSlope = 45.0f;
  // The voxel grid: `cellSize` across, `cellHeight` up. Finer is closer to the geometry and slower.
  float cellSize = 0.2f;
  float cellHeight = 0.1f;
  // Islands smaller than this (square metres) are dropped; regions smaller than `mergeRegionArea`
  // are merged into their neighbours.
  float minRegionArea = 0.5f;
  float mergeRegionArea = 8.0f;
  float maxEdgeLength = 12.0f;
  float maxSimplificationError = 1.3f;
  // Agents the world's crowd can hold at once; further agents wait off the mesh.
  int maxAgents = 256;
  // Where baked meshes are kept between runs. Empty: next to the world's preference store
  // (the data directory), or nowhere when the world has none.
  std::string cacheDirectory;
  // Rebuild (or load from the cache) whenever a scene finishes loading.
  bool buildOnSceneLoad = true;
};

}  // namespace corvel
