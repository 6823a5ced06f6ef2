#pragma once
// A height field: width × depth samples, row by row along +z, each row along +x. The object's
// origin is the corner of sample (0, 0); `scale` is the spacing of the samples in x and z and
// the factor of the heights in y.

#include <cstdint>

#include "engine/physics/Collider.h"

namespace corvel {

class TerrainCollider : public Collider {
public:
  Vector3 scale = Vector3::One();

  void Fields(FieldVisitor& v) override;
  std::unique_ptr<btCollisionShape> BuildShape(const Vector3& objectScale) const override;
  void ShapeKey(std::vector<float>& key) const override;
  Vector3 ShapeCenter() const override;

  // Needs at least 2 × 2 samples and width × depth heights; otherwise the terrain is empty.
  void SetHeights(int width, int depth, std::vector<float> heights);
  int Width() const { return width_; }
  int Depth() const { return depth_; }
  // The height of sample (x, z) in metres, scale applied.
  float SampleHeight(int x, int z) const;

private:
  int width_ = 0;
  int depth_ = 0;
  std::vector<float> heights_;
  float minHeight_ = 0;
  float maxHeight_ = 0;
  uint32_t version_ = 0;
};

}  // namespace corvel
