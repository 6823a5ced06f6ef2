#pragma once
// A marker for objects that can be picked up; it does nothing by itself.

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

namespace corvel {

class ItemPickup : public Component {
public:
  static void Messages(MessageTable& t);
  void Start() override {}
  void Update() override {}
  void Pickup(GameObject*) {}
};

}  // namespace corvel
