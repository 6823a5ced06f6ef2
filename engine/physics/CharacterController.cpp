#include "engine/physics/CharacterController.h"

#include <algorithm>
#include <cmath>

#include <btBulletDynamicsCommon.h>

#include "engine/core/FieldVisitor.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/ControllerColliderHit.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/Rigidbody.h"

namespace corvel {
namespace {

constexpr int kSlideIterations = 4;
constexpr int kDepenetrationIterations = 4;
constexpr float kTiny = 1e-5f;
// Probe of the surface under a landing contact: how far past the contact, away from the capsule's
// axis, and how far above and below it.
constexpr float kProbeInset = 0.02f;
constexpr float kProbeReach = 0.05f;
constexpr float kProbeRadius = 0.005f;
constexpr float kStepTolerance = 0.01f;

struct Contact {
  Collider* collider;
  Vector3 point;
  Vector3 normal;
};

// One attempt at a move, with or without stepping up first.
struct Attempt {
  Vector3 position;
  CollisionFlags flags = CollisionFlags::None;
  std::vector<Contact> contacts;
  bool landedOnSteep = false;
  // Something was in the way of the horizontal part.
  bool touchedAcross = false;
};

}  // namespace

void CharacterController::Fields(FieldVisitor& v) {
  Collider::Fields(v);
  v("center", center);
  v("height", height);
  v("radius", radius);
  v("stepOffset", stepOffset);
  v("slopeLimit", slopeLimit);
  v("skinWidth", skinWidth);
}

std::unique_ptr<btCollisionShape> CharacterController::BuildShape(const Vector3& scale) const {
  return CapsuleCollider::MakeCapsule(radius, height, 1, scale);
}

void CharacterController::ShapeKey(std::vector<float>& key) const {
  Collider::ShapeKey(key);
  key.insert(key.end(), {radius, height});
}

CollisionFlags CharacterController::Move(const Vector3& offset) {
  if (!IsActiveAndEnabled()) return CollisionFlags::None;
  PhysicsSystem& physics = PhysicsSystem::Of(world());
  physics.SyncForSolidQueries();
  Transform& t = transform();
  const std::unique_ptr<btCollisionShape> shapeOwner = BuildShape(t.LossyScale());
  const auto& shape = static_cast<const btConvexShape&>(*shapeOwner);
  const int layer = gameObject().Layer();
  const float skin = std::max(skinWidth, 1e-3f);
  const float walkable = std::cos(slopeLimit * Mathf::Deg2Rad);

  const Vector3 toCenter = t.TransformPoint(center) - t.Position();
  const Vector3 start = t.Position() + toCenter;
  Vector3 origin = start;
  for (int i = 0; i < kDepenetrationIterations; ++i) {
    const Vector3 push = physics.Depenetration(shape, origin, *this, layer);
    if (push.SqrMagnitude() < kTiny * kTiny) break;
    origin += push;
  }

  // Moves `p` along `move`, stopping `skin` short of what blocks it: measured along the move
  // for the vertical passes (so standing on a slope does not creep down it), along the surface's
  // normal across (so sliding keeps its distance from a wall). Looks a skin further, even for a
  // zero move, and returns whether something was touched.
  auto sweep = [&](Attempt& a, Vector3& p, const Vector3& move, const Vector3& probeDirection, Contact& hit) {
    const float length = move.Magnitude();
    const Vector3 dir = length > kTiny ? move / length : probeDirection;
    const PhysicsSystem::SweepResult r = physics.SweepSolid(shape, p, p + dir * (length + skin), *this, layer);
    if (!r.hit) {
      p += move;
      return false;
    }
    const float reach = r.fraction * (length + skin);
    const bool vertical = dir.x == 0 && dir.z == 0;
    const Vector3 stop = vertical ? p + dir * std::clamp(reach - skin, 0.0f, length) : p + dir * reach + r.normal * skin;
    p = Vector3::Dot(stop - p, dir) >= length ? p + move : stop;
    hit = {r.collider, r.point, r.normal};
    a.contacts.push_back(hit);
    return true;
  };

  // A capsule that comes down on the edge of a step touches it with a tilted normal; what it stands
  // on is the face just past the edge. That face counts when it is walkable and no higher than a
  // step above the ground the move started from (the feet hover a skin above it); its normal is
  // the one to report, so that nothing takes the edge for a steep slope.
  const btSphereShape probe(kProbeRadius);
  const float startGround = origin.y - std::abs(t.LossyScale().y) * height * 0.5f - skin;
  auto stepFaceUnder = [&](const Vector3& point, const Vector3& axis, Vector3& faceNormal) {
    const Vector3 outward = Vector3{point.x - axis.x, 0, point.z - axis.z}.Normalized() * kProbeInset;
    const Vector3 from = point + outward + Vector3::Up() * kProbeReach;
    const PhysicsSystem::SweepResult r =
        physics.SweepSolid(probe, from, from + Vector3::Down() * (2 * kProbeReach), *this, layer);
    if (!r.hit || r.normal.y < walkable || r.point.y - startGround > stepOffset + kStepTolerance) return false;
    faceNormal = r.normal;
    return true;
  };

  auto attempt = [&](bool step) {
    Attempt a;
    Vector3 p = origin;
    Contact hit{};
    const Vector3 horizontal{offset.x, 0, offset.z};
    // Up: the step, then any upward part of the move.
    const float up = (step ? stepOffset : 0.0f) + std::max(offset.y, 0.0f);
    if (up > 0 && sweep(a, p, {0, up, 0}, Vector3::Up(), hit) && offset.y > 0) a.flags |= CollisionFlags::Above;
    const float rose = p.y - origin.y;
    // Across, sliding along what blocks the way.
    Vector3 remaining = horizontal;
    for (int i = 0; i < kSlideIterations && remaining.SqrMagnitude() > kTiny * kTiny; ++i) {
      const Vector3 before = p;
      if (!sweep(a, p, remaining, remaining.Normalized(), hit)) break;
      a.touchedAcross = true;
      remaining -= p - before;
      Vector3 n = hit.normal;
      if (n.y >= walkable) {
        // Walkable ground: follow its plane.
        remaining -= n * Vector3::Dot(remaining, n);
        continue;
      }
      a.flags |= n.y < -walkable ? CollisionFlags::Above : CollisionFlags::Sides;
      // A wall or a slope too steep: slide along it without climbing it.
      Vector3 across{n.x, 0, n.z};
      across = across.Normalized();
      if (across.SqrMagnitude() == 0) across = n;
      remaining -= across * Vector3::Dot(remaining, across);
      if (remaining.y > 0) remaining.y = 0;
    }
    // Down: undo the step and apply any downward part of the move.
    const float down = std::max(0.0f, rose - offset.y);
    if (sweep(a, p, {0, -down, 0}, Vector3::Down(), hit)) {
      a.flags |= CollisionFlags::Below;
      Vector3 face;
      if (hit.normal.y < walkable && stepFaceUnder(hit.point, p, face)) a.contacts.back().normal = face;
      a.landedOnSteep = a.contacts.back().normal.y < walkable;
    }
    a.position = p;
    return a;
  };

  const bool mayStep = stepOffset > 0 && (offset.x != 0 || offset.z != 0);
  Attempt result = attempt(mayStep);
  // A step that ends on a slope too steep to stand on, or higher than a step, is no step; one that
  // met something on the way and came back down where it was is none either, and the plain move
  // tells what was in the way.
  const bool rose = result.position.y > origin.y + kTiny;
  if (mayStep && ((rose && (result.landedOnSteep || result.position.y - origin.y > stepOffset + skin)) ||
                  (!rose && result.touchedAcross)))
    result = attempt(false);

  t.SetPosition(result.position - toCenter);
  flags_ = result.flags;
  const float dt = world().Time().DeltaTime();
  velocity_ = dt > 0 ? (result.position - start) / dt : Vector3{};

  const Vector3 moveDirection = offset.Normalized();
  for (const Contact& c : result.contacts) {
    if (!corvel::IsAlive(c.collider)) continue;
    ControllerColliderHit hit;
    hit.controller = this;
    hit.collider = c.collider;
    hit.rigidbody = c.collider->AttachedRigidbody();
    hit.transform = &c.collider->transform();
    hit.gameObject = &c.collider->gameObject();
    hit.point = c.point;
    hit.normal = c.normal;
    hit.moveDirection = moveDirection;
    hit.moveLength = offset.Magnitude();
    gameObject().SendMessage("OnControllerColliderHit", hit);
  }
  return flags_;
}

}  // namespace corvel
