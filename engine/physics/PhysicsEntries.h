#pragma once
// What the physics system keeps for each registered collider and for each object it hands
// Bullet, shared by the system and its helpers (queries, contacts).

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include <btBulletDynamicsCommon.h>

#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"

namespace corvel {

class Collider;
class GameObject;
class Rigidbody;
class Transform;

inline bool SameVector(const Vector3& a, const Vector3& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }
inline bool SameTurn(const Quaternion& a, const Quaternion& b) {
  return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
}
inline bool SamePose(const Vector3& a, const Quaternion& qa, const Vector3& b, const Quaternion& qb) {
  return SameVector(a, b) && SameTurn(qa, qb);
}

// A collider's shape key, kept inside its entry so that checking it allocates nothing and
// follows no pointer; a key longer than the room inside spills to the heap.
class StoredKey {
public:
  // Value by value with ==, as std::vector's == does: a NaN never matches, so it rebuilds.
  bool Matches(const std::vector<float>& key) const {
    if (key.size() != size_) return false;
    const float* mine = Data();
    for (size_t i = 0; i < size_; ++i)
      if (!(mine[i] == key[i])) return false;
    return true;
  }
  void Assign(const std::vector<float>& key) {
    size_ = static_cast<uint32_t>(key.size());
    if (size_ <= kInline)
      std::copy(key.begin(), key.end(), inline_.begin());
    else
      spill_ = key;
  }

private:
  static constexpr size_t kInline = 8;  // the longest of ours, a terrain's, takes 5
  const float* Data() const { return size_ <= kInline ? inline_.data() : spill_.data(); }

  std::array<float, kInline> inline_{};
  uint32_t size_ = 0;
  std::vector<float> spill_;
};

// What one btCollisionObject in the Bullet world stands for.
enum class PhysicsKind { Static, Trigger, Character, Body };

struct PhysicsObjectEntry {
  PhysicsKind kind = PhysicsKind::Static;
  uint64_t key = 0;
  Rigidbody* body = nullptr;         // PhysicsKind::Body
  uint64_t bodyKey = 0;              // the body it moves with, if any
  bool followsBody = false;          // a trigger below a body moves with it
  std::vector<Collider*> colliders;  // compound child i, or the one collider
  std::unique_ptr<btCollisionObject> object;
  std::unique_ptr<btCompoundShape> compound;
  std::unique_ptr<btCollisionShape> placeholder;  // a body without colliders
  GameObject* source = nullptr;    // the body's or the one collider's object: its layer
  Transform* transform = nullptr;  // and its transform: the pose it follows
  int layer = 0;
  // The pose last exchanged with Bullet, to tell moves by code from our own write-back.
  Vector3 position;
  Quaternion rotation;
  Vector3 velocity, angularVelocity;
  Vector3 velocityBeforeStep;  // what it hit things with
  uint64_t visit = 0;          // marks it found once in a walk over what moved
  // Body settings the entry was built with; a change rebuilds it.
  float mass = 0;
  bool kinematic = false;
  Vector3 centerOfMass;
  // Body settings last handed to Bullet; the damping's pow is redone only when one differs.
  struct Applied {
    float drag = 0, angularDrag = 0, fixedDelta = 0;
    bool useGravity = false, freezeRotation = false;
  } applied;

  // The collider a Bullet result names: compound child `child`, or the one collider.
  static Collider* ColliderOf(const btCollisionObject* object, int child) {
    auto* e = static_cast<PhysicsObjectEntry*>(object->getUserPointer());
    if (!e || e->colliders.empty()) return nullptr;
    if (e->compound && child >= 0 && child < static_cast<int>(e->colliders.size()))
      return e->colliders[static_cast<size_t>(child)];
    return e->colliders.front();
  }
};

struct PhysicsColliderEntry {
  uint64_t id = 0;
  Collider* collider = nullptr;
  Transform* transform = nullptr;  // the collider's, saving the hop through its object
  std::unique_ptr<btCollisionShape> shape;
  // What `shape` was built from and where it sits: the collider's ShapeKey, the transform's
  // world scale, ShapeCenter and ShapeRotation.
  StoredKey key;
  Vector3 scale, center;
  Quaternion turn;
  uint64_t owner = 0;
  bool built = false;
  bool trigger = false;  // isTrigger when last checked
};

}  // namespace corvel
