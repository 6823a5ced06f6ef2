#pragma once
// A body moved by the physics simulation. A kinematic body is moved only by code (its Transform)
// and ignores forces. The fields are the body's state between fixed steps: AddForce changes
// `velocity` at once by what the next fixed step would give it, and the physics system hands
// any change made by code to the simulation before it steps, then writes the result back.

#include "engine/core/Component.h"
#include "engine/math/Vector3.h"

class btRigidBody;

namespace corvel {

enum class ForceMode {
  Force,           // newtons over one fixed step, scaled by 1 / mass
  Impulse,         // newton-seconds, scaled by 1 / mass
  VelocityChange,  // metres per second, mass ignored
  Acceleration,    // metres per second squared over one fixed step, mass ignored
};

class Rigidbody : public Component {
public:
  ~Rigidbody() override;

  float mass = 1;
  float drag = 0;
  float angularDrag = 0.05f;
  bool useGravity = true;
  bool isKinematic = false;
  // Rotation is left to code; collisions do not turn the body.
  bool freezeRotation = false;
  // Relative to the object's origin, in its rotated but unscaled frame; the body turns about it.
  // Not derived from the colliders: the origin unless set.
  Vector3 centerOfMass;
  // Metres per second, and radians per second about each world axis.
  Vector3 velocity;
  Vector3 angularVelocity;

  void Fields(FieldVisitor& v) override;
  void OnEnable() override;
  void OnDisable() override;

  void AddForce(const Vector3& force, ForceMode mode = ForceMode::Force);
  // A force applied at a world point also turns the body about its centre of mass.
  void AddForceAtPosition(const Vector3& force, const Vector3& position, ForceMode mode = ForceMode::Force);
  // A push away from `position` that falls off linearly to nothing at `radius` (0: no fall-off),
  // as if the blast came from `upwardsModifier` metres below, which lifts what it hits.
  void AddExplosionForce(float force, const Vector3& position, float radius, float upwardsModifier = 0,
                         ForceMode mode = ForceMode::Force);

  // The centre of mass in world space.
  Vector3 WorldCenterOfMass() const;
  bool IsSleeping() const;

private:
  friend class PhysicsSystem;
  // Velocity change of one fixed step in the given mode.
  Vector3 VelocityChangeOf(const Vector3& force, ForceMode mode) const;

  btRigidBody* body_ = nullptr;  // owned by the physics system while the body is in its world
};

}  // namespace corvel
