#pragma once
// The contact and trigger messages after each step. Bullet's touching points are grouped by
// collider pair and compared with the pairs that touched after the last step: a new pair
// enters, a pair still there stays, a pair gone exits. A message goes only to objects with a
// component that takes it; nothing is built for a message no one takes.

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/physics/Collision.h"

class btCollisionDispatcher;

namespace corvel {

class Collider;
class ComponentType;
class GameObject;

class ContactReporter {
public:
  void Report(btCollisionDispatcher& dispatcher);
  // Forgets every pair, sending nothing.
  void Clear();

private:
  enum Message : uint8_t {
    kCollisionEnter, kCollisionStay, kCollisionExit, kTriggerEnter, kTriggerStay, kTriggerExit, kMessages
  };
  struct Pair {
    uint64_t a = 0, b = 0;  // instance ids, a < b
    Ref<Collider> first, second;
    bool trigger = false;
    Vector3 relativeVelocity;  // a's relative to b's
    uint32_t point = 0, points = 0;  // its contact points in the report's list, as seen from a
  };
  // One touching point, before grouping.
  struct Touch {
    uint64_t a, b;
    Collider* first;
    Collider* second;
    bool trigger;
    uint32_t order;
    Vector3 relativeVelocity;
    ContactPoint point;
  };

  // What the receivers of this report take, found once until a handler runs.
  struct Memo {
    std::unordered_map<const GameObject*, uint8_t> objectMessages;
    std::unordered_map<const Collider*, GameObject*> bodyObjects;
    void clear() {
      objectMessages.clear();
      bodyObjects.clear();
    }
  };

  void Deliver(Message message, const Pair& pair, const std::vector<ContactPoint>& points, bool toB);
  bool Listens(GameObject& go, Message message);
  GameObject* BodyObjectOf(Collider& c);
  uint8_t MessagesOf(const ComponentType& type);

  std::vector<Pair> pairs_;     // touching after the last step, by (a, b)
  std::vector<Touch> touches_;  // reused between steps
  std::unordered_map<const ComponentType*, uint8_t> typeMessages_;  // types never change theirs
  Memo memo_;
  uint64_t clears_ = 0;
};

}  // namespace corvel
