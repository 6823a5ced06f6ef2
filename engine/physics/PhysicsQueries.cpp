/*
 * Answers rays, sweeps and overlaps by running Bullet's own tests with callbacks that turn
 * accepted contacts into results. A candidate is checked twice: MayHit looks at the whole object
 * before its shapes are tested, then Accepts judges the one collider that was touched. Results
 * gather in a callback that lives for a single query. Rays and sweeps are then sorted by distance,
 * while overlaps stay in a map keyed by collider pointer, so a caller that needs an order must
 * sort them.
 */
#include "engine/physics/PhysicsQueries.h"

#include <algorithm>
#include <utility>

#include "engine/core/GameObject.h"
#include "engine/physics/BulletMath.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsEntries.h"
#include "engine/physics/Rigidbody.h"

namespace corvel {
namespace {

// Rays longer than this lose Bullet's float precision.
constexpr float kLongestRay = 1e5f;

// `c` must not be null, so the callbacks run Accepts first. A collider with a rigidbody reports
// the body's transform, not its own.
RaycastHit HitOn(Collider* c, const Vector3& point, const btVector3& normal, float distance) {
  RaycastHit hit;
  hit.collider = c;
  hit.point = point;
  hit.normal = FromBt(normal.normalized());
  hit.distance = distance;
  hit.rigidbody = c->AttachedRigidbody();
  hit.transform = hit.rigidbody ? &hit.rigidbody->transform() : &c->transform();
  return hit;
}

// Bullet shortens the ray to the fraction addSingleResult returns. Handing back the untouched
// m_closestHitFraction keeps it at full length, so hits behind the nearest one are found too.
struct RayHits final : btCollisionWorld::RayResultCallback {
  PhysicsQueries::Filter filter;
  btVector3 from, to;
  std::vector<RaycastHit> hits;
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    return filter.MayHit(static_cast<btCollisionObject*>(proxy->m_clientObject));
  }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
    const int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    Collider* c = PhysicsObjectEntry::ColliderOf(r.m_collisionObject, child);
    if (!filter.Accepts(c)) return m_closestHitFraction;
    const btVector3 normal = normalInWorldSpace
                                 ? r.m_hitNormalLocal
                                 : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    // The fraction runs from 0 at `from` to 1 at `to`: on a ray of 20 units, 0.25 gives a distance
    // of 5.
    hits.push_back(HitOn(c, FromBt(from.lerp(to, r.m_hitFraction)), normal, r.m_hitFraction * (to - from).length()));
    return m_closestHitFraction;  // keep collecting
  }
};

struct SweepHits final : btCollisionWorld::ConvexResultCallback {
  PhysicsQueries::Filter filter;
  btVector3 from, to;
  std::vector<RaycastHit> hits;
  bool againstMoveOnly = false;
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    return filter.MayHit(static_cast<btCollisionObject*>(proxy->m_clientObject));
  }
  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
    const int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    Collider* c = PhysicsObjectEntry::ColliderOf(r.m_hitCollisionObject, child);
    if (!filter.Accepts(c)) return m_closestHitFraction;
    const btVector3 normal = normalInWorldSpace
                                 ? r.m_hitNormalLocal
                                 : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    // Moving by (2, 0, 0), a wall with normal (-1, 0, 0) gives -2 and is kept. A floor's (0, 1, 0)
    // gives 0 and is dropped, so sliding along it is not a hit.
    if (againstMoveOnly && normal.dot(to - from) >= 0) return m_closestHitFraction;
    // Despite its name, m_hitPointLocal is in world space here, so it needs no transform.
    hits.push_back(HitOn(c, FromBt(r.m_hitPointLocal), normal, r.m_hitFraction * (to - from).length()));
    return m_closestHitFraction;
  }
};

struct OverlapHits final : btCollisionWorld::ContactResultCallback {
  PhysicsQueries::Filter filter;
  const btCollisionObject* probe = nullptr;
  btVector3 center;
  PhysicsQueries::Overlaps result;
  btScalar deepest = 0;
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    return filter.MayHit(static_cast<btCollisionObject*>(proxy->m_clientObject));
  }
  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
                           const btCollisionObjectWrapper* w1, int, int index1) override {
    const bool probeIs0 = w0->getCollisionObject() == probe;
    const btCollisionObject* other = probeIs0 ? w1->getCollisionObject() : w0->getCollisionObject();
    Collider* c = PhysicsObjectEntry::ColliderOf(other, probeIs0 ? index1 : index0);
    // Bullet can also report points that are still apart: a positive distance is a gap, a negative
    // one a depth.
    if (!filter.Accepts(c) || cp.getDistance() > 0) return 0;
    const btVector3& at = probeIs0 ? cp.getPositionWorldOnB() : cp.getPositionWorldOnA();
    const float d = (at - center).length();
    auto [it, added] = result.found.emplace(c, d);
    if (!added) it->second = std::min(it->second, d);
    // Bullet's normal points towards body 0.
    if (-cp.getDistance() > deepest) {
      deepest = -cp.getDistance();
      // The push moves the probe, so the normal is flipped when the probe is body 1. With the
      // probe as body 0, a distance of -0.2 and normal (0, 1, 0) give (0, 0.2, 0). Pushes are not
      // summed, and a contact at exactly 0 gives none.
      result.push = (probeIs0 ? cp.m_normalWorldOnB : -cp.m_normalWorldOnB) * deepest;
    }
    return 0;
  }
};

