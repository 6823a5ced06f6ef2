#pragma once
// Hands Bullet the poses code gave transforms, and bodies' velocities set by code. Knows what it
// last handed over, so an unchanged transform is never read, and asks a TransformWatch what
// moved, so a check walks what moved rather than every object. A check may leave the triggers
// out (for queries that never hit them): they are then brought up to date at the next full one.

#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include <btBulletDynamicsCommon.h>

#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/physics/TransformWatch.h"

namespace corvel {

class Collider;
struct PhysicsObjectEntry;
class Rigidbody;

class TransformSync {
public:
  using Objects = std::vector<PhysicsObjectEntry*>;

  TransformSync(World& world, btCollisionWorld& bullet);

  // The frames Bullet holds: a collider's shape in world space, a body's centre of mass.
  static btTransform ShapeFrame(const Collider& c);
  static btTransform BodyFrame(const Rigidbody& b);

  // The world's transform count at the end of the last check, and of the last full one: what has
  // not changed since is as Bullet has it (triggers: as of the full one).
  uint64_t Seen() const { return seen_; }
  uint64_t SeenByTriggers() const { return seenByTriggers_; }
  // When nothing in the world has changed, no transform is read at all. Inline: the check before
  // every query calls it for every collider.
  bool MayHaveMoved(const Transform& t, uint64_t seen) const {
    return world_.TransformChanges() != seen && !t.UnchangedSince(seen);
  }

  // The objects and colliders there are; again whenever either set changes.
  void Follow(const Objects& objects) { watch_.Follow(objects); }
  void FollowColliders(const std::vector<std::pair<const Transform*, uint64_t>>& colliders) {
    watch_.FollowColliders(colliders);
  }
  // What moved since the last look (see TransformWatch::TakeMoved); the check takes it first,
  // looks at the moved colliders' shapes, then pushes the poses.
  bool TakeMoved(std::vector<uint64_t>& colliders) {
    moved_.clear();
    listed_ = watch_.TakeMoved(moved_, colliders);
    return listed_;
  }
  // Something static vanished or moved here: sleeping bodies near it wake up at the end of the
  // check to notice.
  void Disturb(const btCollisionObject& object);
  // Hands code's changes of a body to Bullet; `all` on a fresh body.
  void PushBody(PhysicsObjectEntry& e, bool all);
  // The check's poses, after any rebuild (`rebuilt`): bodies, then whatever moved.
  void Push(bool all, bool rebuilt, const Objects& objects, const Objects& bodies,
            const std::map<uint64_t, std::unique_ptr<PhysicsObjectEntry>>& byKey);

private:
  void PushPose(PhysicsObjectEntry& e, uint64_t seen);
  void WakeDisturbed(const Objects& bodies);

  World& world_;
  btCollisionWorld& bullet_;
  TransformWatch watch_;
  uint64_t seen_ = 0, seenByTriggers_ = 0;
  // Whether every pose Bullet was last given compares equal to itself (a NaN never does).
  bool posesSettled_ = true;
  // Triggers moved since the last full check: listed, or (when the world could not tell) any.
  std::vector<uint64_t> triggersMoved_;
  bool triggersBehind_ = false;
  Objects moved_;
  bool listed_ = false;
  bool anyAsleep_ = true;  // a dynamic body sleeps: moves must say where they happened
  std::vector<std::pair<btVector3, btVector3>> disturbed_;
};

}  // namespace corvel
