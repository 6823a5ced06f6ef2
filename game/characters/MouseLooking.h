#pragma once
// Pointer look for scene cameras (menus, showcases): damped, with an optional breathing drift
// that holding the breath calms, and a pitch kick that fades.

#include "engine/core/Component.h"
#include "engine/math/Quaternion.h"

namespace corvel {

class MouseLooking : public Component {
public:
  float sensitivityX = 15;
  // Follows sensitivityX every frame.
  float sensitivityY = 15;
  float minimumX = -360;
  float maximumX = 360;
  float minimumY = -60;
  float maximumY = 60;
  // The view closes 1 / delayMouse of the gap to the aimed angles each frame.
  float delayMouse = 3;
  float noiseX = 0.1f;
  float noiseY = 0.1f;
  bool Noise = false;
  // Degrees: the temp values are where the input aims, the others follow them.
  float rotationX = 0;
  float rotationY = 0;
  float rotationXtemp = 0;
  float rotationYtemp = 0;
  Quaternion originalRotation;
  float noisedeltaX = 0;
  float noisedeltaY = 0;
  float stunY = 0;
  // 1 = the full breathing drift, 0 = steady.
  float breathHolderValtarget = 1;
  float breathHolderVal = 1;

  void Fields(FieldVisitor& v) override;
  void Start() override;
  void Update() override;

  void Holdbreath(float val) { breathHolderValtarget = val; }
  void Stun(float val) { stunY = val; }
};

}  // namespace corvel
