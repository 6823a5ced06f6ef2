#pragma once
// The free view camera: circles its target at `distance`, turned by the look input. It is not a
// child of the character it watches; it follows through Target, and without one it stays still.

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/math/Vector2.h"

namespace corvel {

class GameObject;

class OrbitCamera : public Component {
public:
  Ref<GameObject> Target;
  float distance = 5;
  float xSpeed = 120;
  float ySpeed = 120;
  // Pitch limits, degrees.
  float yMinLimit = -20;
  float yMaxLimit = 80;
  // Kept for the templates; the orbit does not apply them.
  float distanceMin = 0.5f;
  float distanceMax = 15;
  // Yaw and pitch, degrees.
  float x = 0;
  float y = 0;

  void Fields(FieldVisitor& v) override;
  void Start() override;
  void LateUpdate() override;

  // Look input: the sideways turn grows with the distance, so the view sweeps as fast far out as
  // close in; the vertical one does not.
  void Aim(const Vector2& direction);
};

}  // namespace corvel
