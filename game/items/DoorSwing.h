#pragma once
// The moving leaf of a door: swings about its own vertical axis towards OpenAngle while the door's
// animator has "IsOpen" set, and back to where it started otherwise. Animator clips carry timing
// only, so the motion is drawn here.

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/math/Quaternion.h"

namespace corvel {

class Animator;

class DoorSwing : public Component {
public:
  // Found in the parents when it starts.
  Ref<Animator> animator;
  float OpenAngle = 90;
  // Degrees per second.
  float Speed = 240;

  void Fields(FieldVisitor& v) override;
  void Start() override;
  void Update() override;

  float Angle() const { return angle_; }

private:
  Quaternion closed_;
  float angle_ = 0;
};

}  // namespace corvel
