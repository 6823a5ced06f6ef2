#include "game/items/DoorOpener.h"

#include <algorithm>

#include "engine/core/FieldVisitor.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "game/characters/CharacterSystem.h"
#include "game/items/DoorFrame.h"

namespace corvel {

void DoorOpener::Fields(FieldVisitor& v) {
  ObjectTrigger::Fields(v);
  v("Door", Door);
}

void DoorOpener::Messages(MessageTable& t) { ObjectTrigger::Messages(t); }

namespace {

// A handle sits at hand height while DistanceLimit is measured from the feet: a use counts from
// as far as a hand reaches from the eye.
constexpr float kUseReach = 3;

}  // namespace

void DoorOpener::Start() {
  ObjectTrigger::Start();
  if (!Door) Door = gameObject().GetComponentInParent<DoorFrame>();
}

void DoorOpener::Pickup(GameObject* character) {
  if (!character) return;
  // A remote player's use counts only from where the server has the player.
  if (const CharacterSystem* who = character->GetComponent<CharacterSystem>())
    if (!who->ObjectInReach("DoorOpener", transform().Position(), std::max(DistanceLimit, kUseReach), Offset)) return;
  if (DoorFrame* door = Door.Get()) door->AccessDoor(door->DoorKey);
  characterTemp = character;
}

}  // namespace corvel
