#pragma once
// A world's navigation: one Detour mesh baked with Recast from the level's static colliders, the
// queries on it, and one crowd that steers every NavMeshAgent around the others. A world has
// navigation from the moment NavMesh::Of(world) is first called (world setup, or an agent waking).
//
// The mesh is (re)built by Build(), and on its own after every scene load. A build first gathers
// the static geometry (NavGeometry) and derives its key; the same key as the mesh in use changes
// nothing, a key found in the cache directory loads that file, and otherwise the mesh is baked and
// written there. A cache file that cannot be trusted is reported with a warning and baked again.
//
// The crowd steps once per fixed step with the fixed step time, after the FixedUpdates (where a
// character motor reads the agents' desired velocities), so agents move the same way on every run.

#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/WorldSystem.h"
#include "engine/math/Vector3.h"
#include "engine/nav/NavMeshSettings.h"
#include "engine/render/RenderBackend.h"

class dtNavMesh;
class dtNavMeshQuery;
class dtCrowd;
class dtQueryFilter;
struct dtCrowdAgent;

namespace corvel {

class NavMeshAgent;
class World;

enum class NavMeshPathStatus {
  PathComplete,  // reaches the destination
  PathPartial,   // ends where the mesh comes closest to a destination it cannot reach
  PathInvalid,   // no path: a start or destination off the mesh
};

struct NavMeshPath {
  NavMeshPathStatus status = NavMeshPathStatus::PathInvalid;
  // From the start to the end, on the mesh; empty when invalid.
  std::vector<Vector3> corners;
};

struct NavMeshHit {
  bool hit = false;
  Vector3 position;
  Vector3 normal;
  float distance = std::numeric_limits<float>::infinity();
};

class NavMesh final : public WorldSystem {
public:
  // What the last Build did.
  enum class Source {
    None,       // no mesh: nothing static to walk on, or the bake failed
    Baked,      // baked from the geometry
    Cache,      // read from the cache directory
    Unchanged,  // the geometry and settings were those of the mesh in use
  };

  // The world's navigation, made and added on first use.
  static NavMesh& Of(World& world);

  explicit NavMesh(World& world);
  ~NavMesh() override;

  NavMeshSettings& Settings() { return settings_; }
  const NavMeshSettings& Settings() const { return settings_; }

  // Builds from the world's static colliders now; true when there is a mesh afterwards.
  bool Build();
  bool HasMesh() const;
  Source LastSource() const;
  // Of the mesh in use (0 without one).
  uint64_t Key() const;
  int PolygonCount() const;
  // How many times this system baked a mesh and how many it read from the cache.
  int Bakes() const;
  int CacheLoads() const;
  // Where the meshes are kept: the setting, else next to the preference store; empty: nowhere.
  std::string CacheDirectory() const;

  // The nearest point of the mesh within `maxDistance` of `source`.
  bool SamplePosition(const Vector3& source, NavMeshHit& hit, float maxDistance) const;
  // Walks a straight line over the mesh from `source` towards `target`: true when an edge of the
  // walkable area stops it first, with where and facing which way; false when it gets there.
  bool Raycast(const Vector3& source, const Vector3& target, NavMeshHit& hit) const;
  // The corners of the shortest path; false when invalid. Start and end are placed on the mesh
  // first (within the agents' size of it).
  bool CalculatePath(const Vector3& source, const Vector3& target, NavMeshPath& path) const;
  // A point on the mesh, each polygon chosen by its area; the draw comes from the world's random.
  bool RandomPoint(Vector3& out) const;

  void FixedStep(World&) override;
  void Shutdown(World&) override;

  // Registration, by the agents themselves while active and enabled.
  void Add(NavMeshAgent& agent);
  void Remove(NavMeshAgent& agent);

  // An agent's state in the crowd (null off the mesh) and its path's corners from where it is.
  const dtCrowdAgent* CrowdAgentOf(const NavMeshAgent& agent) const;
  NavMeshPath AgentPath(const NavMeshAgent& agent) const;

  // The polygons' outlines and every agent's path, for the developer's debug draw.
  void AppendDebugLines(std::vector<LineDraw>& out) const;

private:
  friend class NavMeshAgent;
  // For the agents: the requests they make.
  bool RequestDestination(NavMeshAgent& agent, const Vector3& target);
  void ResetPath(NavMeshAgent& agent);
  bool Warp(NavMeshAgent& agent, const Vector3& position);

  struct Impl;
  NavMeshSettings settings_;
  std::unique_ptr<Impl> impl_;
};

}  // namespace corvel
