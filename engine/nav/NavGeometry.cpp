/*
 * Collects world-space triangles from a world's static colliders and hashes them together with the
 * bake settings. FromWorld filters the colliders, and AddCollider turns each one's Bullet shape
 * into triangles by a concave or a convex route; both append through AddTriangle. The winding
 * matters because it tells an upward face from a downward one, so each route settles it in its own
 * way.
 */
#include "engine/nav/NavGeometry.h"

#include <cmath>
#include <cstring>
#include <memory>

#include <BulletCollision/CollisionShapes/btShapeHull.h>
#include <btBulletDynamicsCommon.h>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/physics/BulletMath.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Collider.h"

namespace corvel {
namespace {

// Bullet hands a concave shape's triangles in the shape's own frame.
struct TriangleSink final : btTriangleCallback {
  // Borrowed: the sink lives no longer than the AddCollider call that sets it.
  NavGeometry* out = nullptr;
  btTransform frame;
  void processTriangle(btVector3* t, int, int) override {
    out->AddTriangle(FromBt(frame * t[0]), FromBt(frame * t[1]), FromBt(frame * t[2]));
  }
};

// An upward triangle in Recast's sense has (b - a) × (c - a) pointing up.
Vector3 Normal(const Vector3& a, const Vector3& b, const Vector3& c) { return Vector3::Cross(b - a, c - a); }

// One FNV-1a round per byte. Since raw bytes are hashed, 0.0f and -0.0f give different keys, and T
// must not contain padding.
template <class T>
void Mix(uint64_t& hash, const T& value) {
  unsigned char bytes[sizeof(T)];
  std::memcpy(bytes, &value, sizeof(T));
  for (unsigned char byte : bytes) {
    hash ^= byte;
    hash *= 1099511628211ull;
  }
}

}  // namespace

bool NavGeometry::IsStaticGeometry(const Collider& collider) {
  if (!collider.IsActiveAndEnabled() || collider.isTrigger) return false;
  if (dynamic_cast<const CharacterController*>(&collider)) return false;
  return collider.AttachedRigidbody() == nullptr;
}

NavGeometry NavGeometry::FromWorld(World& world) {
  NavGeometry geometry;
  for (Collider* c : world.FindObjectsOfType<Collider>())
    if (IsStaticGeometry(*c)) geometry.AddCollider(*c);
  return geometry;
}

void NavGeometry::AddCollider(const Collider& collider) {
  const Transform& t = collider.transform();
  std::unique_ptr<btCollisionShape> shape = collider.BuildShape(t.LossyScale());
  if (!shape) return;
  // The world scale has gone into the shape above, because this frame carries just a position and
  // a rotation.
  const btTransform frame =
      ToBt(t.TransformPoint(collider.ShapeCenter()), t.Rotation() * collider.ShapeRotation());

  if (shape->isConcave()) {
    // Open surfaces: a floor is a floor whichever way its triangles wind.
    const size_t first = triangles_.size();
    TriangleSink sink;
    sink.out = this;
    sink.frame = frame;
    const btVector3 huge(1e30f, 1e30f, 1e30f);
    // The enormous box makes Bullet report the whole shape instead of a part of it.
    static_cast<btConcaveShape*>(shape.get())->processAllTriangles(&sink, -huge, huge);
    // Starts at the first triangle added here, so solids added earlier keep their downward faces.
    for (size_t i = first; i < triangles_.size(); i += 3) {
      auto at = [&](size_t k) {
        const size_t v = static_cast<size_t>(triangles_[k]) * 3;
        return Vector3(vertices_[v], vertices_[v + 1], vertices_[v + 2]);
      };
      // For a = (0, 0, 0), b = (1, 0, 0), c = (0, 0, 1) the normal is (0, -1, 0), so b and c
      // change places.
      if (Normal(at(i), at(i + 1), at(i + 2)).y < 0) std::swap(triangles_[i + 1], triangles_[i + 2]);
    }
    return;
  }
  if (!shape->isConvex()) return;

  // The hull is a polyhedron over sampled points, so a curved shape such as a sphere is
  // approximated.
  btShapeHull hull(static_cast<btConvexShape*>(shape.get()));
  if (!hull.buildHull(0) || hull.numTriangles() == 0) return;
  const btVector3* points = hull.getVertexPointer();
  const unsigned int* indices = hull.getIndexPointer();
  // The average of the hull's vertices lies inside it, which gives a reference for telling outward
  // normals from inward ones.
  Vector3 centroid;
  for (int i = 0; i < hull.numVertices(); ++i) centroid += FromBt(frame * points[i]);
  centroid /= static_cast<float>(hull.numVertices());
  for (int i = 0; i < hull.numTriangles(); ++i) {
    const Vector3 a = FromBt(frame * points[indices[i * 3]]);
    Vector3 b = FromBt(frame * points[indices[i * 3 + 1]]);
    Vector3 c = FromBt(frame * points[indices[i * 3 + 2]]);
    // A solid's faces point away from its inside, so its underside is never walked on.
    if (Vector3::Dot(Normal(a, b, c), a - centroid) < 0) std::swap(b, c);
    AddTriangle(a, b, c);
  }
}

void NavGeometry::AddTriangle(const Vector3& a, const Vector3& b, const Vector3& c) {
  // A NaN or infinite coordinate makes the sum non-finite, so one test covers all nine and the
  // triangle is dropped.
  if (!std::isfinite(a.x + a.y + a.z + b.x + b.y + b.z + c.x + c.y + c.z)) return;
  // Vertices are not shared between triangles: the tenth triangle gets indices 27, 28 and 29.
  const int first = VertexCount();
  for (const Vector3* v : {&a, &b, &c}) vertices_.insert(vertices_.end(), {v->x, v->y, v->z});
  triangles_.insert(triangles_.end(), {first, first + 1, first + 2});
}

// A setting that changes the baked result has to be in this list, or a mesh baked with its old
// value would be reused. The order of triangles counts too.
uint64_t NavGeometry::Key(const NavMeshSettings& s) const {
  uint64_t hash = 14695981039346656037ull;
  for (float f : {s.agentRadius, s.agentHeight, s.agentClimb, s.agentMaxSlope, s.cellSize, s.cellHeight,
                  s.minRegionArea, s.mergeRegionArea, s.maxEdgeLength, s.maxSimplificationError})
    Mix(hash, f);
  Mix(hash, vertices_.size());
  for (float f : vertices_) Mix(hash, f);
  for (int i : triangles_) Mix(hash, i);
  return hash;
}

}  // namespace corvel
