#pragma once
// The queries on a Bullet world: rays, sweeps of a convex shape, overlaps of a shape at a
// point. Results are colliders that pass the filter, nearest first. The caller hands Bullet
// what changed before asking.

#include <cstdint>
#include <map>
#include <vector>

#include <btBulletDynamicsCommon.h>

#include "engine/math/Vector3.h"
#include "engine/physics/PhysicsSettings.h"
#include "engine/physics/RaycastHit.h"

namespace corvel {

class Collider;

class PhysicsQueries {
public:
  struct Filter {
    uint32_t layerMask = PhysicsSettings::kAllLayers;
    bool hitTriggers = true;
    bool solidOnly = false;
    const Collider* skip = nullptr;

    bool Accepts(const Collider* c) const;
    bool MayHit(const btCollisionObject* object) const;
  };
  struct Overlaps {
    std::map<Collider*, float> found;  // collider → nearest contact's distance from the centre
    btVector3 push{0, 0, 0};           // out of the deepest overlap found
  };

  explicit PhysicsQueries(btCollisionWorld& world) : world_(world) {}

  std::vector<RaycastHit> Ray(const Vector3& origin, const Vector3& direction, float maxDistance,
                              const Filter& filter);
  // `againstMoveOnly`: a surface the move leaves does not stop it.
  std::vector<RaycastHit> Sweep(const btConvexShape& shape, const Vector3& origin, const Vector3& direction,
                                float maxDistance, const Filter& filter, bool againstMoveOnly);
  Overlaps Overlap(btCollisionShape& shape, const Vector3& center, const Filter& filter);

private:
  btCollisionWorld& world_;
};

}  // namespace corvel
