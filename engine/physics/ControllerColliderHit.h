#pragma once
// The argument of "OnControllerColliderHit", sent to a character collider's object for each
// surface it touched during one Move. Valid only during the message.

#include "engine/math/Vector3.h"

namespace corvel {

class CharacterController;
class Collider;
class GameObject;
class Rigidbody;
class Transform;

struct ControllerColliderHit {
  CharacterController* controller = nullptr;
  Collider* collider = nullptr;
  Rigidbody* rigidbody = nullptr;
  Transform* transform = nullptr;
  GameObject* gameObject = nullptr;
  Vector3 point;
  Vector3 normal;
  // The direction and length of the whole move the hit happened in.
  Vector3 moveDirection;
  float moveLength = 0;
};

}  // namespace corvel
