#pragma once
// The triangles a navigation mesh is baked from, in world space, and the key that names a bake
// of them: the same triangles and settings give the same key on every run.

#include <cstdint>
#include <vector>

#include "engine/math/Vector3.h"
#include "engine/nav/NavMeshSettings.h"

namespace corvel {

class Collider;
class World;

class NavGeometry {
public:
  // Every collider that counts as level geometry: enabled on an active object, not a trigger,
  // not a character collider, and moved by no body.
  static NavGeometry FromWorld(World& world);
  static bool IsStaticGeometry(const Collider& collider);

  // The collider's shape where the physics places it. Solid shapes keep their faces pointing
  // out; open meshes and terrain face up, so either side of a floor is walked on.
  void AddCollider(const Collider& collider);
  void AddTriangle(const Vector3& a, const Vector3& b, const Vector3& c);

  bool Empty() const { return triangles_.empty(); }
  int VertexCount() const { return static_cast<int>(vertices_.size() / 3); }
  int TriangleCount() const { return static_cast<int>(triangles_.size() / 3); }
  const std::vector<float>& Vertices() const { return vertices_; }
  const std::vector<int>& Triangles() const { return triangles_; }

  // FNV-1a over the triangles' bits and the settings that shape the mesh.
  uint64_t Key(const NavMeshSettings& settings) const;

private:
  std::vector<float> vertices_;  // x, y, z per vertex
  std::vector<int> triangles_;   // three vertex indices per triangle
};

}  // namespace corvel
