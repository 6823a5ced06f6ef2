#pragma once
// Carries its object back and forth between where it started and start + Offset, one round
// trip every Period seconds, easing in and out at the ends so riders are not jolted. It moves in
// the physics step, on the sum of fixed steps since it began, so every run of a level moves it
// the same way and the character motor sees each move in the same step. Put it on a kinematic
// body with a collider on the ground layer.

#include "engine/core/Component.h"
#include "engine/math/Vector3.h"

namespace corvel {

class MovingPlatform : public Component {
public:
  // From the start position, in the parent's space (world space without a parent).
  Vector3 Offset{0, 0, 4};
  // Seconds for one round trip; 0 or less keeps the platform where it is.
  float Period = 4;

  void Fields(FieldVisitor& v) override;
  void Start() override;
  void FixedUpdate() override;

  // Where the platform is `elapsed` seconds after it began.
  Vector3 PositionAt(double elapsed) const;

private:
  Vector3 start_;
  double elapsed_ = 0;
};

}  // namespace corvel
