#pragma once
// A sphere around `center`; the largest axis of the object's scale scales the radius.

#include "engine/physics/Collider.h"

namespace corvel {

class SphereCollider : public Collider {
public:
  ShapeField<Vector3> center{this, {}};
  ShapeField<float> radius{this, 0.5f};

  void Fields(FieldVisitor& v) override;
  std::unique_ptr<btCollisionShape> BuildShape(const Vector3& scale) const override;
  void ShapeKey(std::vector<float>& key) const override;
  Vector3 ShapeCenter() const override { return center; }
};

}  // namespace corvel
