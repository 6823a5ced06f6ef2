#include "engine/physics/PhysicsSystem.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <utility>

#include <btBulletDynamicsCommon.h>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/physics/BulletMath.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Collider.h"
#include "engine/physics/ContactReporter.h"
#include "engine/physics/PhysicsEntries.h"
#include "engine/physics/PhysicsQueries.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/TransformSync.h"

namespace corvel {

struct PhysicsSystem::Impl {
  using Kind = PhysicsKind;
  using ObjectEntry = PhysicsObjectEntry;
  using ColliderEntry = PhysicsColliderEntry;
  // Pairs Bullet may test: layers allowed both ways, and something that can report.
  struct Filter final : btOverlapFilterCallback {
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
      if (!(p0->m_collisionFilterGroup & p1->m_collisionFilterMask) ||
          !(p1->m_collisionFilterGroup & p0->m_collisionFilterMask))
        return false;
      auto* a = static_cast<ObjectEntry*>(static_cast<btCollisionObject*>(p0->m_clientObject)->getUserPointer());
      auto* b = static_cast<ObjectEntry*>(static_cast<btCollisionObject*>(p1->m_clientObject)->getUserPointer());
      if (!a || !b) return true;
      // The parts of one body never meet.
      if (a->bodyKey && a->bodyKey == b->bodyKey) return false;
      const bool dynamicA = a->kind == Kind::Body && !a->kinematic;
      const bool dynamicB = b->kind == Kind::Body && !b->kinematic;
      if (dynamicA || dynamicB) return true;
      // Neither moves by simulation: only a trigger touched by something that moves reports.
      const bool movesA = a->kind == Kind::Character || a->kind == Kind::Body || a->followsBody;
      const bool movesB = b->kind == Kind::Character || b->kind == Kind::Body || b->followsBody;
      const bool triggerA = a->kind == Kind::Trigger, triggerB = b->kind == Kind::Trigger;
      if (triggerA == triggerB) return false;
      return movesA || movesB;
    }
  };

  Impl(World& w, PhysicsSettings& s) : world(w), physicsSettings(s) {
    dispatcher = std::make_unique<btCollisionDispatcher>(&configuration);
    dynamics = std::make_unique<btDiscreteDynamicsWorld>(dispatcher.get(), &broadphase, &solver, &configuration);
    dynamics->getPairCache()->setOverlapFilterCallback(&filter);
    queries = std::make_unique<PhysicsQueries>(*dynamics);
    poses = std::make_unique<TransformSync>(world, *dynamics);
  }
  ~Impl() { TearDownAll(); }

  World& world;
  PhysicsSettings& physicsSettings;
  btDefaultCollisionConfiguration configuration;
  std::unique_ptr<btCollisionDispatcher> dispatcher;
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  std::unique_ptr<btDiscreteDynamicsWorld> dynamics;
  Filter filter;

  // The check before every query walks all of these, so it walks flat arrays: a tree node per
  // entry would cost a cache miss per entry.
  std::vector<ColliderEntry> colliders;       // registered, packed in no particular order
  bool collidersChanged = true;  // the watch's list needs remaking
  std::vector<uint64_t> changedShapes, movedColliders;  // for the next check, by id
  uint64_t layersSeen = 0;
  std::map<uint64_t, size_t> colliderSlots;   // their places, by instance id (a stable order)
  std::map<uint64_t, Rigidbody*> bodies;
  std::map<uint64_t, std::unique_ptr<ObjectEntry>> objects;  // by key: the body's or collider's id
  // The same in the same order, and only the bodies; remade after a change.
  std::vector<ObjectEntry*> objectList, bodyList;
  bool objectsChanged = false;
  std::vector<float> scratchKey;  // reused by the check, so comparing keys allocates nothing
  std::set<uint64_t> dirty;
  bool rebuildAll = false;
  uint32_t settingsVersion = 0;
  Vector3 gravity{0, -9.81f, 0};
  std::vector<std::unique_ptr<btCollisionShape>> retiredShapes;
  ContactReporter contacts;
  std::unique_ptr<PhysicsQueries> queries;
  std::unique_ptr<TransformSync> poses;

  // --- structure -------------------------------------------------------------------------

  const std::vector<ObjectEntry*>& ObjectList() {
    if (objectsChanged) {
      objectsChanged = false;
      objectList.clear();
      bodyList.clear();
      for (auto& [key, e] : objects) {
        objectList.push_back(e.get());
        if (e->body) bodyList.push_back(e.get());
      }
      poses->Follow(objectList);
    }
    return objectList;
  }
  const std::vector<ObjectEntry*>& BodyList() {
    ObjectList();
    return bodyList;
  }

