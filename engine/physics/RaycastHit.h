#pragma once
// What a ray or sweep query found, and how queries treat triggers.

#include "engine/math/Vector3.h"

namespace corvel {

class Collider;
class Rigidbody;
class Transform;

enum class QueryTriggerInteraction {
  UseGlobal,  // the world's setting: hit triggers
  Ignore,
  Collide,
};

struct RaycastHit {
  Collider* collider = nullptr;
  Vector3 point;
  Vector3 normal;
  // From the query's origin (for a sweep: how far the shape travelled).
  float distance = 0;
  Rigidbody* rigidbody = nullptr;
  // The collider's transform, or its body's when it belongs to one.
  Transform* transform = nullptr;
};

}  // namespace corvel
