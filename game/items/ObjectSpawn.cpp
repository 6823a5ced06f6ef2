/*
 * Swaps itself for an instance of Item at the same position and rotation. ItemID and ItemUID must
 * be set before Start, which passes them on and then destroys this object.
 */
#include "game/items/ObjectSpawn.h"

#include "engine/core/FieldVisitor.h"
#include "engine/core/World.h"
#include "game/items/ObjectPlacing.h"

namespace corvel {

void ObjectSpawn::Fields(FieldVisitor& v) {
  Component::Fields(v);
  v("ItemID", ItemID);
  v("ItemUID", ItemUID);
  v("Item", Item);
  v("Group", Group);
}

void ObjectSpawn::Messages(MessageTable& t) {
  t.On("SetItemID", &ObjectSpawn::SetItemID);
  t.On("SetItemUID", &ObjectSpawn::SetItemUID);
}

void ObjectSpawn::Start() {
  if (Item) {
    if (GameObject* made = world().Instantiate(*Item, transform().Position(), transform().Rotation())) {
      // Sent by name, so Item needs no particular type; ObjectPlacing, for one, registers both
      // messages.
      made->SendMessage("SetItemID", ItemID);
      made->SendMessage("SetItemUID", ItemUID);
    }
  }
  // Outside the condition: the wrapper goes even if Item is unset or no instance was made.
  world().Destroy(&gameObject());
}

void ObjectSpawn::SetItemID(std::string id) { ItemID = std::move(id); }
void ObjectSpawn::SetItemUID(std::string uid) { ItemUID = std::move(uid); }
void ObjectSpawn::GenItemUID() { ItemUID = GetUniqueID(); }
std::string ObjectSpawn::GetUniqueID() const { return NewUniqueID(world()); }

}  // namespace corvel
