#include "engine/physics/Collider.h"

#include "engine/core/FieldVisitor.h"
#include "engine/physics/Rigidbody.h"

namespace corvel {

void Collider::Fields(FieldVisitor& v) {
  Component::Fields(v);
  v("isTrigger", isTrigger);
}

Rigidbody* Collider::AttachedRigidbody() const { return GetComponentInParent<Rigidbody>(true); }

}  // namespace corvel