  ColliderEntry* FindCollider(uint64_t id) {
    auto it = colliderSlots.find(id);
    return it != colliderSlots.end() ? &colliders[it->second] : nullptr;
  }
  void AddObject(std::unique_ptr<ObjectEntry> e) {
    const uint64_t key = e->key;
    objects[key] = std::move(e);
    objectsChanged = true;
  }
  // Takes the object of `key` out of the Bullet world, if there is one.
  void DropObject(uint64_t key) {
    auto it = objects.find(key);
    if (it == objects.end()) return;
    TearDown(*it->second);
    objects.erase(it);
    objectsChanged = true;
  }

  uint64_t OwnerOf(Collider& c) const {
    if (c.isTrigger || dynamic_cast<CharacterController*>(&c)) return c.InstanceId();
    for (Transform* t = &c.transform(); t; t = t->Parent())
      for (Rigidbody* b : t->gameObject().GetComponents<Rigidbody>())
        if (bodies.count(b->InstanceId())) return b->InstanceId();
    return c.InstanceId();
  }

  void TearDown(ObjectEntry& e) {
    if (e.kind != Kind::Body || e.kinematic) poses->Disturb(*e.object);
    if (auto* rb = btRigidBody::upcast(e.object.get()))
      dynamics->removeRigidBody(rb);
    else
      dynamics->removeCollisionObject(e.object.get());
    if (e.body) e.body->body_ = nullptr;
  }

  void TearDownAll() {
    for (auto& [key, e] : objects) TearDown(*e);
    objects.clear();
    objectsChanged = true;
  }

  // Whether the shape and its place on the object are still what the entry was built from;
  // any change rebuilds the object.
  bool SameShape(const ColliderEntry& ce, const Vector3& scale) {
    const Collider& c = *ce.collider;
    scratchKey.clear();  // keeps its room: no allocation
    c.ShapeKey(scratchKey);
    return ce.key.Matches(scratchKey) && SameVector(scale, ce.scale) && SameVector(c.ShapeCenter(), ce.center) &&
           SameTurn(c.ShapeRotation(), ce.turn);
  }

  btCollisionShape* ShapeOf(ColliderEntry& ce) {
    const Vector3 scale = ce.transform->LossyScale();
    if (ce.built && SameShape(ce, scale)) return ce.shape.get();
    const Collider& c = *ce.collider;
    if (ce.shape) retiredShapes.push_back(std::move(ce.shape));
    ce.shape = c.BuildShape(scale);
    scratchKey.clear();
    c.ShapeKey(scratchKey);
    ce.key.Assign(scratchKey);
    ce.scale = scale;
    ce.center = c.ShapeCenter();
    ce.turn = c.ShapeRotation();
    ce.trigger = c.isTrigger;
    ce.built = true;
    return ce.shape.get();
  }

