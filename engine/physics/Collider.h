#pragma once
// Base of the collision shapes. A disabled collider takes no part in contacts or queries; a
// trigger reports overlaps without pushing anything.

#include "engine/core/Component.h"

namespace corvel {

class Rigidbody;

class Collider : public Component {
public:
  bool isTrigger = false;

  void Fields(FieldVisitor& v) override;

  // The body that moves this collider: the nearest Rigidbody on its object or above; null for
  // static colliders.
  Rigidbody* AttachedRigidbody() const;
};

}  // namespace corvel
