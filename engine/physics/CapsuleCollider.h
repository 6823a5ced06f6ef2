#pragma once
// A capsule around `center`: `height` end to end (at least 2 × radius) along the local axis
// `direction` (0 = x, 1 = y, 2 = z).

#include "engine/physics/Collider.h"

namespace corvel {

class CapsuleCollider : public Collider {
public:
  ShapeField<Vector3> center{this, {}};
  ShapeField<float> radius{this, 0.5f};
  ShapeField<float> height{this, 2};
  ShapeField<int> direction{this, 1};

  void Fields(FieldVisitor& v) override;
  std::unique_ptr<btCollisionShape> BuildShape(const Vector3& scale) const override;
  void ShapeKey(std::vector<float>& key) const override;
  Vector3 ShapeCenter() const override { return center; }

  // Shared with the character collider: a capsule of these dimensions along `axis`, scaled.
  static std::unique_ptr<btCollisionShape> MakeCapsule(float radius, float height, int axis, const Vector3& scale);
};

}  // namespace corvel
