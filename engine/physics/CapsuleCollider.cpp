/*
 * Builds Bullet capsules: BuildShape hands the fields to MakeCapsule, which does the scaling and
 * picks the shape class for the axis.
 */
#include "engine/physics/CapsuleCollider.h"

#include <algorithm>
#include <cmath>

#include <btBulletDynamicsCommon.h>

#include "engine/core/FieldVisitor.h"

namespace corvel {

void CapsuleCollider::Fields(FieldVisitor& v) {
  Collider::Fields(v);
  v("center", center);
  v("radius", radius);
  v("height", height);
  v("direction", direction);
}

std::unique_ptr<btCollisionShape> CapsuleCollider::BuildShape(const Vector3& scale) const {
  return MakeCapsule(radius, height, direction, scale);
}

void CapsuleCollider::ShapeKey(std::vector<float>& key) const {
  Collider::ShapeKey(key);
  key.insert(key.end(), {radius, height, static_cast<float>(direction)});
}

std::unique_ptr<btCollisionShape> CapsuleCollider::MakeCapsule(float radius, float height, int axis,
                                                              const Vector3& scale) {
  // An out-of-range axis would index past the components of s below; 5 becomes 2, the z axis.
  axis = std::clamp(axis, 0, 2);
  const Vector3 s{std::abs(scale.x), std::abs(scale.y), std::abs(scale.z)};
  // The radius follows the larger of the two cross-section axes, the length its own axis.
  const float across = axis == 0 ? std::max(s.y, s.z) : axis == 1 ? std::max(s.x, s.z) : std::max(s.x, s.y);
  const float r = std::abs(radius) * across;
  // Bullet wants the length between the cap centres, so both caps come off: radius 0.5 and height
  // 2 at scale 1 leave 1. A height under 2 * r is held at 0, which gives a sphere.
  const float cylinder = std::max(0.0f, std::abs(height) * s[axis] - 2 * r);
  if (axis == 0) return std::make_unique<btCapsuleShapeX>(r, cylinder);
  if (axis == 2) return std::make_unique<btCapsuleShapeZ>(r, cylinder);
  return std::make_unique<btCapsuleShape>(r, cylinder);
}

}  // namespace corvel
