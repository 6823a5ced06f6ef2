/*
 * Forwards static calls to the physics system of the current world. Queries pass their arguments
 * and results through unchanged, while the layer pair functions go to that system's settings. No
 * state is kept here, so a change of the current world takes effect at the next call.
 */
#include "engine/physics/Physics.h"

#include "engine/core/World.h"

namespace corvel {
namespace {

// Looked up for every call; a stored reference would tie later queries to a world that may no
// longer be the current one.
PhysicsSystem& Current() { return PhysicsSystem::Of(CurrentWorld()); }

}  // namespace

bool Physics::Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit, float maxDistance,
                      uint32_t layerMask, QueryTriggerInteraction triggers) {
  return Current().Raycast(origin, direction, hit, maxDistance, layerMask, triggers);
}

bool Physics::Raycast(const Vector3& origin, const Vector3& direction, float maxDistance, uint32_t layerMask,
                      QueryTriggerInteraction triggers) {
  // The system call used here needs a hit to write to. This one only serves that purpose and is
  // dropped, leaving the caller the yes or no.
  RaycastHit hit;
  return Current().Raycast(origin, direction, hit, maxDistance, layerMask, triggers);
}

std::vector<RaycastHit> Physics::RaycastAll(const Vector3& origin, const Vector3& direction, float maxDistance,
                                            uint32_t layerMask, QueryTriggerInteraction triggers) {
  return Current().RaycastAll(origin, direction, maxDistance, layerMask, triggers);
}

bool Physics::SphereCast(const Vector3& origin, float radius, const Vector3& direction, RaycastHit& hit,
                         float maxDistance, uint32_t layerMask, QueryTriggerInteraction triggers) {
  return Current().SphereCast(origin, radius, direction, hit, maxDistance, layerMask, triggers);
}

std::vector<RaycastHit> Physics::SphereCastAll(const Vector3& origin, float radius, const Vector3& direction,
                                               float maxDistance, uint32_t layerMask,
                                               QueryTriggerInteraction triggers) {
  return Current().SphereCastAll(origin, radius, direction, maxDistance, layerMask, triggers);
}

std::vector<Collider*> Physics::OverlapSphere(const Vector3& center, float radius, uint32_t layerMask,
                                              QueryTriggerInteraction triggers) {
  return Current().OverlapSphere(center, radius, layerMask, triggers);
}

bool Physics::CheckSphere(const Vector3& center, float radius, uint32_t layerMask, QueryTriggerInteraction triggers) {
  return Current().CheckSphere(center, radius, layerMask, triggers);
}

// The pair is kept by the settings reached through the current world's system, so the getter below
// must run with the same system current to read this entry back.
void Physics::IgnoreLayerCollision(int a, int b, bool ignore) { Current().Settings().IgnoreLayerCollision(a, b, ignore); }

bool Physics::GetIgnoreLayerCollision(int a, int b) { return Current().Settings().GetIgnoreLayerCollision(a, b); }

void Physics::SyncTransforms() { Current().SyncTransforms(); }

}  // namespace corvel
