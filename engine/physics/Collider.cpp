/*
 * Ties a collider to its world's physics system: enabling adds it, disabling or destruction
 * removes it, and shape edits in between are passed on as change notes.
 */
#include "engine/physics/Collider.h"

#include <btBulletDynamicsCommon.h>

#include "engine/core/FieldVisitor.h"
#include "engine/core/World.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/Rigidbody.h"

namespace corvel {

Collider::~Collider() {
  // A world tearing down may skip OnDisable; never leave the system a dangling collider.
  if (auto* system = gameObject().world().GetSystem<PhysicsSystem>()) system->Remove(*this);
}

void Collider::Fields(FieldVisitor& v) {
  Component::Fields(v);
  v("isTrigger", isTrigger);
}

void Collider::OnEnable() {
  if (auto* system = world().GetSystem<PhysicsSystem>()) {
    system->Add(*this);
    registered_ = true;
  }
}

void Collider::OnDisable() {
  // Cleared before Remove, so a shape field written from here on is no longer passed to the
  // system.
  registered_ = false;
  if (auto* system = world().GetSystem<PhysicsSystem>()) system->Remove(*this);
}

void NoteShapeChange(Collider& collider) {
  // An unregistered collider is read afresh when it registers.
  if (!collider.registered_) return;
  if (auto* system = collider.world().GetSystem<PhysicsSystem>()) system->NoteShapeChange(collider);
}

Rigidbody* Collider::AttachedRigidbody() const {
  // The search through the parents runs again only when the world's structure counter has moved. A
  // null answer is cached like any other.
  const uint64_t now = gameObject().world().StructureChanges();
  if (attachedAt_ != now) {
    attachedBody_ = GetComponentInParent<Rigidbody>(true);
    attachedAt_ = now;
  }
  return attachedBody_;
}

std::unique_ptr<btCollisionShape> Collider::BuildShape(const Vector3&) const { return nullptr; }

// Being part of the key, a flipped isTrigger makes an otherwise equal key differ.
void Collider::ShapeKey(std::vector<float>& key) const { key.push_back(isTrigger ? 1.0f : 0.0f); }

}  // namespace corvel
