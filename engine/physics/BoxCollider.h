#pragma once
// A box around `center` in the object's space, `size` along each local axis before scale.

#include "engine/physics/Collider.h"

namespace corvel {

class BoxCollider : public Collider {
public:
  ShapeField<Vector3> center{this, {}};
  ShapeField<Vector3> size{this, Vector3::One()};

  void Fields(FieldVisitor& v) override;
  std::unique_ptr<btCollisionShape> BuildShape(const Vector3& scale) const override;
  void ShapeKey(std::vector<float>& key) const override;
  Vector3 ShapeCenter() const override { return center; }
};

}  // namespace corvel
