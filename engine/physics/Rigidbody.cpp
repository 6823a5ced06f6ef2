#include "engine/physics/Rigidbody.h"

#include "engine/core/FieldVisitor.h"
#include "engine/core/World.h"

namespace corvel {

void Rigidbody::Fields(FieldVisitor& v) {
  Component::Fields(v);
  v("mass", mass);
  v("drag", drag);
  v("angularDrag", angularDrag);
  v("useGravity", useGravity);
  v("isKinematic", isKinematic);
}

void Rigidbody::AddForce(const Vector3& force, ForceMode mode) {
  if (isKinematic) return;
  // A massless body would fly off to infinity; treat it as the lightest sensible one.
  const float inverseMass = mass > 1e-7f ? 1.0f / mass : 1e7f;
  const float step = world().Time().FixedDeltaTime();
  switch (mode) {
    case ForceMode::Force:
      velocity += force * (step * inverseMass);
      break;
    case ForceMode::Impulse:
      velocity += force * inverseMass;
      break;
    case ForceMode::VelocityChange:
      velocity += force;
      break;
    case ForceMode::Acceleration:
      velocity += force * step;
      break;
  }
}

}  // namespace corvel
