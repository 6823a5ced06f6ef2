#pragma once
// Free flight for the spectator camera: the movement axes fly along the view, the pointer turns
// it, Left Shift doubles the speed. The player manager switches it on in place of following the
// dead body.

#include "engine/core/Component.h"

namespace corvel {

class FPSFlyCamera : public Component {
public:
  float Speed = 10;
  float sensitivityX = 15;
  float sensitivityY = 15;
  float minimumX = -360;
  float maximumX = 360;
  float minimumY = -60;
  float maximumY = 60;
  // Yaw and pitch, degrees.
  float rotationX = 0;
  float rotationY = 0;
  float speedmult = 1;

  void Fields(FieldVisitor& v) override;
  void Update() override;
};

}  // namespace corvel
