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
  if (auto* system = world().GetSystem<PhysicsSystem>()) system->Add(*this);
}

void Collider::OnDisable() {
  if (auto* system = world().GetSystem<PhysicsSystem>()) system->Remove(*this);
}

Rigidbody* Collider::AttachedRigidbody() const { return GetComponentInParent<Rigidbody>(true); }

std::unique_ptr<btCollisionShape> Collider::BuildShape(const Vector3&) const { return nullptr; }

void Collider::ShapeKey(std::vector<float>& key) const { key.push_back(isTrigger ? 1.0f : 0.0f); }

}  // namespace corvel
