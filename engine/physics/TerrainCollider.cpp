/*
 * Keeps a grid of heights with its lowest and highest value and builds Bullet's height field from
 * it. SetHeights replaces grid, bounds and version together; BuildShape, ShapeCenter and
 * SampleHeight read that state and apply the scale themselves, so the stored heights stay
 * unscaled.
 */
#include "engine/physics/TerrainCollider.h"

#include <algorithm>

#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>
#include <btBulletDynamicsCommon.h>

#include "engine/core/FieldVisitor.h"

namespace corvel {
namespace {

// Bullet's height field reads its samples in place; this one keeps a copy.
class OwnedHeightfield final : public btHeightfieldTerrainShape {
public:
  // The base is constructed before heights_, so data() is read before the pointer is moved from.
  OwnedHeightfield(int width, int depth, std::shared_ptr<const std::vector<float>> heights, float minH, float maxH)
      : btHeightfieldTerrainShape(width, depth, heights->data(), minH, maxH, 1, false), heights_(std::move(heights)) {}

private:
  std::shared_ptr<const std::vector<float>> heights_;
};

}  // namespace

void TerrainCollider::Fields(FieldVisitor& v) {
  Collider::Fields(v);
  v("scale", scale);
}

void TerrainCollider::SetHeights(int width, int depth, std::vector<float> heights) {
  // Both sizes drop to 0 on bad input, which makes SampleHeight return 0 and BuildShape return
  // null.
  const bool valid = width >= 2 && depth >= 2 && heights.size() == static_cast<size_t>(width) * depth;
  width_ = valid ? width : 0;
  depth_ = valid ? depth : 0;
  heights_ = valid ? std::move(heights) : std::vector<float>{};
  minHeight_ = heights_.empty() ? 0 : *std::min_element(heights_.begin(), heights_.end());
  maxHeight_ = heights_.empty() ? 0 : *std::max_element(heights_.begin(), heights_.end());
  ++version_;
}

float TerrainCollider::SampleHeight(int x, int z) const {
  if (x < 0 || z < 0 || x >= width_ || z >= depth_) return 0;
  return heights_[static_cast<size_t>(z) * width_ + x] * scale.y;
}

std::unique_ptr<btCollisionShape> TerrainCollider::BuildShape(const Vector3& objectScale) const {
  if (heights_.empty()) return nullptr;
  // The samples are copied, so a later SetHeights cannot change or free what this shape reads.
  auto shape = std::make_unique<OwnedHeightfield>(width_, depth_, std::make_shared<const std::vector<float>>(heights_),
                                                  minHeight_, maxHeight_);
  shape->setLocalScaling(
      btVector3(scale.x * objectScale.x, scale.y * objectScale.y, scale.z * objectScale.z));
  return shape;
}

// With width 3 and scale.x 2 the samples lie at 0, 2 and 4, so the centre's x is 2.
Vector3 TerrainCollider::ShapeCenter() const {
  // Bullet centres the field on its bounds; ours starts at the object's origin.
  return {(width_ - 1) * scale.x * 0.5f, (minHeight_ + maxHeight_) * 0.5f * scale.y, (depth_ - 1) * scale.z * 0.5f};
}

void TerrainCollider::ShapeKey(std::vector<float>& key) const {
  Collider::ShapeKey(key);
  // The version stands in for the samples, which would be costly to compare.
  key.insert(key.end(), {scale.x, scale.y, scale.z, static_cast<float>(version_)});
}

}  // namespace corvel
