/*
 * Compares the pose and velocity last exchanged with Bullet against the current ones and hands
 * over the differences. TakeMoved fills moved_ first; Push then handles the bodies, the other
 * objects, and the waking of sleepers near recorded boxes, and last advances the counters.
 * seenByTriggers_ advances only on full checks, so a trigger that moved before a partial check
 * still counts as moved at the next full one.
 */
#include "engine/physics/TransformSync.h"

#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/physics/BulletMath.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/PhysicsEntries.h"
#include "engine/physics/Rigidbody.h"

namespace corvel {

TransformSync::TransformSync(World& world, btCollisionWorld& bullet) : world_(world), bullet_(bullet), watch_(world) {}

btTransform TransformSync::ShapeFrame(const Collider& c) {
  const Transform& t = c.transform();
  // A character's shape stays upright however its transform is turned.
  if (c.IsCharacter())
    return ToBt(t.TransformPoint(c.ShapeCenter()), Quaternion::Identity());
  return ToBt(t.TransformPoint(c.ShapeCenter()), t.Rotation() * c.ShapeRotation());
}

btTransform TransformSync::BodyFrame(const Rigidbody& b) {
  return ToBt(b.WorldCenterOfMass(), b.transform().Rotation());
}

// Stores the box by value, so the object may move or go away before WakeDisturbed runs.
void TransformSync::Disturb(const btCollisionObject& object) {
  btVector3 min, max;
  object.getCollisionShape()->getAabb(object.getWorldTransform(), min, max);
  disturbed_.emplace_back(min, max);
}

void TransformSync::WakeDisturbed(const Objects& bodies) {
  if (disturbed_.empty()) return;
  // Bodies that nearly touch count too: one whose box ends at 1.00 wakes for a disturbance
  // starting at 1.04.
  const btVector3 slack(0.05f, 0.05f, 0.05f);
  for (PhysicsObjectEntry* e : bodies) {
    if (e->kinematic || e->object->isActive()) continue;
    btVector3 min, max;
    e->object->getCollisionShape()->getAabb(e->object->getWorldTransform(), min, max);
    for (const auto& [dmin, dmax] : disturbed_)
      if (TestAabbAgainstAabb2(min - slack, max + slack, dmin, dmax)) {
        e->object->activate(true);
        break;
      }
  }
  disturbed_.clear();
}

void TransformSync::PushBody(PhysicsObjectEntry& e, bool all) {
  Rigidbody& b = *e.body;
  auto* rb = static_cast<btRigidBody*>(e.object.get());
  // An unchanged transform still has the pose last exchanged with Bullet.
  const bool moved = all || MayHaveMoved(b.transform(), seen_);
  const Vector3 position = moved ? b.transform().Position() : e.position;
  const Quaternion rotation = moved ? b.transform().Rotation() : e.rotation;
  if (all || !SamePose(position, rotation, e.position, e.rotation)) {
    rb->setWorldTransform(BodyFrame(b));
    if (b.isKinematic && !all) Disturb(*rb);
    // Bullet derives a kinematic body's velocity from the gap between its interpolation and world
    // transforms, so that gap is left in place. A fresh body gets both, or its first placement
    // would look like a fast move.
    if (all || !b.isKinematic) rb->setInterpolationWorldTransform(rb->getWorldTransform());
    e.position = position;
    e.rotation = rotation;
    rb->activate(true);
    // Queries search by the broadphase box, which would otherwise stay at the old place until
    // Bullet next refreshes it.
    bullet_.updateSingleAabb(rb);
  }
  // Velocities set on a kinematic body are not handed over.
  if (b.isKinematic) return;
  if (b.freezeRotation) b.angularVelocity = {};
  if (all || !SameVector(b.velocity, e.velocity) || !SameVector(b.angularVelocity, e.angularVelocity)) {
    rb->setLinearVelocity(ToBt(b.velocity));
    rb->setAngularVelocity(ToBt(b.angularVelocity));
    e.velocity = b.velocity;
    e.angularVelocity = b.angularVelocity;
    rb->activate(true);
  }
}

void TransformSync::PushPose(PhysicsObjectEntry& e, uint64_t seen) {
  const bool moved = MayHaveMoved(*e.transform, seen);
  const Vector3 position = moved ? e.transform->Position() : e.position;
  const Quaternion rotation = moved ? e.transform->Rotation() : e.rotation;
  if (SamePose(position, rotation, e.position, e.rotation)) return;
  // Only a sleeping body needs to hear that something moved next to it.
  if (anyAsleep_) Disturb(*e.object);
  e.object->setWorldTransform(ShapeFrame(*e.colliders.front()));
  // Both places are recorded: a sleeper may lose its support at the old one or be touched at the
  // new one.
  if (anyAsleep_) Disturb(*e.object);
  e.position = position;
  e.rotation = rotation;
  bullet_.updateSingleAabb(e.object.get());
  // A NaN pose never compares equal, so it is handed over again on every check.
  posesSettled_ = posesSettled_ && SamePose(position, rotation, position, rotation);
}

void TransformSync::Push(bool all, bool rebuilt, const Objects& objects, const Objects& bodies,
                         const std::map<uint64_t, std::unique_ptr<PhysicsObjectEntry>>& byKey) {
  // The bodies always (their velocities are fields), then what the world lists as moved; every
  // object after a rebuild, when the world cannot tell, or while a NaN pose stays.
  const bool walkAll = rebuilt || !posesSettled_ || !listed_;
  // Worked out before any pose is pushed, since PushPose reads it to decide whether to record
  // boxes.
  anyAsleep_ = false;
  for (const PhysicsObjectEntry* e : bodies) anyAsleep_ = anyAsleep_ || (!e->kinematic && !e->object->isActive());
  if (walkAll) posesSettled_ = true;
  for (PhysicsObjectEntry* e : bodies) PushBody(*e, false);
  if (walkAll) {
    // A partial walk skips the triggers without listing them, so the next full check must visit
    // them all.
    triggersBehind_ = triggersBehind_ || !all;
    for (PhysicsObjectEntry* e : objects)
      if (!e->body && (all || e->kind != PhysicsKind::Trigger))
        PushPose(*e, e->kind == PhysicsKind::Trigger ? seenByTriggers_ : seen_);
  } else {
    for (PhysicsObjectEntry* e : moved_) {
      if (e->body) continue;
      if (e->kind != PhysicsKind::Trigger)
        PushPose(*e, seen_);
      else if (all)
        PushPose(*e, seenByTriggers_);
      else
        triggersMoved_.push_back(e->key);
    }
    if (all && triggersBehind_) {
      for (PhysicsObjectEntry* e : objects)
        if (e->kind == PhysicsKind::Trigger) PushPose(*e, seenByTriggers_);
    } else if (all) {
      // Keys are kept instead of pointers because an entry may be gone, or no longer a trigger, by
      // the time of the full check. A trigger already pushed from moved_ has an equal pose here
      // and is passed over.
      for (uint64_t key : triggersMoved_)
        if (auto it = byKey.find(key); it != byKey.end() && it->second->kind == PhysicsKind::Trigger)
          PushPose(*it->second, seenByTriggers_);
    }
  }
  WakeDisturbed(bodies);
  // Taken after the pushes, so the next check looks only for changes later than this count.
  seen_ = world_.TransformChanges();
  moved_.clear();
  if (all) {
    seenByTriggers_ = seen_;
    triggersBehind_ = false;
    triggersMoved_.clear();
  }
}

}  // namespace corvel