  void Build(uint64_t key) {
    if (auto it = bodies.find(key); it != bodies.end()) {
      BuildBody(*it->second);
      return;
    }
    ColliderEntry* ce = FindCollider(key);
    if (!ce) return;
    Collider& c = *ce->collider;
    btCollisionShape* shape = ShapeOf(*ce);
    if (!shape) return;
    auto e = std::make_unique<ObjectEntry>();
    e->key = key;
    e->colliders = {&c};
    e->kind = c.isTrigger ? Kind::Trigger : dynamic_cast<CharacterController*>(&c) ? Kind::Character : Kind::Static;
    if (e->kind == Kind::Trigger) {
      e->bodyKey = OwnerOfBodyFor(c);
      e->followsBody = e->bodyKey != 0;
    }
    e->object = std::make_unique<btCollisionObject>();
    e->object->setCollisionShape(shape);
    e->object->setWorldTransform(TransformSync::ShapeFrame(c));
    int flags = e->object->getCollisionFlags();
    if (e->kind == Kind::Trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    if (e->kind == Kind::Character || e->followsBody)
      flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    else
      flags |= btCollisionObject::CF_STATIC_OBJECT;
    e->object->setCollisionFlags(flags);
    e->object->setActivationState(DISABLE_DEACTIVATION);
    e->object->setUserPointer(e.get());
    e->source = &c.gameObject();
    e->transform = ce->transform;
    e->layer = c.gameObject().Layer();
    e->position = c.transform().Position();
    e->rotation = c.transform().Rotation();
    dynamics->addCollisionObject(e->object.get(), Group(e->layer), static_cast<int>(settings().CollisionMask(e->layer)));
    AddObject(std::move(e));
  }

  // A trigger below a registered body moves with it.
  uint64_t OwnerOfBodyFor(Collider& c) const {
    for (Transform* t = &c.transform(); t; t = t->Parent())
      for (Rigidbody* b : t->gameObject().GetComponents<Rigidbody>())
        if (bodies.count(b->InstanceId())) return b->InstanceId();
    return 0;
  }

  void BuildBody(Rigidbody& b) {
    auto e = std::make_unique<ObjectEntry>();
    e->kind = Kind::Body;
    e->key = b.InstanceId();
    e->bodyKey = e->key;
    e->body = &b;
    e->compound = std::make_unique<btCompoundShape>();
    const btTransform frame = TransformSync::BodyFrame(b);
    const btTransform toBody = frame.inverse();
    for (auto& [id, slot] : colliderSlots) {
      ColliderEntry& ce = colliders[slot];
      if (ce.owner != e->key) continue;
      btCollisionShape* shape = ShapeOf(ce);
      if (!shape) continue;
      e->compound->addChildShape(toBody * TransformSync::ShapeFrame(*ce.collider), shape);
      e->colliders.push_back(ce.collider);
    }
    e->mass = b.mass;
    e->kinematic = b.isKinematic;
    e->centerOfMass = b.centerOfMass;
    const float mass = b.isKinematic ? 0.0f : std::max(b.mass, 1e-7f);
    btVector3 inertia(0, 0, 0);
    btCollisionShape* shape = e->compound.get();
    if (e->colliders.empty()) {
      e->placeholder = std::make_unique<btSphereShape>(0.05f);
      shape = e->placeholder.get();
    }
    if (mass > 0) shape->calculateLocalInertia(mass, inertia);
    btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape, inertia);
    info.m_startWorldTransform = frame;
    auto rb = std::make_unique<btRigidBody>(info);
    rb->setFlags(rb->getFlags() | BT_DISABLE_WORLD_GRAVITY);
    if (b.isKinematic) {
      rb->setCollisionFlags(rb->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
      rb->setActivationState(DISABLE_DEACTIVATION);
    }
    rb->setUserPointer(e.get());
    e->source = &b.gameObject();
    e->transform = &b.transform();
    e->layer = b.gameObject().Layer();
    // A body without colliders falls but touches nothing.
    const int group = e->colliders.empty() ? 0 : Group(e->layer);
    const int mask = e->colliders.empty() ? 0 : static_cast<int>(settings().CollisionMask(e->layer));
    dynamics->addRigidBody(rb.get(), group, mask);
    b.body_ = rb.get();
    e->object = std::move(rb);
    ApplySettings(*e, true);
    poses->PushBody(*e, true);
    AddObject(std::move(e));
  }

  static int Group(int layer) { return static_cast<int>(1u << (layer & 31)); }
  PhysicsSettings& settings() { return physicsSettings; }

  // Hands Bullet a body's drag, gravity and rotation settings; unless forced (a new body, new
  // gravity), only when one of them differs from what it was last given.
  void ApplySettings(ObjectEntry& e, bool force) {
    Rigidbody& b = *e.body;
    const float dt = world.Time().FixedDeltaTime();
    ObjectEntry::Applied& last = e.applied;
    // With ==, so a NaN setting is handed over every time, as it always was.
    if (!force && b.drag == last.drag && b.angularDrag == last.angularDrag && dt == last.fixedDelta &&
        b.useGravity == last.useGravity && b.freezeRotation == last.freezeRotation)
      return;
    last = {b.drag, b.angularDrag, dt, b.useGravity, b.freezeRotation};
    auto* rb = static_cast<btRigidBody*>(e.object.get());
    // Our drag divides the velocity by (1 + drag · dt) each step; Bullet's damping is per second.
    auto damping = [dt](float drag) {
      if (drag <= 0 || dt <= 0) return 0.0f;
      return std::clamp(1.0f - std::pow(1.0f / (1.0f + drag * dt), 1.0f / dt), 0.0f, 1.0f);
    };
    rb->setDamping(damping(b.drag), damping(b.angularDrag));
    rb->setGravity(b.useGravity ? ToBt(gravity) : btVector3(0, 0, 0));
    rb->setAngularFactor(b.freezeRotation ? 0.0f : 1.0f);
  }

  // Marks a collider's owner for a rebuild when its shape, or the scale it was built for, changed.
  void CheckShape(ColliderEntry& ce) {
    if (ce.built && SameShape(ce, ce.transform->LossyScale())) return;
    dirty.insert(ce.owner);
    const uint64_t owner = OwnerOf(*ce.collider);
    if (owner != ce.owner) dirty.insert(owner);
    ce.owner = owner;
  }

  // What a check hands over: everything, or only what a query that skips triggers can meet.
  // Triggers left out wait for the next full check, which looks at them as of the last one.
  enum class Scope { All, Solid };

  // Brings Bullet up to date with what code changed. Shape settings tell the system when they
  // change (ShapeField), and a shape's scale can change only where a transform did, so a check
  // looks at what changed and never walks every collider: a crowd's hundreds of queries a frame
  // would make that quadratic. Layers are compared only after some object's layer changed, body
  // settings (plain fields) on every check, for the bodies alone.
  void Sync(Scope scope = Scope::All) {
    const bool all = scope == Scope::All;
    CheckSettings();
    // The watch must know the objects there are now: entries removed since are freed.
    ObjectList();
    FollowColliders();
    movedColliders.clear();
    if (poses->TakeMoved(movedColliders)) {
      for (uint64_t id : movedColliders)
        if (ColliderEntry* ce = FindCollider(id)) CheckShape(*ce);
    } else {
      for (ColliderEntry& ce : colliders) CheckShape(ce);
    }
    for (uint64_t id : changedShapes)
      if (ColliderEntry* ce = FindCollider(id)) CheckShape(*ce);
    changedShapes.clear();
    if (world.LayerChanges() != layersSeen) {
      layersSeen = world.LayerChanges();
      for (ObjectEntry* e : ObjectList())
        if (e->source->Layer() != e->layer) dirty.insert(e->key);
    }
    for (ObjectEntry* e : BodyList()) {
      const Rigidbody& b = *e->body;
      if (b.mass != e->mass || b.isKinematic != e->kinematic || !SameVector(b.centerOfMass, e->centerOfMass))
        dirty.insert(e->key);
      else
        ApplySettings(*e, false);
    }
    const bool rebuilt = rebuildAll || !dirty.empty();
    if (rebuildAll) {
      rebuildAll = false;
      dirty.clear();
      TearDownAll();
      for (ColliderEntry& ce : colliders) ce.owner = OwnerOf(*ce.collider);
      for (auto& [id, b] : bodies) Build(id);
      for (auto& [id, slot] : colliderSlots)
        if (colliders[slot].owner == id) Build(id);
    } else if (!dirty.empty()) {
      for (uint64_t key : dirty) DropObject(key);
      for (uint64_t key : dirty) Build(key);
      dirty.clear();
    }
    retiredShapes.clear();
    poses->Push(all, rebuilt, ObjectList(), BodyList(), objects);
  }

  void CheckSettings() {
    PhysicsSettings& s = settings();
    if (s.Version() != settingsVersion) {
      settingsVersion = s.Version();
      rebuildAll = true;
    }
    if (!SameVector(s.gravity, gravity)) {
      gravity = s.gravity;
      dynamics->setGravity(ToBt(gravity));
      for (ObjectEntry* e : BodyList()) ApplySettings(*e, true);
    }
  }

  // The watch's list of colliders by transform, remade when colliders come or go.
  void FollowColliders() {
    if (!collidersChanged) return;
    collidersChanged = false;
    std::vector<std::pair<const Transform*, uint64_t>> list;
    list.reserve(colliders.size());
    for (const ColliderEntry& ce : colliders) list.emplace_back(ce.transform, ce.id);
    poses->FollowColliders(list);
  }

  std::vector<RaycastHit> Ray(const Vector3& origin, const Vector3& direction, float maxDistance, uint32_t mask,
                              QueryTriggerInteraction triggers) {
    const Vector3 dir = direction.Normalized();
    if (dir.SqrMagnitude() == 0 || !(maxDistance > 0)) return {};
    Sync();
    PhysicsQueries::Filter f;
    f.layerMask = mask;
    f.hitTriggers = settings().HitsTriggers(triggers);
    return queries->Ray(origin, dir, maxDistance, f);
  }

  // --- stepping --------------------------------------------------------------------------

  void Step(float dt) {
    Sync();
    for (ObjectEntry* e : BodyList())
      if (auto* rb = btRigidBody::upcast(e->object.get())) e->velocityBeforeStep = FromBt(rb->getLinearVelocity());
    dynamics->stepSimulation(dt, 0);
    // Parents first: writing a parent's pose carries its children along, so a body below another
    // is written after it.
    std::vector<std::pair<int, ObjectEntry*>> order;
    for (ObjectEntry* e : BodyList()) {
      if (e->kinematic) continue;
      int depth = 0;
      for (const Transform* t = e->body->transform().Parent(); t; t = t->Parent()) ++depth;
      order.emplace_back(depth, e);
    }
    std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (auto& [depth, e] : order) {
      auto* rb = static_cast<btRigidBody*>(e->object.get());
      if (!rb->isActive()) continue;
      Rigidbody& b = *e->body;
      const btTransform& frame = rb->getWorldTransform();
      const Quaternion rotation = FromBt(frame.getRotation());
      const Vector3 position = FromBt(frame.getOrigin()) - rotation * b.centerOfMass;
      b.transform().SetPositionAndRotation(position, rotation);
      // Read back what the transform made of it, so only later moves by code count as moves.
      e->position = b.transform().Position();
      e->rotation = b.transform().Rotation();
      b.velocity = FromBt(rb->getLinearVelocity());
      b.angularVelocity = FromBt(rb->getAngularVelocity());
      e->velocity = b.velocity;
      e->angularVelocity = b.angularVelocity;
    }
    contacts.Report(*dispatcher);
  }

};

PhysicsSystem& PhysicsSystem::Of(World& world) {
  if (auto* system = world.GetSystem<PhysicsSystem>()) return *system;
  auto system = std::make_unique<PhysicsSystem>(world);
  PhysicsSystem* raw = system.get();
  world.AddSystem(std::move(system));
  return *raw;
}

PhysicsSystem::PhysicsSystem(World& world) : impl_(std::make_unique<Impl>(world, settings_)) {
  impl_->dynamics->setGravity(ToBt(settings_.gravity));
  // Whatever was already awake joins; from now on components register themselves.
  for (GameObject* go : world.AllObjects(false)) {
    for (Rigidbody* body : go->GetComponents<Rigidbody>())
      if (body->IsActiveAndEnabled()) Add(*body);
    for (Collider* collider : go->GetComponents<Collider>())
      if (collider->IsActiveAndEnabled()) Add(*collider);
  }
}

PhysicsSystem::~PhysicsSystem() = default;

void PhysicsSystem::FixedStep(World& world) { impl_->Step(world.Time().FixedDeltaTime()); }

void PhysicsSystem::Shutdown(World&) {
  impl_->TearDownAll();
  impl_->contacts.Clear();
}

void PhysicsSystem::Add(Collider& collider) {
  if (!impl_->colliderSlots.try_emplace(collider.InstanceId(), impl_->colliders.size()).second) return;
  Impl::ColliderEntry& entry = impl_->colliders.emplace_back();
  impl_->collidersChanged = true;
  entry.id = collider.InstanceId();
  entry.collider = &collider;
  entry.transform = &collider.transform();
  entry.owner = impl_->OwnerOf(collider);
  impl_->dirty.insert(entry.owner);
}

void PhysicsSystem::Remove(Collider& collider) {
  auto it = impl_->colliderSlots.find(collider.InstanceId());
  if (it == impl_->colliderSlots.end()) return;
  const size_t slot = it->second;
  impl_->colliderSlots.erase(it);
  auto& colliders = impl_->colliders;
  impl_->dirty.insert(colliders[slot].owner);
  // Bullet may still point at the shape until the owner is rebuilt.
  if (colliders[slot].shape) impl_->retiredShapes.push_back(std::move(colliders[slot].shape));
  // The last entry fills the gap, keeping the array packed.
  if (slot + 1 != colliders.size()) {
    colliders[slot] = std::move(colliders.back());
    impl_->colliderSlots[colliders[slot].id] = slot;
  }
  colliders.pop_back();
  impl_->collidersChanged = true;
  // Its object's entry must not reach the collider again.
  impl_->DropObject(collider.InstanceId());
}

void PhysicsSystem::Add(Rigidbody& body) {
  if (impl_->bodies.emplace(body.InstanceId(), &body).second) impl_->rebuildAll = true;
}

void PhysicsSystem::Remove(Rigidbody& body) {
  if (!impl_->bodies.erase(body.InstanceId())) return;
  impl_->DropObject(body.InstanceId());
  body.body_ = nullptr;
  impl_->rebuildAll = true;
}

void PhysicsSystem::SyncTransforms() { impl_->Sync(); }

void PhysicsSystem::NoteShapeChange(Collider& collider) { impl_->changedShapes.push_back(collider.InstanceId()); }

void PhysicsSystem::SyncForSolidQueries() { impl_->Sync(Impl::Scope::Solid); }

void PhysicsSystem::CollectColliders(std::vector<Collider*>& out) const {
  out.clear();
  for (const auto& [id, slot] : impl_->colliderSlots) out.push_back(impl_->colliders[slot].collider);
}

bool PhysicsSystem::Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit, float maxDistance,
                            uint32_t layerMask, QueryTriggerInteraction triggers) {
  std::vector<RaycastHit> hits = impl_->Ray(origin, direction, maxDistance, layerMask, triggers);
  if (hits.empty()) return false;
  hit = hits.front();
  return true;
}

