/*
 * Turns the box's size into a Bullet shape and into key values; center goes into neither, since
 * ShapeCenter reports it separately.
 */
#include "engine/physics/BoxCollider.h"

#include <algorithm>
#include <cmath>

#include <btBulletDynamicsCommon.h>

#include "engine/core/FieldVisitor.h"

namespace corvel {

void BoxCollider::Fields(FieldVisitor& v) {
  Collider::Fields(v);
  v("center", center);
  v("size", size);
}

std::unique_ptr<btCollisionShape> BoxCollider::BuildShape(const Vector3& scale) const {
  // Bullet takes half extents, and abs keeps them non-negative under a mirroring scale: size 2
  // with scale -3 gives 3.
  const btVector3 half(std::abs(size.Get().x * scale.x) * 0.5f, std::abs(size.Get().y * scale.y) * 0.5f,
                       std::abs(size.Get().z * scale.z) * 0.5f);
  auto shape = std::make_unique<btBoxShape>(half);
  // Bullet's box keeps its margin inside; a thin box needs a margin that fits.
  shape->setMargin(std::min<btScalar>(0.04f, half.minAxis() > 0 ? half[half.minAxis()] : 0.0f));
  return shape;
}

void BoxCollider::ShapeKey(std::vector<float>& key) const {
  Collider::ShapeKey(key);
  key.insert(key.end(), {size.Get().x, size.Get().y, size.Get().z});
}

}  // namespace corvel