void SortNearestFirst(std::vector<RaycastHit>& hits) {
  std::stable_sort(hits.begin(), hits.end(), [](const RaycastHit& a, const RaycastHit& b) {
    if (a.distance != b.distance) return a.distance < b.distance;
    // Equal distances fall back to the id, so the order does not depend on how Bullet walked its
    // tree.
    return a.collider->InstanceId() < b.collider->InstanceId();
  });
}

}  // namespace

bool PhysicsQueries::Filter::Accepts(const Collider* c) const {
  if (!c || !c->IsAlive() || !c->gameObject().IsAlive() || c == skip) return false;
  if (c->isTrigger && (!hitTriggers || solidOnly)) return false;
  // The & 31 keeps the shift in range. The layer is that of the collider's own object, which can
  // differ from its body's.
  return (layerMask & (1u << (c->gameObject().Layer() & 31))) != 0;
}

bool PhysicsQueries::Filter::MayHit(const btCollisionObject* object) const {
  auto* e = static_cast<PhysicsObjectEntry*>(object->getUserPointer());
  if (!e || e->colliders.empty()) return false;
  // A compound that holds `skip` among others must still be tested, as its other colliders may be
  // hit.
  if (skip && e->colliders.size() == 1 && e->colliders.front() == skip) return false;
  // What Accepts would turn down anyway is left out before Bullet works out the shapes' contact.
  // A trigger is never part of a body's compound, so the object tells.
  if (e->kind == PhysicsKind::Trigger && (solidOnly || !hitTriggers) && e->colliders.front()->isTrigger)
    return false;
  // A body's colliders may sit on different layers, so bodies pass here and Accepts tests the
  // layer of the collider hit.
  if (e->kind != PhysicsKind::Body && e->source && !(layerMask & (1u << (e->source->Layer() & 31)))) return false;
  return true;
}

std::vector<RaycastHit> PhysicsQueries::Ray(const Vector3& origin, const Vector3& direction, float maxDistance,
                                            const Filter& filter) {
  const Vector3 dir = direction.Normalized();
  // Written as a negation so that a NaN distance is turned down too.
  if (dir.SqrMagnitude() == 0 || !(maxDistance > 0)) return {};
  RayHits cb;
  cb.filter = filter;
  cb.from = ToBt(origin);
  cb.to = ToBt(origin + dir * std::min(maxDistance, kLongestRay));
  world_.rayTest(cb.from, cb.to, cb);
  SortNearestFirst(cb.hits);
  // A member of a local is not moved implicitly on return; without std::move the vector would be
  // copied.
  return std::move(cb.hits);
}

std::vector<RaycastHit> PhysicsQueries::Sweep(const btConvexShape& shape, const Vector3& origin,
                                              const Vector3& direction, float maxDistance, const Filter& filter,
                                              bool againstMoveOnly) {
  const Vector3 dir = direction.Normalized();
  if (dir.SqrMagnitude() == 0 || !(maxDistance > 0)) return {};
  SweepHits cb;
  cb.filter = filter;
  cb.againstMoveOnly = againstMoveOnly;
  cb.from = ToBt(origin);
  cb.to = ToBt(origin + dir * std::min(maxDistance, kLongestRay));
  // Both ends have the identity rotation, so the shape slides without turning.
  const btTransform from(btQuaternion::getIdentity(), cb.from), to(btQuaternion::getIdentity(), cb.to);
  world_.convexSweepTest(&shape, from, to, cb, 0);
  SortNearestFirst(cb.hits);
  return std::move(cb.hits);
}

PhysicsQueries::Overlaps PhysicsQueries::Overlap(btCollisionShape& shape, const Vector3& center,
                                                 const Filter& filter) {
  // The probe is never added to the world; its address tells the callback which side of a contact
  // is the query's.
  btCollisionObject probe;
  probe.setCollisionShape(&shape);
  probe.setWorldTransform(ToBt(center, Quaternion::Identity()));
  OverlapHits cb;
  cb.filter = filter;
  cb.probe = &probe;
  cb.center = ToBt(center);
  world_.contactTest(&probe, cb);
  return std::move(cb.result);
}

}  // namespace corvel
