#pragma once
// The argument of "OnCollisionEnter" / "OnCollisionStay" / "OnCollisionExit": what the receiving
// object touched. Valid only during the message.

#include <vector>

#include "engine/math/Vector3.h"

namespace corvel {

class Collider;
class GameObject;
class Rigidbody;
class Transform;

struct ContactPoint {
  Vector3 point;
  // Points away from the other collider, towards the receiver.
  Vector3 normal;
  Collider* thisCollider = nullptr;
  Collider* otherCollider = nullptr;
  // Negative when the shapes overlap.
  float separation = 0;
};

struct Collision {
  // The other side of the contact.
  Collider* collider = nullptr;
  Rigidbody* rigidbody = nullptr;
  Transform* transform = nullptr;
  GameObject* gameObject = nullptr;
  // Empty on exit.
  std::vector<ContactPoint> contacts;
  // The receiver's velocity relative to the other's as the step began: how hard they met.
  Vector3 relativeVelocity;
};

}  // namespace corvel
