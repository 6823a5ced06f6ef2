/*
 * Turns the touching points Bullet holds after a step into enter, stay and exit messages. Report
 * gathers the points as touches sorted by collider pair, merges them with the last step's sorted
 * pairs to tell new from staying, and has Deliver address each side of a pair in turn. Who listens
 * is answered from two caches: one by component type, which is kept, and one by object, which is
 * dropped whenever handlers may have run. Handlers can reach Clear while Report is still sending,
 * so the new pairs are stored only after the last message.
 */
#include "engine/physics/ContactReporter.h"

#include <algorithm>
#include <tuple>
#include <utility>

#include <btBulletDynamicsCommon.h>

#include "engine/core/ComponentType.h"
#include "engine/core/GameObject.h"
#include "engine/physics/BulletMath.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsEntries.h"
#include "engine/physics/Rigidbody.h"

namespace corvel {
namespace {

// Bullet keeps contact points up to a few centimetres apart; only these count as touching.
constexpr float kTouching = 0.005f;

// Indexed by Message, so the order must match that enum. The same index gives the bit, 1 << m, in
// the listener masks.
constexpr const char* kNames[] = {"OnCollisionEnter", "OnCollisionStay", "OnCollisionExit",
                                  "OnTriggerEnter",   "OnTriggerStay",   "OnTriggerExit"};

// Uses the velocity saved before the step, because by now the solver may have changed the object's
// current one. An object without an entry counts as still.
Vector3 VelocityOf(const btCollisionObject* object) {
  auto* e = static_cast<PhysicsObjectEntry*>(object->getUserPointer());
  return e ? e->velocityBeforeStep : Vector3{};
}

bool IsCharacter(const btCollisionObject* object) {
  auto* e = static_cast<PhysicsObjectEntry*>(object->getUserPointer());
  return e && e->kind == PhysicsKind::Character;
}

}  // namespace

// The raised count tells a Report that is still sending messages not to store its pairs
// afterwards, which would bring back what was just forgotten.
void ContactReporter::Clear() {
  pairs_.clear();
  ++clears_;
}

void ContactReporter::Report(btCollisionDispatcher& dispatcher) {
  touches_.clear();
  const int manifolds = dispatcher.getNumManifolds();
  for (int m = 0; m < manifolds; ++m) {
    btPersistentManifold* manifold = dispatcher.getManifoldByIndexInternal(m);
    const int count = manifold->getNumContacts();
    if (count == 0) continue;
    const btCollisionObject* o0 = manifold->getBody0();
    const btCollisionObject* o1 = manifold->getBody1();
    // The character collider reports its own contacts from Move; only triggers report it here.
    const bool character = IsCharacter(o0) || IsCharacter(o1);
    for (int p = 0; p < count; ++p) {
      const btManifoldPoint& point = manifold->getContactPoint(p);
      if (point.getDistance() > kTouching) continue;
      Collider* c0 = PhysicsObjectEntry::ColliderOf(o0, point.m_index0);
      Collider* c1 = PhysicsObjectEntry::ColliderOf(o1, point.m_index1);
      if (!c0 || !c1 || c0 == c1 || !c0->IsAlive() || !c1->IsAlive()) continue;
      const bool trigger = c0->isTrigger || c1->isTrigger;
      if (c0->isTrigger && c1->isTrigger) continue;
      if (!trigger && character) continue;
      // Ordering by instance id gives a pair the same key whichever body Bullet lists first. Ids 7
      // and 3 become a = 3, b = 7, and the velocity and normal below are flipped to match.
      const bool swap = c0->InstanceId() > c1->InstanceId();
      Touch& t = touches_.emplace_back();
      t.first = swap ? c1 : c0;
      t.second = swap ? c0 : c1;
      t.a = t.first->InstanceId();
      t.b = t.second->InstanceId();
      t.trigger = trigger;
      // std::sort is not stable, so this running number, starting at 1, is what keeps a pair's
      // points in the order they were found.
      t.order = static_cast<uint32_t>(touches_.size());
      const Vector3 v0 = VelocityOf(o0), v1 = VelocityOf(o1);
      t.relativeVelocity = swap ? v1 - v0 : v0 - v1;
      if (trigger) continue;
      // Bullet's normal points from body 1 towards body 0.
      const Vector3 normalTo0 = FromBt(point.m_normalWorldOnB);
      const Vector3 at = FromBt((point.getPositionWorldOnA() + point.getPositionWorldOnB()) * 0.5f);
      t.point = {at, swap ? -normalTo0 : normalTo0, t.first, t.second, point.getDistance()};
    }
  }
  // By pair, each pair's points in Bullet's order; the first point sets the pair's velocity.
  std::sort(touches_.begin(), touches_.end(),
            [](const Touch& x, const Touch& y) { return std::tie(x.a, x.b, x.order) < std::tie(y.a, y.b, y.order); });

  // Both lists are sorted by (a, b), so `old` only ever moves forward. With previous pairs (1,2),
  // (3,4) and touches for (3,4), (5,6), the walk skips (1,2) and leaves it unkept, matches (3,4)
  // as staying and finds (5,6) new; (1,2) then gets the exit.
  std::vector<Pair> previous = std::move(pairs_);
  std::vector<ContactPoint> points;
  std::vector<Pair> now;
  now.reserve(previous.size() + 4);
  std::vector<bool> stays;
  std::vector<bool> kept(previous.size(), false);
  size_t old = 0;
  for (size_t i = 0; i < touches_.size();) {
    const Touch& head = touches_[i];
    Pair& pair = now.emplace_back();
    pair.a = head.a;
    pair.b = head.b;
    pair.trigger = head.trigger;
    pair.relativeVelocity = head.relativeVelocity;
    // An index rather than a pointer, since `points` may reallocate as later pairs add theirs. A
    // trigger pair adds none, so its range is empty.
    pair.point = static_cast<uint32_t>(points.size());
    for (; i < touches_.size() && touches_[i].a == head.a && touches_[i].b == head.b; ++i)
      if (!head.trigger) points.push_back(touches_[i].point);
    pair.points = static_cast<uint32_t>(points.size()) - pair.point;
    while (old < previous.size() && std::tie(previous[old].a, previous[old].b) < std::tie(pair.a, pair.b)) ++old;
    const bool stay = old < previous.size() && previous[old].a == pair.a && previous[old].b == pair.b;
    if (stay) {
      kept[old] = true;
      pair.first = previous[old].first;
      pair.second = previous[old].second;
    } else {
      pair.first = Ref<Collider>(head.first);
      pair.second = Ref<Collider>(head.second);
    }
    stays.push_back(stay);
  }

  // New and staying pairs by pair, then the pairs gone.
  memo_.clear();
  const uint64_t clears = clears_;
  // A previous pair's point range refers to the last report's list, which is gone. Against this
  // empty list the bound in Deliver yields no contacts.
  const std::vector<ContactPoint> none;
  for (size_t i = 0; i < now.size(); ++i) {
    const Pair& pair = now[i];
    const Message message = pair.trigger ? (stays[i] ? kTriggerStay : kTriggerEnter)
                                         : (stays[i] ? kCollisionStay : kCollisionEnter);
    Deliver(message, pair, points, false);
    Deliver(message, pair, points, true);
  }
  for (size_t i = 0; i < previous.size(); ++i) {
    if (kept[i]) continue;
    const Message message = previous[i].trigger ? kTriggerExit : kCollisionExit;
    Deliver(message, previous[i], none, false);
    Deliver(message, previous[i], none, true);
  }
  // A handler that shut the physics down has had every pair forgotten.
  if (clears == clears_) pairs_ = std::move(now);
}

uint8_t ContactReporter::MessagesOf(const ComponentType& type) {
  // The names are looked up only the first time a type is seen; a type that takes none of them is
  // remembered as 0.
  auto [it, added] = typeMessages_.try_emplace(&type, 0);
  if (added)
    for (int m = 0; m < kMessages; ++m)
      if (type.messages.Find(kNames[m])) it->second |= static_cast<uint8_t>(1u << m);
  return it->second;
}

// As GameObject::SendMessage finds its receivers.
bool ContactReporter::Listens(GameObject& go, Message message) {
  // Tested on every call, outside the cache. The cached mask is the union over the object's live
  // components, so one listening component is enough.
  if (!go.IsAlive() || !go.ActiveInHierarchy()) return false;
  auto [it, added] = memo_.objectMessages.try_emplace(&go, 0);
  if (added)
    for (const auto& c : go.Components())
      if (c->IsAlive()) it->second |= MessagesOf(c->Type());
  return (it->second & (1u << message)) != 0;
}

// Null when there is no body, and also when the body sits on the collider's own object, which
// would otherwise get the same message twice.
GameObject* ContactReporter::BodyObjectOf(Collider& c) {
  auto [it, added] = memo_.bodyObjects.try_emplace(&c, nullptr);
  if (added)
    if (Rigidbody* body = c.AttachedRigidbody(); body && &body->gameObject() != &c.gameObject())
      it->second = &body->gameObject();
  return it->second;
}

// Sends one side of a pair its message: to the collider's object and its body's object.
void ContactReporter::Deliver(Message message, const Pair& pair, const std::vector<ContactPoint>& points, bool toB) {
  // The handles are resolved again for each side, as a handler run for the first side may have
  // changed things. If either gives null, nothing is sent.
  Collider* self = toB ? pair.second.Get() : pair.first.Get();
  Collider* other = toB ? pair.first.Get() : pair.second.Get();
  if (!self || !other) return;
  GameObject* receivers[2] = {&self->gameObject(), BodyObjectOf(*self)};
  // Checked before the Collision is filled, so a message without a taker costs only lookups. If
  // just one receiver listens, both are still sent the message.
  if (!Listens(*receivers[0], message) && !(receivers[1] && Listens(*receivers[1], message))) return;
  // A handler may change anything: what listens, what is attached where.
  struct Forget {
    Memo& memo;
    ~Forget() { memo.clear(); }
  } forget{memo_};
  const char* name = kNames[message];
  if (pair.trigger) {
    for (GameObject* go : receivers)
      if (go) go->SendMessage(name, other);
    return;
  }
  Collision collision;
  collision.collider = other;
  collision.rigidbody = other->AttachedRigidbody();
  // With a body, this is the body's transform, while gameObject below stays the collider's own
  // object; the two can therefore belong to different objects.
  collision.transform = collision.rigidbody ? &collision.rigidbody->transform() : &other->transform();
  collision.gameObject = &other->gameObject();
  collision.relativeVelocity = toB ? -pair.relativeVelocity : pair.relativeVelocity;
  for (uint32_t i = pair.point; i < pair.point + pair.points && i < points.size(); ++i) {
    // Points are stored as seen from the pair's first collider. For the second side the colliders
    // trade places and the normal turns round, so an upward (0, 1, 0) arrives pointing down.
    const ContactPoint& p = points[i];
    collision.contacts.push_back(toB ? ContactPoint{p.point, -p.normal, p.otherCollider, p.thisCollider, p.separation}
                                     : p);
  }
  for (GameObject* go : receivers)
    if (go) go->SendMessage(name, collision);
}

}  // namespace corvel
