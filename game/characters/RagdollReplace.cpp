/*
 * Waits out DisableDelay, then checks the root part's speed each frame and freezes once it is low.
 * Freeze also removes this component, which ends the checks.
 */
#include "game/characters/RagdollReplace.h"

#include "engine/core/FieldVisitor.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"

namespace corvel {

namespace {
// Squared speed below which the root part counts as at rest.
constexpr float kRestSqrSpeed = 0.01f;
}  // namespace

void RagdollReplace::Fields(FieldVisitor& v) {
  Component::Fields(v);
  v("DisableDelay", DisableDelay);
  v("RootRagdoll", RootRagdoll);
}

void RagdollReplace::Start() {
  startTime_ = world().Time().TimeExact();
  if (!RootRagdoll) RootRagdoll = GetComponentInChildren<Rigidbody>();
}

void RagdollReplace::Update() {
  if (world().Time().TimeExact() - startTime_ < DisableDelay) return;
  // The limit is a squared speed: 0.09 (squared 0.0081) counts as rest, 0.2 (0.04) does not.
  // Without a root part the delay alone decides.
  if (RootRagdoll && RootRagdoll->velocity.SqrMagnitude() > kRestSqrSpeed) return;
  Freeze();
}

void RagdollReplace::Freeze() {
  // Kinematic first: dynamic bodies without colliders would fall through the ground.
  for (Rigidbody* body : gameObject().GetComponentsInChildren<Rigidbody>(true)) body->isKinematic = true;
  for (Collider* collider : gameObject().GetComponentsInChildren<Collider>(true)) world().Destroy(collider);
  world().Destroy(this);
}

}  // namespace corvel
