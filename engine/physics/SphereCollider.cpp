/*
 * Builds Bullet's sphere from the radius and the object's scale, and adds the radius to the key
 * that describes the shape.
 */
#include "engine/physics/SphereCollider.h"

#include <algorithm>
#include <cmath>

#include <btBulletDynamicsCommon.h>

#include "engine/core/FieldVisitor.h"

namespace corvel {

void SphereCollider::Fields(FieldVisitor& v) {
  Collider::Fields(v);
  v("center", center);
  v("radius", radius);
}

std::unique_ptr<btCollisionShape> SphereCollider::BuildShape(const Vector3& scale) const {
  // Signs are dropped: scale (1, -3, 2) with radius 0.5 gives a sphere of radius 1.5.
  const float s = std::max({std::abs(scale.x), std::abs(scale.y), std::abs(scale.z)});
  return std::make_unique<btSphereShape>(std::abs(radius) * s);
}

void SphereCollider::ShapeKey(std::vector<float>& key) const {
  Collider::ShapeKey(key);
  key.push_back(radius);
}

}  // namespace corvel
