#pragma once
// Base of the collision shapes. A disabled collider takes no part in contacts or queries; a
// trigger reports overlaps without pushing anything. The base type itself has no shape.

#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "engine/physics/ShapeField.h"

class btCollisionShape;

namespace corvel {

class Rigidbody;

class Collider : public Component {
public:
  ~Collider() override;

  ShapeField<bool> isTrigger{this, false};

  void Fields(FieldVisitor& v) override;
  void OnEnable() override;
  void OnDisable() override;

  // The body that moves this collider: the nearest Rigidbody on its object or above; null for
  // static colliders.
  Rigidbody* AttachedRigidbody() const;

  // The Bullet shape for the given world scale; null when there is nothing to collide with.
  virtual std::unique_ptr<btCollisionShape> BuildShape(const Vector3& scale) const;
  // The values the shape is built from; the physics system rebuilds the shape when they change.
  virtual void ShapeKey(std::vector<float>& key) const;
  // Where the shape sits in the object's space (before scale) and how it is turned.
  virtual Vector3 ShapeCenter() const { return {}; }
  virtual Quaternion ShapeRotation() const { return Quaternion::Identity(); }
  // The character collider: an upright capsule that its Move places.
  virtual bool IsCharacter() const { return false; }

private:
  // Asked for on every contact and hit; the answer holds until something is attached elsewhere.
  mutable Rigidbody* attachedBody_ = nullptr;
  mutable uint64_t attachedAt_ = ~uint64_t{0};
  bool registered_ = false;  // with the world's physics system
  friend void NoteShapeChange(Collider& collider);
};

}  // namespace corvel
