#include "game/items/DoorOpener.h"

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

void DoorOpener::Pickup(GameObject* character) {
  if (!character) return;
  // A remote player's use counts only from where the server has the player.
  if (const CharacterSystem* who = character->GetComponent<CharacterSystem>())
    if (!who->ObjectInReach("DoorOpener", transform().Position(), DistanceLimit, Offset)) return;
  if (DoorFrame* door = Door.Get()) door->AccessDoor(door->DoorKey);
  characterTemp = character;
}

}  // namespace corvel
