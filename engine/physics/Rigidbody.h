#pragma once
// A body moved by the physics simulation. A kinematic body is moved only by code and ignores
// forces. AddForce applies, at once, the velocity change the next fixed step would give it.

#include "engine/core/Component.h"
#include "engine/math/Vector3.h"

namespace corvel {

enum class ForceMode {
  Force,           // newtons over one fixed step, scaled by 1 / mass
  Impulse,         // newton-seconds, scaled by 1 / mass
  VelocityChange,  // metres per second, mass ignored
  Acceleration,    // metres per second squared over one fixed step, mass ignored
};

class Rigidbody : public Component {
public:
  float mass = 1;
  float drag = 0;
  float angularDrag = 0.05f;
  bool useGravity = true;
  bool isKinematic = false;
  // Metres per second, and radians per second about each world axis.
  Vector3 velocity;
  Vector3 angularVelocity;

  void Fields(FieldVisitor& v) override;

  void AddForce(const Vector3& force, ForceMode mode = ForceMode::Force);
};

}  // namespace corvel
