/*
 * Builds a Bullet shape from a list of vertices and indices: the hull of the vertices when
 * `convex` is set, otherwise a triangle mesh that owns its triangles. The scale is baked into the
 * points, so a new scale needs a new shape. SetMesh raises a version that goes into the shape key,
 * which reveals a replaced mesh without comparing vertices.
 */
#include "engine/physics/MeshCollider.h"

#include <btBulletDynamicsCommon.h>

#include "engine/core/FieldVisitor.h"
#include "engine/physics/BulletMath.h"

namespace corvel {
namespace {

// Bullet's mesh shape only points at its triangles; this one keeps them.
class OwnedMeshShape final : public btBvhTriangleMeshShape {
public:
  // The base is constructed before mesh_, so mesh.get() is read while `mesh` still holds the
  // triangles.
  explicit OwnedMeshShape(std::unique_ptr<btTriangleMesh> mesh)
      : btBvhTriangleMeshShape(mesh.get(), true), mesh_(std::move(mesh)) {}

private:
  std::unique_ptr<btTriangleMesh> mesh_;
};

}  // namespace

void MeshCollider::Fields(FieldVisitor& v) {
  Collider::Fields(v);
  v("convex", convex);
}

void MeshCollider::SetMesh(std::vector<Vector3> vertices, std::vector<int> indices) {
  vertices_ = std::move(vertices);
  indices_ = std::move(indices);
  ++version_;
}

std::unique_ptr<btCollisionShape> MeshCollider::BuildShape(const Vector3& scale) const {
  auto scaled = [&](int i) {
    const Vector3& p = vertices_[static_cast<size_t>(i)];
    return btVector3(p.x * scale.x, p.y * scale.y, p.z * scale.z);
  };
  const int count = static_cast<int>(vertices_.size());
  if (convex) {
    if (vertices_.empty()) return nullptr;
    auto hull = std::make_unique<btConvexHullShape>();
    // Passing false puts off the bounds update, which recalcLocalAabb then does once for all
    // points.
    for (int i = 0; i < count; ++i) hull->addPoint(scaled(i), false);
    // Bullet's margin would grow the hull outwards; keep its surface where the vertices put it.
    hull->setMargin(0);
    hull->recalcLocalAabb();
    return hull;
  }
  auto mesh = std::make_unique<btTriangleMesh>();
  // An incomplete last triple is left out: with 7 indices, triangles start at 0 and 3, and the
  // seventh index is unused.
  for (size_t t = 0; t + 2 < indices_.size(); t += 3) {
    const int a = indices_[t], b = indices_[t + 1], c = indices_[t + 2];
    if (a < 0 || b < 0 || c < 0 || a >= count || b >= count || c >= count) continue;
    mesh->addTriangle(scaled(a), scaled(b), scaled(c));
  }
  if (mesh->getNumTriangles() == 0) return nullptr;
  return std::make_unique<OwnedMeshShape>(std::move(mesh));
}

void MeshCollider::ShapeKey(std::vector<float>& key) const {
  Collider::ShapeKey(key);
  key.insert(key.end(), {convex ? 1.0f : 0.0f, static_cast<float>(version_)});
}

}  // namespace corvel
