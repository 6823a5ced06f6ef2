#pragma once
// The handle of a door: using it toggles its DoorFrame with the door's own key, so an opener
// always opens the door it belongs to.

#include "engine/core/Ref.h"
#include "game/items/ObjectTrigger.h"

namespace corvel {

class DoorFrame;

class DoorOpener : public ObjectTrigger {
public:
  Ref<DoorFrame> Door;

  void Fields(FieldVisitor& v) override;
  static void Messages(MessageTable& t);

  // Finds the door in its parents when none is set.
  void Start() override;
  void Pickup(GameObject* character) override;
};

}  // namespace corvel