std::vector<RaycastHit> PhysicsSystem::RaycastAll(const Vector3& origin, const Vector3& direction, float maxDistance,
                                                  uint32_t layerMask, QueryTriggerInteraction triggers) {
  return impl_->Ray(origin, direction, maxDistance, layerMask, triggers);
}

bool PhysicsSystem::SphereCast(const Vector3& origin, float radius, const Vector3& direction, RaycastHit& hit,
                               float maxDistance, uint32_t layerMask, QueryTriggerInteraction triggers) {
  std::vector<RaycastHit> hits = SphereCastAll(origin, radius, direction, maxDistance, layerMask, triggers);
  if (hits.empty()) return false;
  hit = hits.front();
  return true;
}

std::vector<RaycastHit> PhysicsSystem::SphereCastAll(const Vector3& origin, float radius, const Vector3& direction,
                                                     float maxDistance, uint32_t layerMask,
                                                     QueryTriggerInteraction triggers) {
  impl_->Sync();
  btSphereShape sphere(std::max(radius, 1e-4f));
  PhysicsQueries::Filter filter;
  filter.layerMask = layerMask;
  filter.hitTriggers = settings_.HitsTriggers(triggers);
  return impl_->queries->Sweep(sphere, origin, direction, maxDistance, filter, false);
}

