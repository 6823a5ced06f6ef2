/*
 * Turns forces and blasts into changes of the velocity fields. The force methods go through
 * AddForce, which leaves the arithmetic to VelocityChangeOf; the Bullet body is used here only to
 * wake it, read its inertia tensor or ask whether it sleeps. Enabling, disabling and destruction
 * are passed to the world's physics system, if there is one.
 */
#include "engine/physics/Rigidbody.h"

#include <btBulletDynamicsCommon.h>

#include "engine/core/FieldVisitor.h"
#include "engine/core/World.h"
#include "engine/physics/BulletMath.h"
#include "engine/physics/PhysicsSystem.h"

namespace corvel {

Rigidbody::~Rigidbody() {
  if (auto* system = gameObject().world().GetSystem<PhysicsSystem>()) system->Remove(*this);
}

// The velocities are not visited, so a visitor neither reads nor writes them.
void Rigidbody::Fields(FieldVisitor& v) {
  Component::Fields(v);
  v("mass", mass);
  v("drag", drag);
  v("angularDrag", angularDrag);
  v("useGravity", useGravity);
  v("isKinematic", isKinematic);
  v("freezeRotation", freezeRotation);
  v("centerOfMass", centerOfMass);
}

void Rigidbody::OnEnable() {
  if (auto* system = world().GetSystem<PhysicsSystem>()) system->Add(*this);
}

void Rigidbody::OnDisable() {
  if (auto* system = world().GetSystem<PhysicsSystem>()) system->Remove(*this);
}

// With a step of 0.02 and a mass of 2, an x of 10 becomes 0.1 as Force, 5 as Impulse, 10 as
// VelocityChange and 0.2 as Acceleration.
Vector3 Rigidbody::VelocityChangeOf(const Vector3& force, ForceMode mode) const {
  // A massless body would fly off to infinity; treat it as the lightest sensible one.
  const float inverseMass = mass > 1e-7f ? 1.0f / mass : 1e7f;
  const float step = world().Time().FixedDeltaTime();
  switch (mode) {
    case ForceMode::Force:
      return force * (step * inverseMass);
    case ForceMode::Impulse:
      return force * inverseMass;
    case ForceMode::VelocityChange:
      return force;
    case ForceMode::Acceleration:
      return force * step;
  }
  return {};
}

void Rigidbody::AddForce(const Vector3& force, ForceMode mode) {
  if (isKinematic) return;
  velocity += VelocityChangeOf(force, mode);
  // Without a Bullet body there is nothing to wake, but the velocity field has still changed.
  if (body_) body_->activate(true);
}

void Rigidbody::AddForceAtPosition(const Vector3& force, const Vector3& position, ForceMode mode) {
  if (isKinematic) return;
  AddForce(force, mode);
  // The inertia tensor comes from Bullet, so an unregistered body gets only the linear part.
  if (!body_ || freezeRotation) return;
  // The turning part: the same change of momentum, as angular momentum about the centre of mass.
  const Vector3 linear = VelocityChangeOf(force, mode) * mass;
  const Vector3 arm = position - WorldCenterOfMass();
  const btVector3 turn = body_->getInvInertiaTensorWorld() * ToBt(Vector3::Cross(arm, linear));
  angularVelocity += FromBt(turn);
}

void Rigidbody::AddExplosionForce(float force, const Vector3& position, float radius, float upwardsModifier,
                                  ForceMode mode) {
  if (isKinematic) return;
  const Vector3 target = WorldCenterOfMass();
  const float distance = Vector3::Distance(target, position);
  if (radius > 0 && distance > radius) return;
  // Force 100 with radius 10 at distance 4 gives a falloff of 0.6, so 60 is applied.
  const float falloff = radius > 0 ? 1.0f - distance / radius : 1.0f;
  Vector3 direction = (target - (position - Vector3::Up() * upwardsModifier)).Normalized();
  if (direction.SqrMagnitude() == 0) direction = Vector3::Up();
  AddForce(direction * (force * falloff), mode);
}

Vector3 Rigidbody::WorldCenterOfMass() const {
  return transform().Position() + transform().Rotation() * centerOfMass;
}

bool Rigidbody::IsSleeping() const { return body_ && !body_->isActive(); }

}  // namespace corvel
