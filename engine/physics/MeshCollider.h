#pragma once
// A triangle mesh in the object's space. A concave mesh suits static level geometry only; a
// moving body needs `convex`, which collides as the hull of the vertices.

#include <cstdint>

#include "engine/physics/Collider.h"

namespace corvel {

class MeshCollider : public Collider {
public:
  ShapeField<bool> convex{this, false};

  void Fields(FieldVisitor& v) override;
  std::unique_ptr<btCollisionShape> BuildShape(const Vector3& scale) const override;
  void ShapeKey(std::vector<float>& key) const override;

  // Three indices per triangle; out-of-range triangles are dropped.
  void SetMesh(std::vector<Vector3> vertices, std::vector<int> indices);
  const std::vector<Vector3>& Vertices() const { return vertices_; }
  const std::vector<int>& Indices() const { return indices_; }

private:
  std::vector<Vector3> vertices_;
  std::vector<int> indices_;
  uint32_t version_ = 0;
};

}  // namespace corvel
