#pragma once
// A world's physics: one Bullet dynamics world, stepped once per fixed step. A world has physics
// from the moment PhysicsSystem::Of(world) is first called (world setup, or the first query or
// character move); it then adopts every active collider and body, and from then on they
// register themselves while active and enabled. Until then bodies keep the velocities code gives
// them and nothing moves them. Before each step (and lazily before each
// query) the system hands Bullet what code changed: moved transforms, kinematic poses, velocities
// set by code, new or changed shapes. After each step it writes the dynamic bodies' poses and
// velocities back, then sends the contact and trigger messages:
//   "OnCollisionEnter" / "OnCollisionStay" / "OnCollisionExit" with a Collision,
//   "OnTriggerEnter" / "OnTriggerStay" / "OnTriggerExit" with the other Collider*,
// to both objects involved (and to the object of an attached body, if that is another one).
// A message whose other side has been destroyed is not sent.
//
// The colliders below a body (down to the next body) form one compound, built when a collider
// or body joins or leaves, or when a shape, scale or layer changes; moving a collider relative to
// its body or re-parenting it under another body is noticed only at the next such rebuild.
// Triggers are objects of their own that follow their transform and report, but never push;
// they notice what moves (bodies, character colliders) and, when on a body, static colliders too.
//
// Queries hit triggers unless asked otherwise, skip objects marked for destruction, and return
// all-hit results nearest first. A ray that starts inside a convex collider does not report that
// collider (Bullet's ray test only finds surfaces entered from outside).

#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "engine/core/WorldSystem.h"
#include "engine/math/Vector3.h"
#include "engine/physics/PhysicsSettings.h"
#include "engine/physics/RaycastHit.h"

class btCollisionObject;
class btCollisionWorld;
class btConvexShape;

namespace corvel {

class CharacterController;
class Collider;
class Rigidbody;
class World;

class PhysicsSystem final : public WorldSystem {
public:
  static constexpr float kInfinity = std::numeric_limits<float>::infinity();

  // The world's physics system, made and added on first use.
  static PhysicsSystem& Of(World& world);

  explicit PhysicsSystem(World& world);
  ~PhysicsSystem() override;

  PhysicsSettings& Settings() { return settings_; }

  void FixedStep(World&) override;
  void Shutdown(World&) override;

  // Registration, by the components themselves while active and enabled.
  void Add(Collider& collider);
  void Remove(Collider& collider);
  // A shape setting of a registered collider changed (see ShapeField).
  void NoteShapeChange(Collider& collider);
  void Add(Rigidbody& body);
  void Remove(Rigidbody& body);
  // The registered colliders (enabled, on active objects), by instance id: for the debug outlines.
  void CollectColliders(std::vector<Collider*>& out) const;

  // Hands Bullet every change made by code since the last step or query.
  void SyncTransforms();
  // The same for queries that never hit triggers (SweepSolid, Depenetration): triggers, the
  // most numerous and most often moved, are handed over at the next full hand-over.
  void SyncForSolidQueries();

  bool Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit, float maxDistance = kInfinity,
               uint32_t layerMask = PhysicsSettings::kDefaultRaycastLayers,
               QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
  std::vector<RaycastHit> RaycastAll(const Vector3& origin, const Vector3& direction, float maxDistance = kInfinity,
                                     uint32_t layerMask = PhysicsSettings::kDefaultRaycastLayers,
                                     QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
  // A sphere of `radius` swept from `origin`; a collider it already overlaps at the start may
  // not be reported.
  bool SphereCast(const Vector3& origin, float radius, const Vector3& direction, RaycastHit& hit,
                  float maxDistance = kInfinity, uint32_t layerMask = PhysicsSettings::kDefaultRaycastLayers,
                  QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
  std::vector<RaycastHit> SphereCastAll(const Vector3& origin, float radius, const Vector3& direction,
                                        float maxDistance = kInfinity,
                                        uint32_t layerMask = PhysicsSettings::kDefaultRaycastLayers,
                                        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
  // Colliders touching or inside the sphere, nearest contact first.
  std::vector<Collider*> OverlapSphere(const Vector3& center, float radius,
                                       uint32_t layerMask = PhysicsSettings::kAllLayers,
                                       QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
  bool CheckSphere(const Vector3& center, float radius, uint32_t layerMask = PhysicsSettings::kDefaultRaycastLayers,
                   QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);

  // For the character collider: sweeps `shape` from `from` to `to` against solid colliders that
  // its layer collides with, skipping `self`; the nearest hit facing against the move.
  struct SweepResult {
    bool hit = false;
    float fraction = 1;
    Vector3 point;
    Vector3 normal;
    Collider* collider = nullptr;
  };
  SweepResult SweepSolid(const btConvexShape& shape, const Vector3& from, const Vector3& to, const Collider& self,
                         int layer);
  // The push that takes `shape` at `at` out of the solid colliders it overlaps (zero if none).
  Vector3 Depenetration(const btConvexShape& shape, const Vector3& at, const Collider& self, int layer);

private:
  struct Impl;
  PhysicsSettings settings_;
  std::unique_ptr<Impl> impl_;
};

}  // namespace corvel