std::vector<Collider*> PhysicsSystem::OverlapSphere(const Vector3& center, float radius, uint32_t layerMask,
                                                    QueryTriggerInteraction triggers) {
  impl_->Sync();
  btSphereShape sphere(std::max(radius, 1e-4f));
  PhysicsQueries::Filter filter;
  filter.layerMask = layerMask;
  filter.hitTriggers = settings_.HitsTriggers(triggers);
  PhysicsQueries::Overlaps found = impl_->queries->Overlap(sphere, center, filter);
  std::vector<std::pair<float, Collider*>> order;
  for (auto& [c, d] : found.found) order.emplace_back(d, c);
  std::sort(order.begin(), order.end(), [](const auto& a, const auto& b) {
    return a.first != b.first ? a.first < b.first : a.second->InstanceId() < b.second->InstanceId();
  });
  std::vector<Collider*> out;
  for (auto& [d, c] : order) out.push_back(c);
  return out;
}

bool PhysicsSystem::CheckSphere(const Vector3& center, float radius, uint32_t layerMask,
                                QueryTriggerInteraction triggers) {
  return !OverlapSphere(center, radius, layerMask, triggers).empty();
}

PhysicsSystem::SweepResult PhysicsSystem::SweepSolid(const btConvexShape& shape, const Vector3& from,
                                                     const Vector3& to, const Collider& self, int layer) {
  SweepResult result;
  const Vector3 move = to - from;
  const float length = move.Magnitude();
  if (length <= 1e-6f) return result;
  PhysicsQueries::Filter filter;
  filter.layerMask = settings_.CollisionMask(layer);
  filter.solidOnly = true;
  filter.skip = &self;
  std::vector<RaycastHit> hits = impl_->queries->Sweep(shape, from, move, length, filter, true);
  if (hits.empty()) return result;
  const RaycastHit& h = hits.front();
  result.hit = true;
  result.fraction = h.distance / length;
  result.point = h.point;
  result.normal = h.normal;
  result.collider = h.collider;
  return result;
}

Vector3 PhysicsSystem::Depenetration(const btConvexShape& shape, const Vector3& at, const Collider& self, int layer) {
  PhysicsQueries::Filter filter;
  filter.layerMask = settings_.CollisionMask(layer);
  filter.solidOnly = true;
  filter.skip = &self;
  PhysicsQueries::Overlaps found = impl_->queries->Overlap(const_cast<btConvexShape&>(shape), at, filter);
  return FromBt(found.push);
}

}  // namespace corvel
