/*
 * Gives code access to physics queries without a PhysicsSystem at hand; the functions are static
 * and act on the world that is current when they are called. Casts either report one hit or return
 * a list, and sphere tests return the colliders or a plain yes or no.
 */
#pragma once
// Queries on the current world's physics (see PhysicsSystem for their rules).

#include <vector>

#include "engine/physics/PhysicsSystem.h"

namespace corvel {

class Physics {
public:
  // These constants alias those of the system and its settings, so the defaults below follow any
  // change made there.
  static constexpr float kInfinity = PhysicsSystem::kInfinity;
  static constexpr uint32_t kDefaultRaycastLayers = PhysicsSettings::kDefaultRaycastLayers;
  static constexpr uint32_t kAllLayers = PhysicsSettings::kAllLayers;

  static bool Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit, float maxDistance = kInfinity,
                      uint32_t layerMask = kDefaultRaycastLayers,
                      QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
  // The third argument picks the overload: a RaycastHit variable selects the one above, a number
  // is taken here as maxDistance. A layer mask passed third would convert to float and act as a
  // distance, so give maxDistance first.
  static bool Raycast(const Vector3& origin, const Vector3& direction, float maxDistance = kInfinity,
                      uint32_t layerMask = kDefaultRaycastLayers,
                      QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
  static std::vector<RaycastHit> RaycastAll(const Vector3& origin, const Vector3& direction,
                                            float maxDistance = kInfinity, uint32_t layerMask = kDefaultRaycastLayers,
                                            QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
  static bool SphereCast(const Vector3& origin, float radius, const Vector3& direction, RaycastHit& hit,
                         float maxDistance = kInfinity, uint32_t layerMask = kDefaultRaycastLayers,
                         QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
  static std::vector<RaycastHit> SphereCastAll(const Vector3& origin, float radius, const Vector3& direction,
                                               float maxDistance = kInfinity,
                                               uint32_t layerMask = kDefaultRaycastLayers,
                                               QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
  // The default mask is kAllLayers, not the kDefaultRaycastLayers of the other queries, so pass a
  // mask to both when the result must agree with CheckSphere. The returned pointers own nothing
  // and keep no collider alive.
  static std::vector<Collider*> OverlapSphere(const Vector3& center, float radius, uint32_t layerMask = kAllLayers,
                                              QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
  static bool CheckSphere(const Vector3& center, float radius, uint32_t layerMask = kDefaultRaycastLayers,
                          QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);

  // Leaving out `ignore` passes true; undoing it takes an explicit false.
  static void IgnoreLayerCollision(int a, int b, bool ignore = true);
  static bool GetIgnoreLayerCollision(int a, int b);
  static void SyncTransforms();
};

}  // namespace corvel
